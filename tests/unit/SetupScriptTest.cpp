// The setup script and texts that showmaker writes for makensis, and
// `setup` as a user meets it: hostile texts that makensis compiles, a
// description that the welcome page holds, and what is missing or wrong.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/unit/ShowmakerFixtures.h"
#include "tools/showmaker/SetupMaker.h"
#include "tools/showmaker/ShowTool.h"
#include "uninstaller/UninstallLog.h"

namespace {

namespace fs = std::filesystem;

// The lines of one macro of the script.
std::vector<std::string> MacroLines(const std::string& script, const std::string& macro) {
    std::istringstream in(script);
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // The whole line has to match, so asking for InstallShowFiles does not also collect a
        // macro that takes parameters or has a longer name. The opening and closing lines only
        // switch the flag and are not collected. A macro that is not in the script gives an empty
        // list.
        if (line == "!macro " + macro) inside = true;
        else if (line == "!macroend") inside = false;
        else if (inside) lines.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return lines;
}

// installFiles and installSources run in parallel: entry i of one belongs to entry i of the other,
// so both must grow together. A file's number is its index plus one. With two songs, the show file
// is 1, the songs are 2 and 3, and the uninstaller, appended last, is 4.
SetupShow Show(const std::string& name, const std::vector<std::string>& songs) {
    SetupShow show;
    show.saverName = show.showName = name;
    show.installFiles.push_back(name + ".dat");
    show.installSources.push_back("show.dat");
    for (std::size_t i = 0; i < songs.size(); ++i) {
        show.installFiles.push_back(songs[i]);
        // The packed name comes from the song's position, not from its title, so a title with odd
        // characters stays out of the source name.
        show.installSources.push_back("song" + std::to_string(i + 1));
    }
    show.installFiles.push_back("uninstaller.exe");
    show.installSources.push_back("uninstaller.exe");
    return show;
}

// Every file is copied under the name that the texts give its number, the
// uninstaller first, from its packed file; the numbers are the order of the
// install log, which must read back through the uninstaller's reader.
TEST(SetupScript, CopiesEveryFileUnderItsNumberTheUninstallerFirst) {
    const SetupShow show = Show("Ocean", {"juk00001.wav", "juk00002.mp3"});
    std::string script, problem;
    ASSERT_TRUE(SetupScript(show, script, problem)) << problem;
    EXPECT_EQ(MacroLines(script, "InstallShowFiles"),
              (std::vector<std::string>{"!insertmacro InstallShowFile 4 \"uninstaller.exe\"",
                                        "!insertmacro InstallShowFile 1 \"show.dat\"",
                                        "!insertmacro InstallShowFile 2 \"song1\"",
                                        "!insertmacro InstallShowFile 3 \"song2\""}));
    // One show file, two songs and the uninstaller.
    EXPECT_NE(script.find("!define FILE_COUNT \"4\""), std::string::npos);
}

TEST(SetupScript, RefusesAFileThatWouldSplitTheLog) {
    SetupShow show = Show("Ocean", {"juk\n0001.wav"});
    std::string script, problem;
    EXPECT_FALSE(SetupScript(show, script, problem));
    EXPECT_NE(problem.find("control character"), std::string::npos) << problem;
}

// Texts that makensis would read as its own syntax, or that stopped it.
const char* const kHostileTexts[] = {
    "Show ${NSISDIR}", "Made ${__DATE__}; ${If} ok", "$\\n $\\r $\\t", "$$ and $INSTDIR", "$(^Name)",
    "!include x", "a ; b # c", "100% %TEMP%", "say \"hi\" 'there'", "Back`quote", "Caf\xC3\xA9 \xE2\x80\x99s",
};

// None of the show's texts reaches the script but through the version
// information, which makensis then stores as it is.
TEST(SetupScript, KeepsTheShowsTextsOutOfTheScript) {
    for (const char* text : kHostileTexts) {
        SetupShow show = Show(text, {});
        // The prefixes tell the fields apart, yet each still contains the whole text, so the one
        // search below covers them. It covers the installed file name too, which Show builds as
        // text + ".dat".
        show.description = std::string("About ") + text;
        show.publisher = std::string("By ") + text;
        show.url = "https://example.org/";
        std::string script, problem;
        ASSERT_TRUE(SetupScript(show, script, problem)) << text << ": " << problem;
        std::istringstream in(script);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("VIAddVersionKey ", 0) == 0) {
                // The text itself may stand on these lines, but not as a reference that makensis
                // would expand: "${N" begins ${NSISDIR} and "${_" begins ${__DATE__} in the
                // hostile texts.
                EXPECT_EQ(line.find("${N"), std::string::npos) << line;
                EXPECT_EQ(line.find("${_"), std::string::npos) << line;
                continue;
            }
            EXPECT_EQ(line.find(text), std::string::npos) << line;
        }
    }
}

