// The uninstaller: removes the saver that its install log names, then hands
// its own file and folder to the removal script.

#include <windows.h>

#include <string>
#include <vector>

#include "uninstaller/PathText.h"
#include "uninstaller/UninstallLog.h"
#include "uninstaller/win32/DeleteSelf.h"
#include "uninstaller/win32/Guards.h"

namespace {

class FileBytes final : public LogBytes {
public:
    explicit FileBytes(HANDLE file) : handle(file) {}
    bool Next(unsigned char& byte) override {
        DWORD read = 0;
        return ReadFile(handle, &byte, 1, &read, nullptr) && read == 1;
    }

private:
    HANDLE handle;
};

// Module paths and log entries are in the ANSI character set.
bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

void Say(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK); }

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool KeyExists(HKEY root, const std::string& name) {
    ScopedRegKey key;
    return RegOpenKeyExA(root, name.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

// Read-only, unshared, and only when the log is there.
HANDLE OpenLog(const std::string& logPath) {
    return CreateFileA(logPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

LONG OpenForRemoval(HKEY root, const std::string& name, ScopedRegKey& key) {
    return RegCreateKeyExA(root, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           key.Receive(), nullptr);
}

// A key that is still there afterwards (one with subkeys, say) joins
// `remains` under the name of its root.
template <std::size_t N>
void RemoveKey(HKEY root, const char* rootName, const std::string& name, const char* const (&values)[N],
               std::vector<std::string>& remains) {
    {
        ScopedRegKey key;
        if (OpenForRemoval(root, name, key) == ERROR_SUCCESS) {
            for (const char* value : values) RegDeleteValueA(key.Get(), value);
            RegDeleteKeyA(root, name.c_str());
        }
    }
    if (KeyExists(root, name)) remains.push_back(std::string(rootName) + "\\" + name);
}

// A file the log names that is still there afterwards joins `remains`, all
// but the uninstaller's own, which goes last. An entry that filled the
// buffer was cut: it names some other file, which is left alone and
// reported instead.
void DeleteListedFiles(const std::string& logPath, const std::string& module, std::vector<std::string>& remains) {
    ScopedFile log(OpenLog(logPath));
    if (!log.IsOpen()) return;
    FileBytes bytes(log.Get());
    char entry[kLogEntrySize];
    for (int read; (read = ReadLogEntry(bytes, entry, sizeof entry)) != 0;) {
        if (read < 0) {
            remains.push_back(CutEntryRemains(entry));
            continue;
        }
        DeleteFileA(entry);
        if (Exists(entry) && lstrcmpiA(entry, module.c_str()) != 0) remains.push_back(entry);
    }
    log.Close();
    DeleteFileA(logPath.c_str());
}

// The uninstaller itself is always one entry; a second one is left over.
bool FilesLeftIn(const std::string& folder) {
    WIN32_FIND_DATAA found;
    ScopedFindFile search((folder + "\\*.*").c_str(), found);
    if (!search.Found()) return false;
    int count = 0;
    do {
        if (found.cFileName[0] != '.' && ++count >= 2) return true;
    } while (FindNextFileA(search.Get(), &found));
    return false;
}

void Run(const char* commandLine) {
    const bool silent = IsSilentMode(commandLine);

    char modulePath[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, modulePath, MAX_PATH);
    const std::string module(modulePath, length < MAX_PATH ? length : 0);
    const std::size_t slash = LastBackslash(module, IsAnsiLeadByte);
    if (module.empty() || slash == std::string::npos) return Say(kNotRemovedText, kErrorCaption);
    const std::string folder = module.substr(0, slash);
    const std::string logPath = folder + "\\INSTALL.LOG";

    char entry[kLogEntrySize];
    bool entryRead = false;
    {
        ScopedFile log(OpenLog(logPath));
        if (!log.IsOpen()) return Say(kNotRemovedText, kErrorCaption);
        FileBytes bytes(log.Get());
        // A first entry cut at the buffer's end would name another saver.
        entryRead = ReadLogEntry(bytes, entry, sizeof entry) > 0;
    }
    SaverEntry saver;
    if (!entryRead || !ParseFirstEntry(entry, saver, IsAnsiLeadByte)) return Say(kNotRemovedText, kErrorCaption);

    if (!silent && MessageBoxA(nullptr, ConfirmationText(saver.saverName).c_str(), kConfirmationCaption,
                               MB_YESNO) != IDYES)
        return;

    const std::string uninstallKey = UninstallKeyName(saver);
    {
        ScopedRegKey key;
        if (OpenForRemoval(HKEY_LOCAL_MACHINE, uninstallKey, key) == ERROR_ACCESS_DENIED)
            return Say(kAdministratorText, kErrorCaption);
    }

    std::vector<std::string> remains;
    DeleteListedFiles(logPath, module, remains);
    RemoveKey(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", uninstallKey, kUninstallValues, remains);
    RemoveKey(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", SettingsKeyName(saver), kSettingsValues, remains);

    // The script is written and its interpreter waits before anything is
    // said, so "Program Removed" is only said when all will go.
    SelfRemoval selfRemoval;
    const bool selfGoes = selfRemoval.Prepare();
    bool allRemoved = true;
    if (FilesLeftIn(folder)) {
        Say(LeftoverText(folder).c_str(), kLeftoverCaption);
        allRemoved = false;
    }
    if (!remains.empty()) {
        Say(RemainsText(remains).c_str(), kLeftoverCaption);
        allRemoved = false;
    }
    if (!selfGoes) {
        Say(SelfRemainsText(module, folder).c_str(), kLeftoverCaption);
        allRemoved = false;
    }
    if (!silent && allRemoved) Say(kRemovedText, kRemovedCaption);
    selfRemoval.Release();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    Run(commandLine ? commandLine : "");
    return 0;
}
