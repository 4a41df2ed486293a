#pragma once
// Where showmaker meets the system's files. Inside showmaker every path and
// every text a user typed is UTF-8; paths reach the file system through
// std::filesystem (wide-character calls on Windows), and only the saver's own
// readers, which are 8-bit programs, get a path in the system's code page.

#include <filesystem>
#include <string>

// A UTF-8 path as the file system's path, and back.
inline std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The path as the saver's 8-bit file calls open it (its short form where the
// system's code page cannot hold the long one; the path itself natively).
// False, with the reason in error, when there is no such form; a file that
// does not exist yet is named through its folder's short form.
bool SaverCallsPath(const std::string& utf8Path, std::string& narrow, std::string& error);

// Whether a saver's file name can be held by the 8-bit code page the saver
// sees it in: on Windows the system's own; natively, where the Windows that
// runs the saver is not known, Windows-1252 as for the show's texts. False,
// with the first character that does not fit in `unmapped`, when not.
bool FitsSaverCodePage(const std::string& utf8Name, std::string& unmapped);

// The code page FitsSaverCodePage checks against, for messages ("1252").
std::string SaverCodePageName();

// Why the saver at scrPath, a file still to be made, could not find its show
// by its own file name: a character of its name, or on Windows of its whole
// path, that the saver's code page cannot hold, or a path too long for it.
// Empty when there is none.
std::string SaverPlaceProblem(const std::string& scrPath);

// After a build: true when the saver at scrPath, started from there, forms
// datPath as its show file's path, as the saver forms it from its own long
// file name. False with the reason in error otherwise.
bool SaverFindsItsShow(const std::string& scrPath, const std::string& datPath, std::string& error);

// The folder of the running program's own file; empty when it cannot be told.
std::filesystem::path OwnProgramFolder();