// The texts file in UTF-16 with its byte-order mark; every value quoted.
TEST(SetupTexts, WritesEveryValueQuotedInUtf16) {
    // One character of each kind that matters here: é takes two bytes in UTF-8 and one UTF-16
    // unit, the ampersand has a meaning in Windows control texts, and the last character lies
    // beyond U+FFFF and takes two units.
    SetupShow show = Show("Caf\xC3\xA9 & \xF0\x9F\x8C\x8A", {});
    show.description = "One\r\ntwo";
    const std::string texts = SetupTexts(show);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.substr(0, 2), "\xFF\xFE");
    std::string ascii;
    for (std::size_t i = 2; i + 1 < texts.size(); i += 2)
        ascii += texts[i + 1] == 0 && static_cast<unsigned char>(texts[i]) < 0x80 ? texts[i] : '?';
    EXPECT_NE(ascii.find("name=\"Caf? & ??\"\r\n"), std::string::npos) << ascii;
    // This form doubles the ampersand, because a Windows control reads a single one as the mark of
    // an access key. The file name below keeps its single one.
    EXPECT_NE(ascii.find("nameDA=\"Caf? && ??\"\r\n"), std::string::npos) << ascii;
    EXPECT_NE(ascii.find("lines=\"2\"\r\nline1=\"One\"\r\nline2=\"two\"\r\n"), std::string::npos) << ascii;
    EXPECT_NE(ascii.find("[files]\r\n1=\"Caf? & ??.dat\"\r\n2=\"uninstaller.exe\"\r\n"), std::string::npos) << ascii;
    // U+00E9 as one unit, U+1F30A as a surrogate pair.
    EXPECT_NE(texts.find(std::string("\xE9\x00 \x00&\x00 \x00\x3C\xD8\x0A\xDF", 12)), std::string::npos);
}

// The show's name is an input because it takes up room on the same page: a name of 100 characters
// leaves five lines where "Ocean" leaves seven.
struct WelcomeCase {
    const char* what;
    std::string description, showName;
    std::vector<std::string> lines;
    bool shortened;
};

class WelcomeLinesTest : public testing::TestWithParam<WelcomeCase> {};

TEST_P(WelcomeLinesTest, KeepsThePagesOwnLinesInView) {
    bool shortened = false;
    EXPECT_EQ(WelcomeLines(GetParam().description, GetParam().showName, shortened), GetParam().lines);
    EXPECT_EQ(shortened, GetParam().shortened);
}

// Numbered lines let a failure show which ones were kept. The text ends in a line break.
std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\n";
    return text;
}
// For "é" the count is of characters, while the bytes are twice as many: 300 characters at 48 a
// line need 7 lines, but 600 bytes would need 13 and be cut.
std::string Repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}
// Gives 5 * count - 1 characters. 67 words are 334, which fits the 335 left once the ellipsis has
// its place in 7 * 48 = 336; 68 words would be 339.
std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string("word");
    return text;
}

// The case of breaks and controls fixes several rules at once: CR LF is one break, a lone CR is a
// break too, an empty line inside the text stays, a tab or form feed becomes a space, and breaks
// at the end add no lines.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, WelcomeLinesTest,
    testing::Values(
        WelcomeCase{"short", "Photos of nature.", "Ocean", {"Photos of nature."}, false},
        WelcomeCase{"line_breaks_and_controls", "One\r\n\r\ntwo\tthree\fx\rfour\n\n", "Ocean",
                    {"One", "", "two three x", "four"}, false},
        WelcomeCase{"empty", "", "Ocean", {}, false},
        // Seven lines of room beside a short name: the seventh ends in an ellipsis.
        WelcomeCase{"thirty_lines", Lines(30), "Ocean",
                    {"Line 1", "Line 2", "Line 3", "Line 4", "Line 5", "Line 6", "Line 7\xE2\x80\xA6"}, true},
        // 7 lines of 48 less one: the last whole word that fits, then the ellipsis.
        WelcomeCase{"one_long_paragraph", Words(200), "Ocean", {Words(67) + "\xE2\x80\xA6"}, true},
        // A long name takes room of its own.
        WelcomeCase{"long_name", Lines(8), std::string(100, 'N'),
                    {"Line 1", "Line 2", "Line 3", "Line 4", "Line 5\xE2\x80\xA6"}, true},
        // Characters, not bytes: 300 "é" are 7 lines.
        WelcomeCase{"accents", Repeated("\xC3\xA9", 300), "Ocean", {Repeated("\xC3\xA9", 300)}, false}),
    [](const testing::TestParamInfo<WelcomeCase>& p) { return std::string(p.param.what); });

