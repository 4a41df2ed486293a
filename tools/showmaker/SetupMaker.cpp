/*
 * Turns a finished saver folder into one Windows setup program by writing an NSIS script and
 * running makensis on it. MakeSetup drives it all: it finds the saver's parts, checks names and
 * options, copies what makensis reads into a scratch folder, writes the texts and the script
 * there, and puts the built program in its place. The user's texts travel in a separate UTF-16
 * file, apart from the version information, which is quoted for the script. Script and text file
 * refer to an installed file by the same number, so both must come from the same SetupShow.
 */
#include "tools/showmaker/HostPaths.h"
#include "tools/showmaker/SetupMaker.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#ifdef _WIN32
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
// POSIX leaves the declaration of environ to the program.
extern char** environ;
#endif

#include "tools/showmaker/SetupPicture.h"
#include "tools/showmaker/ShowInfo.h"
#include "tools/showmaker/ShowTool.h"
#include "tools/showmaker/StagedOutputs.h"
#include "tools/showmaker/WindowsText.h"
#include "uninstaller/UninstallLog.h"

namespace fs = std::filesystem;

namespace {

// Serves as the installed name and as the packed name, and SetupScript finds the uninstaller among
// the files by it.
constexpr char kUninstallerFile[] = "uninstaller.exe";
// The folder that a 32-bit setup offers on 64-bit Windows, the longest default.
constexpr char kDefaultFolder[] = "C:\\Program Files (x86)\\";

// Paths and names as this program holds them, as UTF-8 for the script:
// Windows hands an ANSI (Windows-1252) command line, Linux UTF-8.
std::string ScriptText(const std::string& text) {
#ifdef _WIN32
    return Windows1252ToUtf8(text);
#else
    return text;
#endif
}

// Static texts of the setup's pages read "&" as the mark of a shortcut key.
std::string DoubledAmpersands(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// Goes byte by byte; the unsigned char matters because std::tolower is undefined for the negative
// values that bytes above 0x7F may have as char.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The names the saver's jukebox plays: "juk?????.*".
bool IsSongFile(const std::string& name) {
    // Three letters, five more characters and the dot make the dot the ninth: "jukebox1.mid"
    // passes, "jukebox.mid" has its dot one place early, and "jukebox1." has nothing after it.
    return name.size() > 9 && name[8] == '.' && Lower(name.substr(0, 3)) == "juk";
}

// The trailing %c catches leftovers: "1.2" fills two fields and passes, "1.2.3" fills three and
// fails. %5u stops a long number after five digits, so "123456.1" fails at the missing dot. Each
// part must fit the 16 bits that a Windows version number gives it. On failure major and minor
// keep their values.
bool ParseVersion(const std::string& text, int& major, int& minor) {
    unsigned a = 0, b = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%5u.%5u%c", &a, &b, &end) != 2 || a > 65535 || b > 65535) return false;
    major = static_cast<int>(a);
    minor = static_cast<int>(b);
    return true;
}

// A folder of its own for the script and the packed files, removed again.
class WorkFolder {
public:
    // The name joins eight hex digits of the clock with eight or so from random_device, so that
    // two runs don't meet in one folder.
    WorkFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = fs::current_path(ec);
        std::random_device device;
        const auto tick = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
        char name[48];
        std::snprintf(name, sizeof name, "showmaker-setup-%08lx%08x", tick & 0xFFFFFFFFul, device());
        path = base / name;
        // create_directories returns false for a folder that is already there, so made is true
        // only for one created here, and the destructor removes no folder that it didn't make.
        made = fs::create_directories(path, ec) && !ec;
    }
    // Runs on every return from MakeSetup after the folder is made, so the finished setup must
    // have been copied out by then. Errors in removing are dropped.
    ~WorkFolder() {
        std::error_code ec;
        if (made) fs::remove_all(path, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    bool Made() const { return made; }
    fs::path operator/(const std::string& name) const { return path / PathOf(name); }

private:
    fs::path path;
    bool made = false;
};

// Runs makensis on the script; its exit status, or -1 when it cannot be started.
int RunMakensis(const std::string& script, bool quiet) {
    const std::string verbosity = quiet ? "-V1" : "-V2";
#ifdef _WIN32
    // The runtime joins the arguments with blanks: quote them itself.
    const std::string quoted = "\"" + script + "\"";
    // argv must end with a null pointer. _P_WAIT makes the call return the program's exit status.
    const char* argv[] = {"makensis", "/INPUTCHARSET", "UTF8", verbosity == "-V1" ? "/V1" : "/V2", quoted.c_str(), nullptr};
    const intptr_t status = _spawnvp(_P_WAIT, "makensis", argv);
    return status == -1 ? -1 : static_cast<int>(status);
#else
    // makensis reads the UTF-8 script through the C library's locale, and
    // the plain C locale breaks it on the first character beyond ASCII.
    std::vector<std::string> environment{"LC_ALL=C.UTF-8"};
    // The inherited LC_ALL is left out: with two entries of one name, it would be open which of
    // them the child obeys.
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("LC_ALL=", 0) != 0) environment.push_back(variable);
    }
    // Collected only once environment has stopped growing, since a push_back can move the strings
    // and leave these pointers dangling.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string args[] = {"makensis", "-INPUTCHARSET", "UTF8", verbosity, script};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
    pid_t child = 0;
    // Returns an error number directly, not -1 with errno. The p variant searches the PATH for
    // makensis.
    if (posix_spawnp(&child, "makensis", nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    // A signal may interrupt the wait; without the retry the setup would be taken as failed while
    // makensis still runs.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal has no exit status; 128 stands for it, which the caller treats as
    // a failure like any status but 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
#endif
}

// Sets error on failure and leaves it alone on success, so MakeSetup can make a row of copies and
// look at error once after them.
bool CopyInto(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec && IsDiskFull(ec)) error = "not enough room on the disk for " + Utf8Of(to);
    else if (ec) error = "cannot copy " + Utf8Of(from) + " to " + Utf8Of(to);
    return !ec;
}

// The saver folder's parts, checked: NAME.scr, NAME.dat and the songs.
struct SaverFolderParts {
    fs::path scr, dat;
    std::string saverName;  // as the file system names it
    std::vector<fs::path> songs;
    std::vector<std::string> leftOut;
};

// Sorts the folder's files into saver, songs and the rest. The show file is picked in a second
// pass, because its name depends on the saver's, which is known only when the whole folder has
// been read. Letter case is ignored: "harbour.DAT" belongs to "Harbour.scr". Subfolders are passed
// over, and other files are listed in leftOut for a progress line.
bool FindSaverParts(const std::string& folder, SaverFolderParts& parts, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(PathOf(folder), ec)) {
        error = folder + ": no such saver folder (make one with showmaker build)";
        return false;
    }
    std::vector<fs::path> savers;
    std::vector<fs::path> others;
    for (const auto& entry : fs::directory_iterator(PathOf(folder), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = Utf8Of(entry.path().filename());
        if (Lower(Utf8Of(entry.path().extension())) == ".scr") savers.push_back(entry.path());
        else if (IsSongFile(name)) parts.songs.push_back(entry.path());
        else others.push_back(entry.path());
    }
    // Two savers would leave open which show to pack, so exactly one is accepted.
    if (savers.size() != 1) {
        error = folder + (savers.empty() ? ": holds no saver (NAME.scr)" : ": holds more than one saver (NAME.scr)") +
                "; give the folder that showmaker build made";
        return false;
    }
    parts.scr = savers.front();
    parts.saverName = Utf8Of(parts.scr.stem());
    for (const fs::path& other : others) {
        if (Lower(Utf8Of(other.filename())) == Lower(parts.saverName + ".dat")) parts.dat = other;
        else parts.leftOut.push_back(Utf8Of(other.filename()));
    }
    if (parts.dat.empty()) {
        error = folder + ": holds no show file " + parts.saverName + ".dat beside " + Utf8Of(parts.scr.filename());
        return false;
    }
    // A directory is read in no promised order; sorting gives the songs the same numbers each
    // time.
    std::sort(parts.songs.begin(), parts.songs.end());
    return true;
}

}  // namespace

// For example, 5$ "Gold" becomes 5${U+24} $\"Gold$\", and a line break becomes a blank, since the
// string must stay on one script line. The cast to unsigned char keeps UTF-8 bytes above 0x7F from
// counting as control characters where char is signed.
std::string VersionInfoQuoted(const std::string& text) {
    // makensis expands "${...}" and "$\x" in these strings but keeps "$$":
    // a dollar written as the symbol of its code point is never read again.
    std::string out;
    for (const char c : text) {
        if (c == '$') out += "${U+24}";
        else if (c == '"') out += "$\\\"";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) out += ' ';
        else out += c;
    }
    return out;
}

