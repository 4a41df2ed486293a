#pragma once
// `showmaker setup`: one file to give a saver to others. It packs a saver
// folder that `build` made into "NAME Setup.exe" with NSIS's makensis, from
// the script template in installer/ and the install contract that the
// uninstaller's core owns (the install log and the uninstall key).

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/showmaker/ToolFiles.h"

namespace CLI {
class App;
}

struct SetupOptions {
    std::string folder;       // a saver folder: NAME.scr, NAME.dat and songs
    std::string outDir;       // where NAME Setup.exe goes; default the folder's parent
    std::string uninstaller;  // the uninstaller.exe to pack; default the one showmaker ships with
    std::string setupTemplate, icon;  // what showmaker ships with
    std::string publisher = "Facetry";
    std::string version = "1.0";
    std::string url;  // the show's web page, for the programs list
    bool quiet = false;
};

// Adds the `setup` command to the tool's command line, with the files that
// showmaker ships with as its defaults.
CLI::App* AddSetupCommand(CLI::App& app, SetupOptions& options, const ToolFiles& files);

// Makes the setup program; progress to out, errors to err; the exit status.
int MakeSetup(const SetupOptions& options, std::ostream& out, std::ostream& err);

// What the setup needs to know of one show. Every text is UTF-8.
struct SetupShow {
    std::string saverName;                 // NAME of NAME.scr
    std::string showName, description;     // from the show file
    std::string publisher;
    std::string url;                       // the show's web page, or empty
    int versionMajor = 1, versionMinor = 0;
    std::vector<std::string> installFiles;    // names in the install folder: the show file first
    std::vector<std::string> installSources;  // the packed file of each, a plain name beside the script
    std::uint64_t installedBytes = 0;         // every installed file, the saver included
};

// The plain names of the packed files beside the script.
inline constexpr char kSetupTemplate[] = "template.nsi", kSetupSaver[] = "saver.scr", kSetupIcon[] = "saver.ico",
                      kSetupTexts[] = "texts.ini", kSetupOutput[] = "package.exe",
                      kSetupSidePicture[] = "side.bmp", kSetupSideSquare[] = "side-square.bmp";

// The script that makensis compiles: the show's numbers, the packed files
// and the version information, then the template. None of the show's texts
// is part of it but the version information's, written so that makensis
// takes them as they are; the setup reads the rest from SetupTexts. False,
// with the reason, when the show's files would not make a log that the
// uninstaller reads back.
bool SetupScript(const SetupShow& show, std::string& script, std::string& problem);

// The show's texts as the setup reads them when it starts: an INI file in
// UTF-16 with its byte-order mark, every value in double quotes so that the
// system's reader keeps its blanks and quotes.
std::string SetupTexts(const SetupShow& show);

// A text inside a double-quoted string of the version information, where
// makensis expands its own symbols and escapes: taken as it is.
std::string VersionInfoQuoted(const std::string& text);

// The description as lines of the welcome page, which holds about 12 lines
// of 48 characters with its own sentences about showName: a longer one is
// cut at a word, with an ellipsis, and `shortened` set.
std::vector<std::string> WelcomeLines(const std::string& description, const std::string& showName, bool& shortened);
