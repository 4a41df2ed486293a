// The uninstaller: removes the saver that its install log names, then hands
// its own file and folder to the removal script. The exit code says how the
// run went (ExitCodes.h); in silent mode that is all it says, with no box.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "uninstaller/ExitCodes.h"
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

// The boxes of one run; silent, it shows none: tools that run the quiet
// uninstall wait for it to end and read its exit code.
class Messages {
public:
    explicit Messages(bool silentMode) : silent(silentMode) {}
    void Say(const std::string& text, const std::string& caption) const {
        if (!silent) MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
    }
    bool Confirmed(const std::string& saverName) const {
        return silent || MessageBoxA(nullptr, ConfirmationText(saverName).c_str(), kConfirmationCaption,
                                     MB_YESNO) == IDYES;
    }

private:
    bool silent;
};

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

// One run per installation at a time: a mutex named after the uninstaller's
// folder (its long form in capitals, hashed to keep the name short). Null
// when another run holds it.
HANDLE TakeRunLock() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    wchar_t longPath[MAX_PATH] = {};
    const DWORD longLength = GetLongPathNameW(path, longPath, MAX_PATH);
    std::wstring folder = longLength > 0 && longLength < MAX_PATH ? longPath : path;
    folder = folder.substr(0, folder.rfind(L'\\'));
    CharUpperBuffW(folder.data(), static_cast<DWORD>(folder.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const wchar_t c : folder) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
    wchar_t name[64] = {};
    wsprintfW(name, L"FacetryUninstaller-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
              static_cast<unsigned long>(hash & 0xFFFFFFFFu));
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (!mutex) return nullptr;
    const DWORD taken = WaitForSingleObject(mutex, 0);
    // Abandoned: an earlier run ended without letting go, which is ours now.
    if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) return mutex;
    CloseHandle(mutex);
    return nullptr;
}

// What this installation's setup may have written, taken before anything
// is deleted: the saver's short name can only be asked of its file.
RemovalScope ScopeOf(const std::string& saverEntry, const std::string& folder) {
    RemovalScope scope;
    scope.logFolder = folder;
    char system[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length > 0 && length < MAX_PATH) scope.systemFolders.emplace_back(system, length);
    // 0 on 32-bit Windows, which has no second system folder.
    length = GetSystemWow64DirectoryA(system, MAX_PATH);
    if (length > 0 && length < MAX_PATH) scope.systemFolders.emplace_back(system, length);
    const std::size_t slash = LastBackslash(saverEntry, IsAnsiLeadByte);
    scope.saverFolder = saverEntry.substr(0, slash);
    scope.saverFiles.push_back(FileNameOf(saverEntry, IsAnsiLeadByte));
    char shortPath[MAX_PATH] = {};
    length = GetShortPathNameA(saverEntry.c_str(), shortPath, MAX_PATH);
    if (length > 0 && length < MAX_PATH) scope.saverFiles.push_back(FileNameOf(shortPath, IsAnsiLeadByte));
    return scope;
}

// A read-only file goes too: its attribute is cleared first, and put back
// when the file stays all the same. The error of a failed deletion.
DWORD DeleteOwnFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (readOnly) {
        const DWORD writable = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        SetFileAttributesA(path, writable ? writable : FILE_ATTRIBUTE_NORMAL);
    }
    if (DeleteFileA(path)) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    if (readOnly) SetFileAttributesA(path, attributes);
    return error;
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
    if (KeyExists(root, name)) remains.push_back(RemainsLine(std::string(rootName) + "\\" + name, Stays::NotDeleted));
}

// Deletes the files of the log that its setup wrote; every other entry is
// left alone. What stays joins `remains` with the reason, and the paths of
// the files that stay also `stayed`. The uninstaller's own file goes last,
// through the removal script.
void DeleteListedFiles(const std::string& logPath, const std::string& module, const RemovalScope& scope,
                       std::vector<std::string>& remains, std::vector<std::string>& stayed) {
    ScopedFile log(OpenLog(logPath));
    if (!log.IsOpen()) return;
    FileBytes bytes(log.Get());
    char entry[kLogEntrySize];
    for (int read; (read = ReadLogEntry(bytes, entry, sizeof entry)) != 0;) {
        if (read == kEntryCut) {
            remains.push_back(RemainsLine(entry, Stays::Cut));
        } else if (read == kEntryBroken) {
            remains.push_back(RemainsLine(entry, Stays::Broken));
        } else if (!IsOwnFile(entry, scope, IsAnsiLeadByte)) {
            remains.push_back(RemainsLine(entry, Stays::NotOurs));
        } else if (lstrcmpiA(entry, module.c_str()) != 0 && lstrcmpiA(entry, logPath.c_str()) != 0) {
            const DWORD error = DeleteOwnFile(entry);
            if (Exists(entry)) {
                const bool inUse = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
                remains.push_back(RemainsLine(entry, inUse ? Stays::InUse : Stays::NotDeleted));
                stayed.push_back(entry);
            }
        }
    }
    log.Close();
    DeleteFileA(logPath.c_str());
}