// A saver folder as `build` leaves it, with a stand-in module and uninstaller.
class SetupCommand : public testing::Test {
protected:
    void SetUp() override { MakeFolder("Sea Show", "Photos."); }
    // Points folder at the new saver folder, which Setup then uses; an earlier folder stays on
    // disk unless the test removes it. The folder, the show file and the saver share one name,
    // which the tests of missing files rely on.
    void MakeFolder(const std::string& name, const std::string& description) {
        folder = scratch.Path() / name;
        fs::create_directories(folder);
        const std::string picture = scratch / "p.jpg";
        fixtures::WriteBytes(picture, fixtures::Jpeg(fixtures::Quadrants(32, 32, fixtures::kRed, fixtures::kRed,
                                                                         fixtures::kBlue, fixtures::kBlue)));
        std::ostringstream out, err;
        // A fatal failure here returns from MakeFolder alone. Called from SetUp it also keeps the
        // test body from running; called from a test body, the test goes on.
        ASSERT_EQ(RunShowmaker({"create", (folder / (name + ".dat")).string(), "--name", name, "--description",
                                description, "--mode", "panel", picture, picture},
                               out, err),
                  0)
            << err.str();
        fixtures::WriteBytes((folder / (name + ".scr")).string(), {'M', 'Z'});
        fixtures::WriteBytes(scratch / "uninstaller.exe", {'M', 'Z'});
    }
    // Runs the command within the test process and returns its exit status. err is replaced on
    // each call, so it holds the messages of the latest run alone; the normal output is dropped.
    // Without --out, the tests look for the setup beside the saver folder, in scratch.
    int Setup(const std::vector<std::string>& more, std::string& err) {
        std::vector<std::string> args{"setup", folder.string(), "--uninstaller", scratch / "uninstaller.exe"};
        args.insert(args.end(), more.begin(), more.end());
        std::ostringstream out, errors;
        const int status = RunShowmaker(args, out, errors, ToolFiles{{}, {}, FACETRY_SETUP_TEMPLATE, FACETRY_SAVER_ICON});
        err = errors.str();
        return status;
    }
    fixtures::Scratch scratch;
    fs::path folder;
};

TEST_F(SetupCommand, SaysHowToGetMakensisWhenItIsMissing) {
    // Copied into a string first, since the pointer from getenv may no longer hold after setenv.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", scratch.Path().c_str(), 1);
    std::string err;
    const int status = Setup({}, err);
    // Restored before the checks, because later tests in the same process need PATH to find
    // makensis.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("makensis was not found: install NSIS"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(scratch / "Sea Show Setup.exe"));
}

TEST_F(SetupCommand, RefusesWhatIsNoSaverFolder) {
    std::string err;
    // Each step takes away one thing more, so the order matters. In the second run both the saver
    // and the show file are gone, and the missing saver is what gets reported.
    fs::remove(folder / "Sea Show.dat");
    EXPECT_EQ(Setup({}, err), 1);
    EXPECT_NE(err.find("holds no show file Sea Show.dat"), std::string::npos) << err;
    fs::remove(folder / "Sea Show.scr");
    EXPECT_EQ(Setup({}, err), 1);
    EXPECT_NE(err.find("holds no saver (NAME.scr)"), std::string::npos) << err;
    fs::remove_all(folder);
    EXPECT_EQ(Setup({}, err), 1);
    EXPECT_NE(err.find("no such saver folder"), std::string::npos) << err;
}

