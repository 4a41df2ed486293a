/*
 * Finds the folder of the show data by trying two named places in order and falling back to the
 * module's own folder, which is not checked for existence. The stages share one candidate buffer;
 * the uninstall stage clears it on entry and again on failure, so nothing from a failed stage
 * reaches the result. The saver name, taken from the module's file on disk, selects the subfolder
 * and the registry key, and later the show file itself.
 */
#include "saver/show/ShowFolder.h"

#include <cstring>

#include "saver/win32/Guards.h"

namespace {

constexpr int kCommonAppData = 35;  // CSIDL_COMMON_APPDATA
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void CommonAppDataFolder(const char* library, char (&candidate)[kPathSize]) {
    candidate[0] = '\0';
    ScopedLibrary shellFolder(library);
    if (!shellFolder.Get()) return;
    auto getFolderPath =
        reinterpret_cast<GetFolderPathFn>(reinterpret_cast<void*>(GetProcAddress(shellFolder.Get(), "SHGetFolderPathA")));
    // Any result but S_OK clears the buffer, S_FALSE included, although that is a success code.
    if (getFolderPath && getFolderPath(nullptr, kCommonAppData, nullptr, 0, candidate) != S_OK) candidate[0] = '\0';
    candidate[kPathSize - 1] = '\0';
}

// Systems without the shell folder library keep common data under the
// Windows directory.
void WindowsAllUsersFolder(char (&candidate)[kPathSize]) {
    const UINT length = GetWindowsDirectoryA(candidate, kPathSize);
    // When the buffer is too small the call returns the size it needs, so kPathSize or more means
    // that no usable path was written.
    if (length == 0 || length >= kPathSize) {
        candidate[0] = '\0';
        return;
    }
    if (candidate[length - 1] != '\\' && !AppendText(candidate, kPathSize, "\\")) candidate[0] = '\0';
    if (!AppendText(candidate, kPathSize, "All Users\\Application Data")) candidate[0] = '\0';
}

// Stage 1: <common application data>\Orlenbrook\Fotovane\<saver name>.
bool FromAuthoringArea(const ShowFolderLookup& lookup, const char* saverName, char (&candidate)[kPathSize]) {
    CommonAppDataFolder(lookup.shellFolderLibrary, candidate);
    if (!candidate[0]) WindowsAllUsersFolder(candidate);
    // With an empty name the parent folder itself could pass the existence test, so the stage
    // gives up here.
    if (!candidate[0] || !saverName[0]) return false;
    const bool fits = AppendText(candidate, kPathSize, "\\Orlenbrook\\Fotovane\\") &&
                      AppendText(candidate, kPathSize, saverName);
    // Existence is tested before the closing backslash is added; a path with no room left for it
    // counts as a failure.
    if (fits && Exists(candidate) && AppendText(candidate, kPathSize, "\\")) return true;
    candidate[0] = '\0';
    return false;
}

// Stage 2: the "InstallLocation" of the saver's uninstall registration. The
// key is created when missing; an account refused full access still reads it.
bool FromUninstallKey(const char* saverName, char (&candidate)[kPathSize]) {
    candidate[0] = '\0';
    if (!saverName[0]) return false;
    char keyPath[1024] = {};
    if (!CopyText(keyPath, sizeof keyPath, kUninstallKey) || !AppendText(keyPath, sizeof keyPath, "\\") ||
        !AppendText(keyPath, sizeof keyPath, saverName))
        return false;

    ScopedRegKey key;
    LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr);
    if (status == ERROR_ACCESS_DENIED)
        status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, key.Receive());
    if (status != ERROR_SUCCESS) return false;

    // Holds the buffer's room on the way in and the number of bytes stored on the way out, with
    // the terminating zero if the value has one.
    DWORD size = kPathSize;
    status = RegQueryValueExA(key.Get(), "InstallLocation", nullptr, nullptr, reinterpret_cast<BYTE*>(candidate),
                              &size);
    // A value stored without its zero may fill the buffer: such a path is
    // longer than any show folder can be.
    if (status != ERROR_SUCCESS || size == 0 || (size == kPathSize && candidate[kPathSize - 1] != '\0')) {
        candidate[0] = '\0';
        return false;
    }
    // "C:\Show" stored without its zero has size 7 and is ended at index 7; stored with it, size
    // is 8 and the write lands just behind the end.
    candidate[size < kPathSize ? size : kPathSize - 1] = '\0';
    if (candidate[0] && Exists(candidate) && AppendText(candidate, kPathSize, "\\")) return true;
    candidate[0] = '\0';
    return false;
}

}  // namespace

bool GetModulePath(char (&path)[kPathSize]) {
    const DWORD length = GetModuleFileNameA(nullptr, path, kPathSize);
    // A truncated path comes back with length kPathSize, so equality is a failure too.
    if (length == 0 || length >= kPathSize) {
        path[0] = '\0';
        return false;
    }
    return true;
}

bool FormSaverName(const char* modulePath, char (&name)[kPathSize]) {
    name[0] = '\0';
    WIN32_FIND_DATAA found{};
    // The search yields the long file name even for a path in 8.3 form: SEASHO~1.SCR can give "Sea
    // Show.scr", and so the name "Sea Show".
    ScopedFindFile search(modulePath, found);
    if (!search.Found()) return false;
    found.cFileName[sizeof found.cFileName - 1] = '\0';
    return SaverNameFromFileName(found.cFileName, name, kPathSize);
}

char* FindShowFolderFor(const ShowFolderLookup& lookup, char* result) {
    result[0] = '\0';
    if (!lookup.modulePath || !lookup.modulePath[0]) return result;

    char saverName[kPathSize];
    // The result can be ignored: a failure leaves the name empty, both named stages refuse that,
    // and the module's folder is used.
    FormSaverName(lookup.modulePath, saverName);

    char candidate[kPathSize] = {};
    if (!FromAuthoringArea(lookup, saverName, candidate) && !FromUninstallKey(saverName, candidate))
        FolderOfPath(lookup.modulePath, candidate, kPathSize);

    // The long form goes in first and stays when the short one cannot be had: 0 means failure,
    // kPathSize or more too little room.
    CopyText(result, kPathSize, candidate);
    char shortForm[kPathSize] = {};
    const DWORD length = GetShortPathNameA(candidate, shortForm, kPathSize);
    if (length >= 1 && length < kPathSize) CopyText(result, kPathSize, shortForm);
    return result;
}

char* FindShowFolder(char* result) {
    char modulePath[kPathSize];
    if (!GetModulePath(modulePath)) {
        result[0] = '\0';
        return result;
    }
    return FindShowFolderFor(ShowFolderLookup{modulePath}, result);
}

bool BuildShowFilePath(char (&path)[kPathSize]) {
    char modulePath[kPathSize];
    char folder[kPathSize];
    char saverName[kPathSize];
    path[0] = '\0';
    if (!GetModulePath(modulePath)) return false;
    FindShowFolderFor(ShowFolderLookup{modulePath}, folder);
    FormSaverName(modulePath, saverName);
    return FormShowFilePath(folder, saverName, path, kPathSize);
}