// Splits the description at its line breaks and takes lines while they fit the room left beside
// the page's own sentences. The first one that doesn't fit is cut, marked with an ellipsis, and
// ends the list. Sizes are counted in code points, so an accented letter counts once and not once
// per UTF-8 byte.
std::vector<std::string> WelcomeLines(const std::string& description, const std::string& showName, bool& shortened) {
    // The page's text box holds 15 lines of about 60 characters of the
    // dialog font; counting 48 to a line and 12 lines leaves room for wide
    // letters and for words that wrap early.
    constexpr std::size_t kWidth = 48, kPageLines = 12;
    // Rounds up, with at least one line for an empty text: 100 characters need (100 + 47) / 48 = 3
    // lines.
    const auto wrapped = [&](const std::u32string& line) {
        return std::max<std::size_t>(1, (line.size() + kWidth - 1) / kWidth);
    };
    // Its own sentences: the one naming the show, a blank line, "Click Next
    // to continue.", and the blank line after the description.
    const std::u32string own = CodePoints("Setup installs the screen saver " + showName + " on this computer.");
    // With the name "Harbour" the sentence has 57 characters and wraps to 2 lines; 3 more make 5,
    // which leaves 7 of the 12 for the description. A very long name may leave 0, and the test
    // below keeps the unsigned difference from wrapping.
    const std::size_t ownLines = wrapped(own) + 3;
    std::size_t room = kPageLines > ownLines ? kPageLines - ownLines : 0;

    std::vector<std::string> lines;
    shortened = false;
    // Starts with one empty text so that back() is valid from the first character on.
    std::vector<std::string> texts{std::string()};
    for (std::size_t i = 0; i < description.size(); ++i) {
        const char c = description[i];
        if (c == '\r' || c == '\n') {
            // A carriage return with a line feed after it is one break, not two, so Windows text
            // gets no extra blank lines.
            if (c == '\r' && i + 1 < description.size() && description[i + 1] == '\n') ++i;
            texts.emplace_back();
        } else {
            // Other control characters (tabs, form feeds) draw as boxes or nothing.
            texts.back() += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
        }
    }
    while (!texts.empty() && texts.back().find_first_not_of(' ') == std::string::npos) texts.pop_back();
    for (const std::string& text : texts) {
        std::u32string line = CodePoints(text);
        const std::size_t need = wrapped(line);
        if (need <= room) {
            lines.push_back(text);
            room -= need;
            continue;
        }
        shortened = true;
        if (room > 0) {
            // As much as the room holds, ended at a word.
            std::size_t keep = room * kWidth - 1;
            line.resize(std::min(line.size(), keep));
            const std::size_t blank = line.find_last_of(U' ');
            if (blank != std::u32string::npos && blank > 0) line.resize(blank);
            while (!line.empty() && line.back() == U' ') line.pop_back();
            lines.push_back(Utf8OfCodePoints(line) + "\xE2\x80\xA6");
        } else if (!lines.empty()) {
            // No room for even a part of this text, so the mark goes onto the last line taken. If
            // there is none, the result is empty and shortened alone tells of the cut.
            lines.back() += "\xE2\x80\xA6";
        }
        break;
    }
    return lines;
}

