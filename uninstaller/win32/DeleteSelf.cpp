#include "uninstaller/win32/DeleteSelf.h"

#include <string>

#include "uninstaller/RemovalScript.h"
#include "uninstaller/win32/Guards.h"

namespace {

// The command interpreter reads a script in the OEM character set. A
// character that it lacks must not become a look-alike ("Š" an "S"): the
// script would then delete another program's file. False in that case.
bool ToOem(const std::wstring& path, std::string& oem) {
    if (path.empty()) return false;
    const UINT codePage = GetOEMCP();
    const bool utf8 = codePage == CP_UTF8;  // carries every character
    BOOL usedDefault = FALSE;
    char bytes[MAX_PATH * 4];
    const int length = WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, path.data(),
                                           static_cast<int>(path.size()), bytes, sizeof bytes, nullptr,
                                           utf8 ? nullptr : &usedDefault);
    if (length <= 0 || usedDefault) return false;
    oem.assign(bytes, static_cast<std::size_t>(length));
    return true;
}

// The uninstaller's file and folder as the script names them: the long
// path when the OEM character set carries it, else the short (8.3) one.
bool ScriptPaths(std::string& module, std::string& folder) {
    wchar_t longPath[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, longPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    std::wstring path(longPath, length);
    if (!ToOem(path, module)) {
        wchar_t shortPath[MAX_PATH] = {};
        const DWORD shortLength = GetShortPathNameW(longPath, shortPath, MAX_PATH);
        if (shortLength == 0 || shortLength >= MAX_PATH) return false;
        path.assign(shortPath, shortLength);
        if (!ToOem(path, module)) return false;
    }
    const std::size_t slash = path.rfind(L'\\');
    return slash != std::wstring::npos && ToOem(path.substr(0, slash), folder);
}

// A new file in the temporary folder, named after this process; the name
// of an earlier uninstaller's script that still runs is left alone.
HANDLE CreateScriptFile(const std::wstring& tempFolder, std::wstring& path) {
    const std::string prefix = kRemovalScriptPrefix;
    const std::wstring base = tempFolder + std::wstring(prefix.begin(), prefix.end()) +
                              std::to_wstring(GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = base + (attempt == 0 ? L"" : L"-" + std::to_wstring(attempt)) + L".bat";
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool SelfRemoval::Prepare() {
    std::string module, folder;
    if (!ScriptPaths(module, folder)) return false;

    wchar_t temp[MAX_PATH] = {};
    const DWORD tempLength = GetTempPathW(MAX_PATH, temp);
    if (tempLength == 0 || tempLength >= MAX_PATH) return false;
    std::wstring path;
    ScopedFile script(CreateScriptFile(temp, path));
    if (!script.IsOpen()) return false;
    const std::string text = RemovalScript(module, folder);
    DWORD written = 0;
    const bool complete = WriteFile(script.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                          written == text.size();
    script.Close();
    if (!complete) {
        DeleteFileW(path.c_str());
        return false;
    }

    // The interpreter by its full path, without AutoRun commands (/d) and
    // with "!" meaning itself (/v:off); the doubled quotes keep the script's
    // path whole whatever it holds.
    wchar_t system[MAX_PATH] = {};
    const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
    if (systemLength == 0 || systemLength >= MAX_PATH) {
        DeleteFileW(path.c_str());
        return false;
    }
    const std::wstring interpreter = std::wstring(system) + L"\\cmd.exe";
    std::wstring commandLine = L"\"" + interpreter + L"\" /d /v:off /c \"\"" + path + L"\"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    // Its current folder is the temporary folder, never the one it removes.
    if (!CreateProcessW(interpreter.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | IDLE_PRIORITY_CLASS, nullptr, temp, &startup, &child)) {
        child = PROCESS_INFORMATION{};
        DeleteFileW(path.c_str());
        return false;
    }
    scriptPath = path;
    return true;
}

void SelfRemoval::Release() {
    if (!child.hProcess) return;
    // The uninstaller should end before the script gets to run; the script's
    // retry loop covers the moments when both still run.
    SetThreadPriority(child.hThread, THREAD_PRIORITY_IDLE);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    CloseHandle(child.hProcess);
    ResumeThread(child.hThread);
    CloseHandle(child.hThread);
    child = PROCESS_INFORMATION{};
}

SelfRemoval::~SelfRemoval() {
    if (!child.hProcess) return;
    // Still suspended: it has not opened the script.
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, 1000);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    DeleteFileW(scriptPath.c_str());
}
