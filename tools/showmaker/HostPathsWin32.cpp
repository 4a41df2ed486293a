// On Windows showmaker's own file calls are wide-character ones; the saver
// is an 8-bit program that sees its paths in the system's ANSI code page.

#include "tools/showmaker/HostPaths.h"

#include <windows.h>

#include <cstdio>

#include "saver/show/PathText.h"
#include "saver/show/ShowFolder.h"

namespace {

// Wide to the ANSI code page; false when a character has no place in it
// (no best-fit stand-ins: a "?" or a look-alike is another file).
bool ToAnsi(const std::wstring& wide, std::string& ansi) {
    ansi.clear();
    // The conversion call returns 0 for an empty input, which the size test below would take for a
    // failure.
    if (wide.empty()) return true;
    // For UTF-8 the call refuses both the no-best-fit flag and a used-default pointer, so neither
    // is passed when the system's code page is UTF-8.
    const bool utf8 = GetACP() == CP_UTF8;
    BOOL usedDefault = FALSE;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* used = utf8 ? nullptr : &usedDefault;
    // The first call only measures. The length is passed explicitly, so neither the size nor the
    // result counts a terminator.
    const int size = WideCharToMultiByte(CP_ACP, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, used);
    if (size <= 0 || usedDefault) return false;
    ansi.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_ACP, flags, wide.data(), static_cast<int>(wide.size()), ansi.data(), size, nullptr, used);
    return !usedDefault;
}

// The reverse of ToAnsi; a conversion that fails gives an empty string.
std::wstring FromAnsi(const std::string& ansi) {
    if (ansi.empty()) return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), size);
    return wide;
}

// The measuring call counts the terminator and the second does not: a short path of 6 characters
// gives 7, then 6, and the string is cut to 6. A path that does not exist has no short form and
// returns false.
bool ShortForm(const std::wstring& path, std::wstring& shortPath) {
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return false;
    shortPath.assign(size, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), size);
    if (length == 0 || length >= size) return false;
    shortPath.resize(length);
    return true;
}

std::string CodePageProblem(const std::string& what) {
    return what + " holds characters that the system's code page " + SaverCodePageName() +
           " cannot hold, and the saver sees its files in that code page";
}

}  // namespace

// Tries three spellings in turn: the path as given, its short form, and the short form of its
// folder with the long file name. The narrow path is meaningful only when the result is true.
bool SaverCallsPath(const std::string& utf8Path, std::string& narrow, std::string& error) {
    const std::filesystem::path path = PathOf(utf8Path);
    if (ToAnsi(path.wstring(), narrow)) return true;
    std::wstring shortPath;
    if (ShortForm(path.wstring(), shortPath) && ToAnsi(shortPath, narrow)) return true;
    // A file still to be made has no short name; its folder may.
    if (ShortForm(path.parent_path().wstring(), shortPath) &&
        ToAnsi(shortPath + L"\\" + path.filename().wstring(), narrow))
        return true;
    error = CodePageProblem(utf8Path) + " (and it has no short name)";
    return false;
}

// The whole name is tried first. Only if that fails is it walked character by character, to name
// the first one that the code page cannot hold.
bool FitsSaverCodePage(const std::string& utf8Name, std::string& unmapped) {
    const std::wstring wide = PathOf(utf8Name).wstring();
    std::string ansi;
    if (ToAnsi(wide, ansi)) return true;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // A character beyond U+FFFF takes two wide units, and half of one converts to nothing, so
        // both are tried together.
        const bool pair = i + 1 < wide.size() && wide[i] >= 0xD800 && wide[i] < 0xDC00;
        const std::wstring one = wide.substr(i, pair ? 2 : 1);
        if (ToAnsi(one, ansi)) {
            if (pair) ++i;
            continue;
        }
        // Joins the two units: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        const unsigned code = pair ? 0x10000u + ((wide[i] - 0xD800u) << 10) + (wide[i + 1] - 0xDC00u) : wide[i];
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", code);
        unmapped = name;
        return false;
    }
    // Reached when the whole name fails although its characters pass one by one.
    unmapped = "?";
    return false;
}

