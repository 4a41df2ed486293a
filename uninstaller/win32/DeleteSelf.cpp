#include "uninstaller/win32/DeleteSelf.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "uninstaller/PathText.h"
#include "uninstaller/RemovalScript.h"
#include "uninstaller/win32/Guards.h"

namespace {

bool IsOemLeadByte(unsigned char byte) { return IsDBCSLeadByteEx(GetOEMCP(), byte) != 0; }

}  // namespace

void DeleteSelf() {
    ScopedFile script(CreateFileA(kRemovalScriptPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!script.IsOpen()) return;

    char modulePath[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, modulePath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    // The command interpreter reads the script in the OEM character set.
    CharToOemA(modulePath, modulePath);

    const std::string_view module(modulePath, static_cast<std::size_t>(lstrlenA(modulePath)));
    const std::string_view folder = module.substr(0, LastBackslash(module, IsOemLeadByte));
    const std::string text = RemovalScript(module, folder);
    DWORD written = 0;
    WriteFile(script.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    script.Close();

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION child{};
    char commandLine[] = "\\DelUS.bat";
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, CREATE_SUSPENDED | IDLE_PRIORITY_CLASS,
                        nullptr, "\\", &startup, &child))
        return;

    // The uninstaller should end before the script gets to run; the script's
    // retry loop covers the moments when both still run.
    SetThreadPriority(child.hThread, THREAD_PRIORITY_IDLE);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    CloseHandle(child.hProcess);
    ResumeThread(child.hThread);
    CloseHandle(child.hThread);
}