bool Listed(const std::vector<std::string>& paths, const std::string& path) {
    for (const std::string& listed : paths)
        if (lstrcmpiA(listed.c_str(), path.c_str()) == 0) return true;
    return false;
}

// True when the folder holds more than the uninstaller; what the log did
// not name joins `remains`.
bool FolderKeepsFiles(const std::string& folder, const std::string& module, const std::vector<std::string>& stayed,
                      std::vector<std::string>& remains) {
    WIN32_FIND_DATAA found;
    ScopedFindFile search((folder + "\\*").c_str(), found);
    if (!search.Found()) return false;
    bool keeps = false;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        if (lstrcmpiA(path.c_str(), module.c_str()) == 0) continue;
        keeps = true;
        if (!Listed(stayed, path)) remains.push_back(RemainsLine(path, Stays::NotInLog));
    } while (FindNextFileA(search.Get(), &found));
    return keeps;
}

// Windows would go on starting a saver that is gone: as when the user picks
// "(None)", the value goes and screen savers are switched off. A value that
// names another saver stays.
void ResetCurrentSaver(const RemovalScope& scope) {
    ScopedRegKey desktop;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                      desktop.Receive()) != ERROR_SUCCESS)
        return;
    char value[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH;
    DWORD type = 0;
    if (RegQueryValueExA(desktop.Get(), "SCRNSAVE.EXE", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return;
    if (!NamesTheSaver(value, scope, IsAnsiLeadByte)) return;
    RegDeleteValueA(desktop.Get(), "SCRNSAVE.EXE");
    desktop.Close();
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

// The module path in its long form, so that it compares with the log's.
std::string ModulePath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    char longPath[MAX_PATH] = {};
    const DWORD longLength = GetLongPathNameA(path, longPath, MAX_PATH);
    return longLength > 0 && longLength < MAX_PATH ? std::string(longPath, longLength) : std::string(path, length);
}

int Run(const char* commandLine) {
    const Messages messages(IsSilentMode(commandLine));

    const std::string module = ModulePath();
    const std::size_t slash = LastBackslash(module, IsAnsiLeadByte);
    if (module.empty() || slash == std::string::npos) {
        messages.Say(kNotRemovedText, Caption({}));
        return kExitNotRemoved;
    }
    const std::string folder = module.substr(0, slash);
    const std::string logPath = folder + "\\INSTALL.LOG";

    const ScopedHandle runLock(TakeRunLock());
    if (!runLock.Get()) {
        messages.Say(kAlreadyRunningText, Caption({}));
        return kExitAlreadyRunning;
    }

    char entry[kLogEntrySize];
    int read = 0;
    {
        ScopedFile log(OpenLog(logPath));
        if (!log.IsOpen()) {
            messages.Say(NoLogText(logPath), Caption({}));
            return kExitNotRemoved;
        }
        FileBytes bytes(log.Get());
        // A first entry cut at the buffer's end would name another saver.
        read = ReadLogEntry(bytes, entry, sizeof entry);
    }
    SaverEntry saver;
    const RemovalScope scope = ScopeOf(read > 0 ? entry : "", folder);
    if (read <= 0 || !ParseFirstEntry(entry, saver, IsAnsiLeadByte) || !IsOwnFile(entry, scope, IsAnsiLeadByte)) {
        messages.Say(NoSaverText(logPath), Caption({}));
        return kExitNotRemoved;
    }

    if (!messages.Confirmed(saver.saverName)) return kExitCancelled;

    const std::string uninstallKey = UninstallKeyName(saver);
    {
        ScopedRegKey key;
        if (OpenForRemoval(HKEY_LOCAL_MACHINE, uninstallKey, key) == ERROR_ACCESS_DENIED) {
            messages.Say(kAdministratorText, Caption(saver.saverName));
            return kExitNotRemoved;
        }
    }

    std::vector<std::string> remains, stayed;
    DeleteListedFiles(logPath, module, scope, remains, stayed);
    RemoveKey(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", uninstallKey, kUninstallValues, remains);
    RemoveKey(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", SettingsKeyName(saver), kSettingsValues, remains);
    ResetCurrentSaver(scope);

    // The script is written and its interpreter waits before anything is
    // said, so "Program Removed" is only said when all will go.
    SelfRemoval selfRemoval;
    const bool selfGoes = selfRemoval.Prepare();
    const bool folderStays = FolderKeepsFiles(folder, module, stayed, remains);
    std::string left;
    const auto add = [&left](const std::string& part) { left += (left.empty() ? "" : "\n\n") + part; };
    if (!remains.empty()) add(RemainsText(remains));
    if (folderStays && selfGoes) add(FolderStaysText(folder));
    if (!selfGoes) add(SelfRemainsText(module, folder));
    int result = kExitRemoved;
    if (!left.empty()) {
        messages.Say(left, Caption(saver.saverName));
        result = kExitSomethingStays;
    } else {
        messages.Say(kRemovedText, kRemovedCaption);
    }
    selfRemoval.Release();
    return result;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) { return Run(commandLine ? commandLine : ""); }
