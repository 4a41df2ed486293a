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
extern char** environ;
#endif

#include "tools/showmaker/SetupPicture.h"
#include "tools/showmaker/ShowInfo.h"
#include "tools/showmaker/ShowTool.h"
#include "tools/showmaker/WindowsText.h"
#include "uninstaller/UninstallLog.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUninstallerFile[] = "uninstaller.exe";
// The welcome page's text is one NSIS string of at most 1024 characters,
// with the show's name and the page's own sentences in it.
constexpr std::size_t kMaxWelcomeDescription = 400;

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

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The names the saver's jukebox plays: "juk?????.*".
bool IsSongFile(const std::string& name) {
    return name.size() > 9 && name[8] == '.' && Lower(name.substr(0, 3)) == "juk";
}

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
    WorkFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = fs::current_path(ec);
        std::random_device device;
        const auto tick = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
        char name[48];
        std::snprintf(name, sizeof name, "showmaker-setup-%08lx%08x", tick & 0xFFFFFFFFul, device());
        path = base / name;
        made = fs::create_directories(path, ec) && !ec;
    }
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
    const char* argv[] = {"makensis", "/INPUTCHARSET", "UTF8", verbosity == "-V1" ? "/V1" : "/V2", quoted.c_str(), nullptr};
    const intptr_t status = _spawnvp(_P_WAIT, "makensis", argv);
    return status == -1 ? -1 : static_cast<int>(status);
#else
    // makensis reads the UTF-8 script through the C library's locale, and
    // the plain C locale breaks it on the first character beyond ASCII.
    std::vector<std::string> environment{"LC_ALL=C.UTF-8"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("LC_ALL=", 0) != 0) environment.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string args[] = {"makensis", "-INPUTCHARSET", "UTF8", verbosity, script};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "makensis", nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
#endif
}

bool CopyInto(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) error = "cannot copy " + Utf8Of(from) + " to " + Utf8Of(to);
    return !ec;
}

// The saver folder's parts, checked: NAME.scr, NAME.dat and the songs.
struct SaverFolderParts {
    fs::path scr, dat;
    std::string saverName;  // as the file system names it
    std::vector<fs::path> songs;
    std::vector<std::string> leftOut;
};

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
    std::sort(parts.songs.begin(), parts.songs.end());
    return true;
}

}  // namespace

std::string NsisQuoted(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '$': out += "$$"; break;
            case '"': out += "$\\\""; break;
            case '\r': out += "$\\r"; break;
            case '\n': out += "$\\n"; break;
            case '\t': out += "$\\t"; break;
            default: out += c;
        }
    }
    return out;
}

