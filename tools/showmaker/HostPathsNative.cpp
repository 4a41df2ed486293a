// Natively a path is its own bytes; the Windows that will run the saver is
// not known, so its names are held to Windows-1252, as the show's texts are.

#include "tools/showmaker/HostPaths.h"

#include <system_error>

#include "saver/show/PathText.h"
#include "tools/showmaker/WindowsText.h"

// Nothing can fail here, so the error parameter is unnamed and stays untouched.
bool SaverCallsPath(const std::string& utf8Path, std::string& narrow, std::string&) {
    narrow = utf8Path;
    return true;
}

bool FitsSaverCodePage(const std::string& utf8Name, std::string& unmapped) {
    std::string converted;
    return Utf8ToWindows1252(utf8Name, converted, unmapped);
}

std::string SaverCodePageName() { return "1252"; }

// Only the stem is tested, not the folder or the extension. An empty result means there is no
// problem.
std::string SaverPlaceProblem(const std::string& scrPath) {
    std::string unmapped;
    if (!FitsSaverCodePage(Utf8Of(PathOf(scrPath).stem()), unmapped))
        return "the saver's name holds " + unmapped +
               ", which Windows-1252 cannot hold; the saver finds its show by its file name in that code page";
    return {};
}

// Compares spelling alone, without touching the disk: both paths need the same parent as written,
// and the name derived from the saver's file name plus ".dat" must equal the show's file name byte
// for byte. A derived name of Beach accepts Beach.dat and refuses beach.dat.
bool SaverFindsItsShow(const std::string& scrPath, const std::string& datPath, std::string& error) {
    const std::filesystem::path scr = PathOf(scrPath), dat = PathOf(datPath);
    std::string longName, datName, unmapped;
    char saverName[kPathSize];
    if (scr.parent_path() != dat.parent_path() || !Utf8ToWindows1252(Utf8Of(scr.filename()), longName, unmapped) ||
        !Utf8ToWindows1252(Utf8Of(dat.filename()), datName, unmapped) ||
        !SaverNameFromFileName(longName.c_str(), saverName, sizeof saverName) ||
        std::string(saverName) + ".dat" != datName) {
        error = "the saver " + scrPath + " would not find its show " + datPath;
        return false;
    }
    return true;
}

// The kernel's link names the running program. If it cannot be read the result is an empty path,
// which callers must expect.
std::filesystem::path OwnProgramFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}
