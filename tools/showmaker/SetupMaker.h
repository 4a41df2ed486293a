#pragma once
// `showmaker setup`: one file to give a saver to others. It packs a saver
// folder that `build` made into "NAME Setup.exe" with NSIS's makensis, from
// the script template in installer/ and the install contract that the
// uninstaller's core owns (the install log and the uninstall key).

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct SetupOptions {
    std::string folder;       // a saver folder: NAME.scr, NAME.dat and songs
    std::string outDir;       // where NAME Setup.exe goes; default the folder's parent
    std::string uninstaller;  // the uninstaller.exe to pack; default the build tree's
    std::string publisher = "Facetry";
    std::string version = "1.0";
    bool quiet = false;
};

// Adds the `setup` command to the tool's command line.
CLI::App* AddSetupCommand(CLI::App& app, SetupOptions& options);

// Makes the setup program; progress to out, errors to err; the exit status.
int MakeSetup(const SetupOptions& options, std::ostream& out, std::ostream& err);

// What the setup script needs to know of one show.
struct SetupShow {
    std::string saverName;                 // NAME of NAME.scr, in the script's UTF-8
    std::string showName, description;     // from the show file, in UTF-8
    std::string publisher;                 // UTF-8
    int versionMajor = 1, versionMinor = 0;
    std::vector<std::string> installFiles;  // names of the files beside the show, show file first
    std::string templatePath, iconPath, outFile;  // paths as makensis reads them
    std::string saverSource;                       // the NAME.scr to pack
    std::string sidePicture;                       // the pages' 164 x 314 bitmap
    std::vector<std::string> installSources;       // one per installFiles entry
};

// The script that makensis compiles: the show's definitions and the install
// contract's macros, then the template. False, with the reason, when the
// show's files would not make a log that the uninstaller reads back.
bool SetupScript(const SetupShow& show, std::string& script, std::string& problem);

// A text inside an NSIS string in double quotes, taken as it is.
std::string NsisQuoted(const std::string& text);
