// The uninstaller: removes the saver that its install log names, then hands
// its own file and folder to the removal script.

#include <windows.h>

#include <string>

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

// Read-only, unshared, and only when the log is there.
HANDLE OpenLog(const std::string& logPath) {
    return CreateFileA(logPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

LONG OpenForRemoval(HKEY root, const std::string& name, ScopedRegKey& key) {
    return RegCreateKeyExA(root, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           key.Receive(), nullptr);
}

template <std::size_t N>
void RemoveKey(HKEY root, const std::string& name, const char* const (&values)[N]) {
    ScopedRegKey key;
    if (OpenForRemoval(root, name, key) != ERROR_SUCCESS) return;
    for (const char* value : values) RegDeleteValueA(key.Get(), value);
    RegDeleteKeyA(root, name.c_str());
}

void DeleteListedFiles(const std::string& logPath) {
    ScopedFile log(OpenLog(logPath));
    if (!log.IsOpen()) return;
    FileBytes bytes(log.Get());
    char entry[kLogEntrySize];
    while (ReadLogEntry(bytes, entry, sizeof entry) != 0) DeleteFileA(entry);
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
        entryRead = ReadLogEntry(bytes, entry, sizeof entry) != 0;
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

    DeleteListedFiles(logPath);
    RemoveKey(HKEY_LOCAL_MACHINE, uninstallKey, kUninstallValues);
    RemoveKey(HKEY_CURRENT_USER, SettingsKeyName(saver), kSettingsValues);

    if (FilesLeftIn(folder)) Say(LeftoverText(folder).c_str(), kLeftoverCaption);
    if (!silent) Say(kRemovedText, kRemovedCaption);
    DeleteSelf();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    Run(commandLine ? commandLine : "");
    return 0;
}