// Builds the text file that the setup reads: an INI with the sections [show] and [files], encoded
// as UTF-16 little-endian. The keys in [files] count from 1 in the order of installFiles, and
// SetupScript passes the same numbers to InstallShowFile.
std::string SetupTexts(const SetupShow& show) {
    std::string ini = "[show]\r\n";
    const auto value = [&](const std::string& key, const std::string& text) {
        ini += key + "=\"" + text + "\"\r\n";
    };
    // The name is stored twice, plain and with doubled ampersands, because a static text would
    // swallow a single "&" that other uses must show as it is.
    value("saver", show.saverName);
    value("name", show.showName);
    value("nameDA", DoubledAmpersands(show.showName));
    value("publisher", show.publisher);
    value("url", show.url);
    bool shortened = false;
    const std::vector<std::string> lines = WelcomeLines(show.description, show.showName, shortened);
    value("lines", std::to_string(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) value("line" + std::to_string(i + 1), DoubledAmpersands(lines[i]));
    ini += "[files]\r\n";
    for (std::size_t i = 0; i < show.installFiles.size(); ++i) value(std::to_string(i + 1), show.installFiles[i]);

    // FF FE is the byte order mark of little-endian UTF-16; unit then writes the low byte first.
    std::string bytes = "\xFF\xFE";
    for (const char32_t c : CodePoints(ini)) {
        const auto unit = [&](char32_t u) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>((u >> 8) & 0xFF);
        };
        if (c < 0x10000) {
            unit(c);
        } else {
            // A code point above 0xFFFF takes two units. U+1F600 less 0x10000 is 0xF600: its upper
            // bits, 0x3D, give 0xD83D, and its lower ten, 0x200, give 0xDE00.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

// Checks first and composes afterwards, so script is unchanged when it returns false with problem
// set. installFiles and installSources are parallel lists: the same index is one file's installed
// name and its packed name.
bool SetupScript(const SetupShow& show, std::string& script, std::string& problem) {
    if (show.installFiles.size() != show.installSources.size()) {
        problem = "every installed file needs its source";
        return false;
    }
    // The install log as the installed setup writes it, with a folder of
    // the usual length: its entries must read back as themselves.
    std::vector<std::string> entries{"C:\\Windows\\system32\\" + show.saverName + ".scr"};
    for (const std::string& file : show.installFiles) entries.push_back("C:\\Program Files\\" + show.saverName + "\\" + file);
    std::string log;
    if (!FormatInstallLog(entries, log, problem)) return false;
    for (const std::string& source : show.installSources) {
        // Source names go into the script unescaped, so a quote, a dollar or a path separator in
        // one is refused here.
        if (source.empty() || source.find_first_of("\"$\\/`'") != std::string::npos) {
            problem = "a packed file needs a plain name";
            return false;
        }
    }

    // Rounds up: 1024 bytes are 1 KB, 1025 are 2. The define below is capped at the largest 32-bit
    // value.
    const std::uint64_t kilobytes = (show.installedBytes + 1023) / 1024;
    // EF BB BF is the UTF-8 byte order mark.
    std::string s = "\xEF\xBB\xBF; The setup program of one show, made by showmaker for makensis.\n";
    const auto define = [&](const char* name, const std::string& value) {
        s += std::string("!define ") + name + " \"" + value + "\"\n";
    };
    define("VERSION_MAJOR", std::to_string(show.versionMajor));
    define("VERSION_MINOR", std::to_string(show.versionMinor));
    define("ESTIMATED_SIZE", std::to_string(std::min<std::uint64_t>(kilobytes, 0xFFFFFFFFu)));
    define("FILE_COUNT", std::to_string(show.installFiles.size()));
    define("SAVER_SOURCE", kSetupSaver);
    define("ICON", kSetupIcon);
    define("TEXTS", kSetupTexts);
    define("OUT_FILE", kSetupOutput);
    define("SIDE_PICTURE", kSetupSidePicture);
    define("SIDE_SQUARE", kSetupSideSquare);

    const std::string version = std::to_string(show.versionMajor) + "." + std::to_string(show.versionMinor);
    s += "VIProductVersion \"" + version + ".0.0\"\n";
    const auto info = [&](const char* key, const std::string& text) {
        s += std::string("VIAddVersionKey /LANG=1033 \"") + key + "\" \"" + VersionInfoQuoted(text) + "\"\n";
    };
    info("ProductName", show.showName);
    info("FileDescription", show.showName + " Setup");
    info("CompanyName", show.publisher);
    info("FileVersion", version);
    info("ProductVersion", version);
    info("LegalCopyright", show.publisher);

    // The uninstaller first, so that an interrupted setup leaves the means
    // of removing what it copied.
    s += "!macro InstallShowFiles\n";
    // Only the order of copying changes; each file keeps its number. With the show file as 1, a
    // song as 2 and the uninstaller as 3, the macro installs 3, 1, 2.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < show.installFiles.size(); ++i)
        if (show.installFiles[i] == kUninstallerFile) order.insert(order.begin(), i);
        else order.push_back(i);
    for (const std::size_t i : order)
        s += "  !insertmacro InstallShowFile " + std::to_string(i + 1) + " \"" + show.installSources[i] + "\"\n";
    s += "!macroend\n";
    // The template comes last, after the defines and the macro it builds on. InstallShowFile may
    // still be unknown above, since a macro's body is expanded only where it is inserted.
    s += std::string("!include \"") + kSetupTemplate + "\"\n";
    script = std::move(s);
    return true;
}

// The defaults are put into o before the options are bound, so --uninstaller replaces one while
// the template and the icon have no option. CLI11 keeps references to o's members and fills them
// while parsing, so o must outlive app.
CLI::App* AddSetupCommand(CLI::App& app, SetupOptions& o, const ToolFiles& files) {
    o.uninstaller = files.uninstaller;
    o.setupTemplate = files.setupTemplate;
    o.icon = files.icon;
    CLI::App* command = app.add_subcommand(
        "setup", "make \"NAME Setup.exe\" from a saver folder that build made: it installs the saver, its show and "
                 "songs, with an uninstaller (needs NSIS's makensis)");
    command->add_option("folder", o.folder, "the saver folder (NAME.scr, NAME.dat and the songs)")->required();
    command->add_option("--out", o.outDir, "the folder for NAME Setup.exe (default: the saver folder's parent)");
    command->add_option("--uninstaller", o.uninstaller,
                        "the uninstaller.exe to pack (default: " +
                            (files.uninstaller.empty() ? std::string("none found beside showmaker") : files.uninstaller) +
                            ")");
    command->add_option("--publisher", o.publisher, "who gives the saver, as the list of installed programs shows it")
        ->capture_default_str();
    command->add_option("--version", o.version, "the saver's version, MAJOR.MINOR")->capture_default_str();
    command->add_option("--url", o.url, "the show's web page (http:// or https://), linked from the list of installed programs");
    command->add_flag("-q,--quiet", o.quiet, "no progress lines");
    return command;
}

// Returns 0, or 1 after a message on err. The cheap checks of names and options come before the
// scratch folder and the copies, and the target folder is written to only at the end, once
// makensis has succeeded.
int MakeSetup(const SetupOptions& o, std::ostream& out, std::ostream& err) {
    const auto fail = [&](const std::string& error) {
        err << "showmaker: " << error << "\n";
        return 1;
    };
    SaverFolderParts parts;
    std::string error;
    if (!FindSaverParts(o.folder, parts, error)) return fail(error);

    SetupShow show;
    // From here on, ansiName has one byte for each character, the form that the name check and the
    // path length below count in.
    std::string ansiName = parts.saverName;
#ifndef _WIN32
    std::string unmapped;
    if (!Utf8ToWindows1252(parts.saverName, ansiName, unmapped))
        return fail("\"" + parts.saverName + "\": " + unmapped +
                    " has no place in the Windows-1252 code page that the install log is written in");
#endif
    if (const std::string problem = SaverNameProblem(ansiName); !problem.empty()) return fail(problem);
    show.saverName = ScriptText(parts.saverName);
    show.publisher = ScriptText(o.publisher);
    if (!ParseVersion(o.version, show.versionMajor, show.versionMinor))
        return fail("--version: \"" + o.version + "\" is not MAJOR.MINOR (two numbers up to 65535)");

    // An empty address is allowed and means no link. The next check refuses quotes and line
    // breaks, because the address is stored as a quoted value on one line of the INI text.
    if (!o.url.empty() && o.url.rfind("http://", 0) != 0 && o.url.rfind("https://", 0) != 0)
        return fail("--url: \"" + o.url + "\" is not a web address (http:// or https://)");
    // The length 4 is given because the first character is NUL, which would otherwise end the
    // string at once.
    if (o.url.find_first_of(" \"") != std::string::npos || o.url.find_first_of(std::string("\x00\r\n\t", 4)) != std::string::npos)
        return fail("--url: a web address holds no blanks, quotes or control characters");

    std::error_code ec;
    const std::string& uninstaller = o.uninstaller;
    if (uninstaller.empty() || !fs::is_regular_file(PathOf(uninstaller), ec))
        return fail("the uninstaller " + (uninstaller.empty() ? std::string(kUninstallerFile) : uninstaller) +
                    " was not found; name it with --uninstaller");
    for (const auto& [part, name] : {std::pair{o.setupTemplate, "Setup.nsi"}, std::pair{o.icon, "Facetry.ico"}})
        if (part.empty() || !fs::is_regular_file(PathOf(part), ec))
            return fail(std::string("the setup's ") + name + " is missing beside showmaker (or in ../share/facetry)");

    WorkFolder work;
    if (!work.Made()) return fail("cannot make a scratch folder for the setup");
    const ShowReport report = InspectShow(Utf8Of(parts.dat));
    if (!report.problems.empty()) {
        for (const std::string& problem : report.problems) err << "showmaker: " << Utf8Of(parts.dat) << ": " << problem << "\n";
        return fail("the show is not sound; make it again with showmaker build");
    }
    // The show file holds its texts in Windows-1252, while the script and the INI text are built
    // from UTF-8.
    show.showName = Windows1252ToUtf8(report.name);
    show.description = Windows1252ToUtf8(report.description);

    show.url = ScriptText(o.url);

    // Everything makensis reads is copied under plain names beside the
    // script, which names only those: no path or text of the user's reaches
    // it, so no character in one can upset it.
    const auto pack = [&](const fs::path& from, const std::string& as) {
        // Only what gets installed adds to installedBytes, the source of ESTIMATED_SIZE. The
        // template and the icon are therefore copied with CopyInto directly.
        if (CopyInto(from, work / as, error)) show.installedBytes += fs::file_size(from, ec);
        return as;
    };
    pack(parts.scr, kSetupSaver);
    CopyInto(PathOf(o.setupTemplate), work / kSetupTemplate, error);
    CopyInto(PathOf(o.icon), work / kSetupIcon, error);
    // The welcome and finish pages show the show's own first picture.
    if (!WriteSidePictures(Utf8Of(parts.dat), Utf8Of(work / kSetupSidePicture), Utf8Of(work / kSetupSideSquare),
                           error))
        return fail(error);
    // Every file is added to both lists in step, which keeps their indexes paired. The saver
    // itself is in neither: the script names it through SAVER_SOURCE, and it goes into the system
    // folder.
    show.installFiles.push_back(ScriptText(parts.saverName + ".dat"));
    show.installSources.push_back(pack(parts.dat, "show.dat"));
    for (std::size_t i = 0; i < parts.songs.size(); ++i) {
        show.installFiles.push_back(ScriptText(Utf8Of(parts.songs[i].filename())));
        show.installSources.push_back(pack(parts.songs[i], "song" + std::to_string(i + 1)));
    }
    show.installFiles.push_back(kUninstallerFile);
    show.installSources.push_back(pack(PathOf(uninstaller), kUninstallerFile));
    if (!error.empty()) return fail(error);

    // The longest entry of the install log in the folder that the setup
    // offers; the uninstaller reads at most kLogEntrySize - 1 characters.
    std::size_t longest = 0;
    for (const std::string& file : show.installFiles)
        longest = std::max(longest, std::string(kDefaultFolder).size() + ansiName.size() + 1 + CodePoints(file).size());
    if (longest >= kLogEntrySize)
        return fail("\"" + parts.saverName + "\": the name is too long for the setup's folder " + kDefaultFolder +
                    "NAME (its paths would be " + std::to_string(longest) + " characters, at most " +
                    std::to_string(kLogEntrySize - 1) + "); give the saver a shorter name");

    bool shortened = false;
    // The same call with the same arguments as in SetupTexts, so the warning shows the very lines
    // that go on the page.
    const std::vector<std::string> lines = WelcomeLines(show.description, show.showName, shortened);
    if (shortened && !o.quiet) {
        out << "setup: warning: the description is longer than the setup's welcome page holds; the page shows:\n";
        for (const std::string& line : lines) out << "setup:   " << line << "\n";
    }
    {
        // Binary mode matters on Windows, where text mode would put a carriage return byte before
        // each 0x0A byte and break the two-byte units.
        std::ofstream texts(work / kSetupTexts, std::ios::binary);
        texts << SetupTexts(show);
        if (!texts) return fail("cannot write " + Utf8Of(work / kSetupTexts));
    }
    const fs::path built = work / kSetupOutput;

    std::string script, problem;
    if (!SetupScript(show, script, problem)) return fail(parts.saverName + ": " + problem);
    const fs::path scriptPath = work / "setup.nsi";
    {
        std::ofstream file(scriptPath, std::ios::binary);
        file << script;
        if (!file) return fail("cannot write " + Utf8Of(scriptPath));
    }

    fs::path outDir = PathOf(o.outDir);
    if (outDir.empty()) {
        // Made absolute first, so that "." has a parent. "shows/Harbour/" ends in a slash and so
        // has no filename: the first parent_path only drops the slash, and the second gives
        // "shows".
        fs::path folder = fs::absolute(PathOf(o.folder), ec).lexically_normal();
        if (!folder.has_filename()) folder = folder.parent_path();
        outDir = folder.parent_path();
    }
    if (!fs::is_directory(outDir, ec)) return fail(Utf8Of(outDir) + ": no such folder for the setup");
    const fs::path target = outDir / PathOf(parts.saverName + " Setup.exe");

    if (!o.quiet) {
        out << "setup: " << parts.saverName << ".scr into the system folder; " << parts.saverName << ".dat, "
            << parts.songs.size() << " song(s) and " << kUninstallerFile << " into Program Files\\" << parts.saverName
            << "\n";
        for (const std::string& name : parts.leftOut) out << "setup: left out " << name << " (not part of the show)\n";
        // makensis writes to the terminal by itself; flushing first keeps these lines ahead of its
        // own.
        out << std::flush;
    }
    const int status = RunMakensis(Utf8Of(scriptPath), o.quiet);
    if (status == -1)
        return fail("makensis was not found: install NSIS (Debian and Ubuntu: sudo apt-get install nsis; "
                    "Windows: nsis.sourceforge.io, with makensis on the PATH), or run scripts/setup.sh");
    // A status of 0 alone isn't enough: the output file must be there too before it is copied.
    if (status != 0 || !fs::is_regular_file(built, ec))
        return fail("makensis could not make the setup (status " + std::to_string(status) + ")");

    // Beside its place first, so a failed copy leaves an earlier setup as it was.
    StagedOutputs output;
    if (!output.Copy(Utf8Of(built), Utf8Of(target), error) || !output.PlaceAll(error)) return fail(error);
    if (!o.quiet) out << "wrote " << Utf8Of(target) << " (" << fs::file_size(target, ec) << " bytes)\n";
    return 0;
}