// makensis itself takes every text that a Windows file name, a description
// or a publisher may hold.
TEST_F(SetupCommand, MakesASetupOfTextsThatLookLikeScript) {
    for (const char* text : kHostileTexts) {
        // A text that cannot name a saver still reaches makensis through the description and the
        // publisher, with a plain name for the files.
        const std::string name = SaverNameProblem(text).empty() ? text : "Sea Show";
        // Adds a define, a form feed, the NSIS escape for a line break and a real tab to each
        // description.
        MakeFolder(name, std::string("Made ${__DATE__}\f$\\n\t") + text);
        std::string err;
        EXPECT_EQ(Setup({"--publisher", text, "--version", "2.5"}, err), 0) << text << ": " << err;
        EXPECT_TRUE(fs::is_regular_file(scratch / (name + " Setup.exe"))) << text;
        fs::remove_all(folder);
    }
}

// A setup that the disk cannot take leaves the earlier one as it was, and
// says why in one line.
TEST_F(SetupCommand, OnAFullDiskLeavesTheEarlierSetupAsItWas) {
    fixtures::SmallDisk disk;
    ASSERT_FALSE(disk.Path().empty()) << "FACETRY_SMALL_DISK names no disk: run the test through ctest, which mounts it";
    const fs::path out = disk.Path() / "setups";
    // The disk may still hold the folder of an earlier run, and create_directory would then leave
    // its files to be counted below.
    fs::remove_all(out);
    fs::create_directory(out);
    const std::string setup = (out / "Sea Show Setup.exe").string();
    std::string err;
    ASSERT_EQ(Setup({"--out", out.string(), "--version", "1.0", "-q"}, err), 0) << err;
    const std::vector<std::uint8_t> earlier = fixtures::ReadBytes(setup);

    std::string problem;
    ASSERT_TRUE(disk.LeaveRoom(0, problem)) << problem;
    EXPECT_EQ(Setup({"--out", out.string(), "--version", "2.0", "-q"}, err), 1);
    // Compared as a whole, so any further line, such as output of makensis, fails the test.
    EXPECT_EQ(err, "showmaker: not enough room on the disk for " + setup + "\n");
    EXPECT_EQ(fixtures::ReadBytes(setup), earlier);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Sea Show Setup.exe"}) << "no temporary file beside it";

    // With room again the same command succeeds, which ties the failure above to the full disk and
    // shows that the earlier setup can be replaced.
    disk.RemoveBallast();
    EXPECT_EQ(Setup({"--out", out.string(), "--version", "2.0", "-q"}, err), 0) << err;
    EXPECT_NE(fixtures::ReadBytes(setup), earlier) << "the setup of version 2.0";
    fs::remove_all(out);
}

TEST_F(SetupCommand, RefusesANameTooLongForTheDefaultFolder) {
    fs::remove_all(folder);
    // The two lengths stand on either side of the limit. In a path like C:\Program Files
    // (x86)\NAME\NAME.dat the name counts twice: 23 + 115 + 1 + 115 + 4 = 258 characters, and 260
    // with one letter more, while the classic Windows limit is 259 and a terminator.
    const std::string longest(115, 'n'), tooLong(116, 'n');
    std::string err;
    MakeFolder(longest, "");
    EXPECT_EQ(Setup({}, err), 0) << err;
    fs::remove_all(folder);
    MakeFolder(tooLong, "");
    EXPECT_EQ(Setup({}, err), 1);
    EXPECT_NE(err.find("the name is too long for the setup's folder C:\\Program Files (x86)\\NAME"), std::string::npos)
        << err;
}

TEST_F(SetupCommand, TakesOnlyAWebAddressForTheProgramsList) {
    std::string err;
    // Another scheme, a bare path, a space inside the address, and no scheme at all.
    for (const char* url : {"file:///C:/Windows/notepad.exe", "C:\\x.exe", "https://a b", "www.example.org"}) {
        EXPECT_EQ(Setup({"--url", url}, err), 1) << url;
        EXPECT_NE(err.find("--url"), std::string::npos) << err;
    }
    // Query characters and a percent escape must pass, though & and % mean something elsewhere.
    EXPECT_EQ(Setup({"--url", "https://example.org/shows?id=1&x=%20"}, err), 0) << err;
}

TEST_F(SetupCommand, RefusesAVersionThatIsNotTwoNumbers) {
    // Among these, 70000 has the right form but exceeds 65535, the most that a 16-bit field of the
    // Windows version information holds.
    for (const char* version : {"1", "1.x", "1.2.3", "70000.0", ""}) {
        std::string err;
        EXPECT_EQ(Setup({"--version", version}, err), 1) << version;
        EXPECT_NE(err.find("is not MAJOR.MINOR"), std::string::npos) << version << ": " << err;
    }
}

}  // namespace