std::string SaverCodePageName() { return std::to_string(GetACP()); }

// Checks the name first, then the whole absolute path, then its length, so that the message names
// the part that has to change. An empty result means there is no problem.
std::string SaverPlaceProblem(const std::string& scrPath) {
    std::string unmapped;
    const std::filesystem::path scr = PathOf(scrPath);
    if (!FitsSaverCodePage(Utf8Of(scr.stem()), unmapped))
        return "the saver's name holds " + unmapped + ", which the system's code page " + SaverCodePageName() +
               " cannot hold; the saver finds its show by its file name in that code page";
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(scr, ec);
    std::string modulePath;
    if (ec || !FitsSaverCodePage(Utf8Of(full), unmapped))
        return "the folder " + Utf8Of(full.parent_path()) + " holds " + unmapped + ", which the system's code page " +
               SaverCodePageName() + " cannot hold; a saver started from there would not find its show";
    // The path was just found to fit, so the result is not tested. The length that counts is in
    // code page bytes, which can exceed the number of wide characters.
    ToAnsi(full.wstring(), modulePath);
    if (modulePath.size() >= kPathSize)
        return "the saver's path " + Utf8Of(full) + " is longer than the " + std::to_string(kPathSize - 1) +
               " characters it can find its show through";
    return {};
}

bool SaverFindsItsShow(const std::string& scrPath, const std::string& datPath, std::string& error) {
    std::error_code ec;
    const std::filesystem::path scr = std::filesystem::absolute(PathOf(scrPath), ec);
    // The saver's steps: its module path as GetModuleFileNameA reports it,
    // the saver name from its long file name, the module's folder in short
    // form, and NAME.dat there.
    std::string modulePath;
    if (ec || !ToAnsi(scr.wstring(), modulePath)) {
        error = CodePageProblem(Utf8Of(scr)) + ": started from there it would not find its show";
        return false;
    }
    char saverName[kPathSize], folder[kPathSize], shortFolder[kPathSize], showPath[kPathSize];
    // The size test comes first, as the path with its terminator must fit in kPathSize bytes.
    if (modulePath.size() >= kPathSize || !FormSaverName(modulePath.c_str(), saverName) ||
        !FolderOfPath(modulePath.c_str(), folder, sizeof folder)) {
        error = "the saver's path " + scrPath + " is too long for it (at most " + std::to_string(kPathSize - 1) +
                " characters)";
        return false;
    }
    // The call returns 0 on failure and the needed size when the buffer is too small; in both
    // cases the long folder name is kept.
    const DWORD length = GetShortPathNameA(folder, shortFolder, sizeof shortFolder);
    if (length >= 1 && length < sizeof shortFolder) CopyText(folder, sizeof folder, shortFolder);
    if (!FormShowFilePath(folder, saverName, showPath, sizeof showPath)) {
        error = "the saver " + scrPath + " would not find its show: the path of its show file is too long for it";
        return false;
    }
    // The file must exist and be the same file as the given show. Identity is compared rather than
    // spelling, because the path built here may hold short names where the given one holds long
    // ones.
    if (GetFileAttributesA(showPath) == INVALID_FILE_ATTRIBUTES ||
        !std::filesystem::equivalent(FromAnsi(showPath), PathOf(datPath), ec) || ec) {
        error = "the saver " + scrPath + " would look for its show as another file than " + datPath;
        return false;
    }
    return true;
}

std::filesystem::path OwnProgramFolder() {
    // Long paths: grow the buffer until the whole path fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A path that does not fit is cut and the buffer's size returned, so only a smaller length
        // proves it whole. The buffer doubles from 260, and the last try is made with 33280.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}