bool SetupScript(const SetupShow& show, std::string& script, std::string& problem) {
    if (show.installFiles.size() != show.installSources.size()) {
        problem = "every installed file needs its source";
        return false;
    }
    const std::string saver = NsisQuoted(show.saverName);

    // The install log: the saver in the system folder first, then the files
    // in the install folder, as the uninstaller reads them back. The folders
    // are the setup's own variables; the names are taken as they are.
    const std::string systemFolder = "$SYSDIR\\", installFolder = "$INSTDIR\\";
    std::vector<std::string> entries{systemFolder + show.saverName + ".scr"};
    for (const std::string& file : show.installFiles) entries.push_back(installFolder + file);
    std::string log;
    if (!FormatInstallLog(entries, log, problem)) return false;
    const auto scriptEntry = [&](const std::string& entry) {
        const std::string& folder = entry.rfind(systemFolder, 0) == 0 ? systemFolder : installFolder;
        return folder + NsisQuoted(entry.substr(folder.size()));
    };

    // The uninstall key carries the seven values that the uninstaller deletes.
    SaverEntry saverEntry;
    if (!ParseFirstEntry(entries.front().c_str(), saverEntry)) {
        problem = "the saver's entry names no saver";
        return false;
    }
    const std::string key = "HKLM \"${UNINSTALL_KEY}\" ";
    const std::map<std::string, std::string> values{
        {"DisplayName", "WriteRegStr " + key + "\"DisplayName\" \"${SHOW_NAME}\""},
        {"UninstallString", "WriteRegStr " + key + "\"UninstallString\" \"$\\\"$INSTDIR\\" + kUninstallerFile + "$\\\"\""},
        {"InstallLocation", "WriteRegStr " + key + "\"InstallLocation\" \"$INSTDIR\""},
        {"DisplayIcon", "WriteRegStr " + key + "\"DisplayIcon\" \"$SYSDIR\\${SAVER_NAME}.scr\""},
        {"Publisher", "WriteRegStr " + key + "\"Publisher\" \"${PUBLISHER}\""},
        {"VersionMajor", "WriteRegDWORD " + key + "\"VersionMajor\" ${VERSION_MAJOR}"},
        {"VersionMinor", "WriteRegDWORD " + key + "\"VersionMinor\" ${VERSION_MINOR}"},
    };
    std::string valueLines;
    for (const char* name : kUninstallValues) {
        const auto value = values.find(name);
        if (value == values.end()) {
            problem = std::string("the setup writes no value ") + name + " of the uninstall key";
            return false;
        }
        valueLines += "  " + value->second + "\n";
    }
    if (values.size() != std::size(kUninstallValues)) {
        problem = "the setup writes a value that the uninstaller would leave behind";
        return false;
    }

    std::string description = show.description;
    if (description.size() > kMaxWelcomeDescription) {
        // Cut between two characters of the UTF-8 text, never inside one.
        std::size_t cut = kMaxWelcomeDescription;
        while (cut > 0 && (static_cast<unsigned char>(description[cut]) & 0xC0) == 0x80) --cut;
        description = description.substr(0, cut) + "...";
    }
    std::string welcome = NsisQuoted(DoubledAmpersands(description));
    if (!welcome.empty()) welcome += "$\\r$\\n$\\r$\\n";
    welcome += "Setup installs the screen saver $(^NameDA) on this computer.$\\r$\\n$\\r$\\n$_CLICK";

    const auto define = [](const char* name, const std::string& value) {
        return std::string("!define ") + name + " \"" + value + "\"\n";
    };
    std::string s = "\xEF\xBB\xBF; The setup program of one show, made by showmaker for makensis.\n";
    s += define("SAVER_NAME", saver);
    s += define("SHOW_NAME", NsisQuoted(show.showName));
    s += define("SHOW_NAME_DA", NsisQuoted(DoubledAmpersands(show.showName)));
    s += define("SHOW_TEXT", welcome);
    s += define("PUBLISHER", NsisQuoted(show.publisher));
    s += define("VERSION_MAJOR", std::to_string(show.versionMajor));
    s += define("VERSION_MINOR", std::to_string(show.versionMinor));
    s += define("PRODUCT_VERSION", std::to_string(show.versionMajor) + "." + std::to_string(show.versionMinor) + ".0.0");
    s += define("UNINSTALL_KEY", NsisQuoted(UninstallKeyName(saverEntry)));
    s += define("SAVER_SOURCE", NsisQuoted(show.saverSource));
    s += define("ICON", NsisQuoted(show.iconPath));
    s += define("OUT_FILE", NsisQuoted(show.outFile));
    s += define("SIDE_PICTURE", NsisQuoted(show.sidePicture));

    s += "!macro InstallShowFiles\n";
    for (std::size_t i = 0; i < show.installFiles.size(); ++i)
        s += "  File \"/oname=$INSTDIR\\" + NsisQuoted(show.installFiles[i]) + "\" \"" +
             NsisQuoted(show.installSources[i]) + "\"\n";
    s += "!macroend\n";

    // The uninstaller reads no more than this of an entry.
    s += "!macro CheckLogEntries\n";
    for (const std::string& entry : entries)
        s += "  StrLen $1 \"" + scriptEntry(entry) + "\"\n  ${If} $1 > " + std::to_string(kLogEntrySize - 1) +
             "\n    MessageBox MB_ICONSTOP \"The path " + scriptEntry(entry) + " is too long for the install log. Choose a "
             "shorter folder.\" /SD IDOK\n    SetErrorLevel 2\n    Abort\n  ${EndIf}\n";
    s += "!macroend\n";

    // $0: the open log. FileWrite writes in the system's ANSI code page.
    s += "!macro WriteInstallLog\n";
    for (std::size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
        s += "  FileWrite $0 \"" + scriptEntry(log.substr(at, end - at)) + NsisQuoted("\r\n") + "\"\n";
    s += "!macroend\n";

    s += "!macro WriteUninstallValues\n" + valueLines + "!macroend\n";
    s += "!include \"" + NsisQuoted(show.templatePath) + "\"\n";
    script = std::move(s);
    return true;
}

CLI::App* AddSetupCommand(CLI::App& app, SetupOptions& o) {
    CLI::App* command = app.add_subcommand(
        "setup", "make \"NAME Setup.exe\" from a saver folder that build made: it installs the saver, its show and "
                 "songs, with an uninstaller (needs NSIS's makensis)");
    command->add_option("folder", o.folder, "the saver folder (NAME.scr, NAME.dat and the songs)")->required();
    command->add_option("--out", o.outDir, "the folder for NAME Setup.exe (default: the saver folder's parent)");
    command->add_option("--uninstaller", o.uninstaller,
                        std::string("the uninstaller.exe to pack (default: ") + FACETRY_DEFAULT_UNINSTALLER + ")");
    command->add_option("--publisher", o.publisher, "who gives the saver, as the list of installed programs shows it")
        ->capture_default_str();
    command->add_option("--version", o.version, "the saver's version, MAJOR.MINOR")->capture_default_str();
    command->add_flag("-q,--quiet", o.quiet, "no progress lines");
    return command;
}

int MakeSetup(const SetupOptions& o, std::ostream& out, std::ostream& err) {
    const auto fail = [&](const std::string& error) {
        err << "showmaker: " << error << "\n";
        return 1;
    };
    SaverFolderParts parts;
    std::string error;
    if (!FindSaverParts(o.folder, parts, error)) return fail(error);

    SetupShow show;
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

    std::error_code ec;
    const std::string uninstaller = o.uninstaller.empty() ? FACETRY_DEFAULT_UNINSTALLER : o.uninstaller;
    if (!fs::is_regular_file(PathOf(uninstaller), ec)) return fail("the uninstaller " + uninstaller + " was not found; name it with --uninstaller");
    for (const char* part : {FACETRY_SETUP_TEMPLATE, FACETRY_SAVER_ICON})
        if (!fs::is_regular_file(part, ec)) return fail(std::string("the setup's ") + part + " is missing");

    WorkFolder work;
    if (!work.Made()) return fail("cannot make a scratch folder for the setup");
    const ShowReport report = InspectShow(Utf8Of(parts.dat), Utf8Of(work / "check.bmp"));
    if (!report.problems.empty()) {
        for (const std::string& problem : report.problems) err << "showmaker: " << Utf8Of(parts.dat) << ": " << problem << "\n";
        return fail("the show is not sound; make it again with showmaker build");
    }
    show.showName = Windows1252ToUtf8(report.name);
    show.description = Windows1252ToUtf8(report.description);

    // Everything makensis reads is copied under plain names: no path of the
    // user's reaches the script, so no character in one can upset it.
    const auto pack = [&](const fs::path& from, const std::string& as) {
        const fs::path to = work / as;
        return CopyInto(from, to, error) ? ScriptText(Utf8Of(to)) : std::string();
    };
    show.saverSource = pack(parts.scr, "saver.scr");
    show.templatePath = pack(FACETRY_SETUP_TEMPLATE, "template.nsi");
    show.iconPath = pack(FACETRY_SAVER_ICON, "saver.ico");
    // The welcome and finish pages show the show's own first picture.
    if (!WriteSidePicture(Utf8Of(parts.dat), Utf8Of(work / "side.bmp"), error)) return fail(error);
    show.sidePicture = ScriptText(Utf8Of(work / "side.bmp"));
    show.installFiles.push_back(ScriptText(parts.saverName + ".dat"));
    show.installSources.push_back(pack(parts.dat, "show.dat"));
    for (std::size_t i = 0; i < parts.songs.size(); ++i) {
        show.installFiles.push_back(ScriptText(Utf8Of(parts.songs[i].filename())));
        show.installSources.push_back(pack(parts.songs[i], "song" + std::to_string(i + 1)));
    }
    show.installFiles.push_back(kUninstallerFile);
    show.installSources.push_back(pack(PathOf(uninstaller), kUninstallerFile));
    if (!error.empty()) return fail(error);
    const fs::path built = work / "package.exe";
    show.outFile = ScriptText(Utf8Of(built));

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
        out << std::flush;
    }
    const int status = RunMakensis(Utf8Of(scriptPath), o.quiet);
    if (status == -1)
        return fail("makensis was not found: install NSIS (Debian and Ubuntu: sudo apt-get install nsis; "
                    "Windows: nsis.sourceforge.io, with makensis on the PATH), or run scripts/setup.sh");
    if (status != 0 || !fs::is_regular_file(built, ec))
        return fail("makensis could not make the setup (status " + std::to_string(status) + ")");

    // Through a temporary name, so a failed copy leaves no half setup.
    const fs::path part = PathOf(Utf8Of(target) + ".part");
    fs::copy_file(built, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::remove(target, ec);
    if (!ec) fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part, ec);
        return fail("cannot write " + Utf8Of(target));
    }
    if (!o.quiet) out << "wrote " << Utf8Of(target) << " (" << fs::file_size(target, ec) << " bytes)\n";
    return 0;
}
