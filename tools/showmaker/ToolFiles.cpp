#include "tools/showmaker/ToolFiles.h"

#include <initializer_list>
#include <system_error>

#include "tools/showmaker/HostPaths.h"

namespace fs = std::filesystem;

namespace {

std::string FirstFile(const fs::path& programFolder, const char* name, std::initializer_list<const char*> folders) {
    std::error_code ec;
    for (const char* folder : folders) {
        const fs::path candidate = (programFolder / PathOf(folder) / name).lexically_normal();
        if (fs::is_regular_file(candidate, ec)) return Utf8Of(candidate);
    }
    return {};
}

}  // namespace

ToolFiles FindToolFiles(const fs::path& programFolder) {
    // Build trees: showmaker lies in BUILD/tools/showmaker; the Windows tree
    // makes the saver and the uninstaller itself, the native tree finds them
    // in the Windows tree beside it. The template and the icon are copied
    // beside showmaker when it is built.
    ToolFiles files;
    files.saver = FirstFile(programFolder, "Facetry.scr", {".", "../share/facetry", "../../saver", "../../../win32/saver"});
    files.uninstaller = FirstFile(programFolder, "uninstaller.exe",
                                  {".", "../share/facetry", "../../uninstaller", "../../../win32/uninstaller"});
    files.setupTemplate = FirstFile(programFolder, "Setup.nsi", {".", "../share/facetry"});
    files.icon = FirstFile(programFolder, "Facetry.ico", {".", "../share/facetry"});
    return files;
}
