#pragma once
// The files that showmaker ships with: the saver module that `build` copies,
// and the uninstaller, setup script template and icon that `setup` packs.
// showmaker finds them from its own folder, so a build tree and an installed
// copy work alike and no path of the machine that built it is kept.

#include <filesystem>
#include <string>

struct ToolFiles {
    std::string saver;          // Facetry.scr
    std::string uninstaller;    // uninstaller.exe
    std::string setupTemplate;  // Setup.nsi
    std::string icon;           // Facetry.ico
};

// The files as they lie around a showmaker in programFolder: beside it, in
// ../share/facetry of the prefix it is installed in, or where a build tree
// puts them (the Windows tree's saver and uninstaller, natively the Windows
// tree beside the native one). A file that is nowhere stays empty.
ToolFiles FindToolFiles(const std::filesystem::path& programFolder);
