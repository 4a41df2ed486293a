// The setup script that showmaker writes for makensis, read the way the
// installed setup carries it out: its install log reads back through the
// uninstaller's own reader and names the uninstall key that the script
// writes, with the uninstaller's seven values. And `setup` as a user meets
// it when something is missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/unit/MemoryLog.h"
#include "tests/unit/ShowmakerFixtures.h"
#include "tools/showmaker/SetupMaker.h"
#include "tools/showmaker/ShowTool.h"
#include "uninstaller/UninstallLog.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSystemFolder[] = "C:\\WINDOWS\\system32";

// An NSIS string as the setup sees it at run time: escapes resolved and
// the two folders it uses put in. False on anything else that starts with "$".
bool Evaluate(const std::string& text, const std::string& installFolder, std::string& value) {
    value.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$') {
            value += text[i];
            continue;
        }
        const std::string rest = text.substr(i + 1);
        const struct {
            const char* written;
            std::string meant;
        } escapes[] = {{"$", "$"}, {"\\\"", "\""}, {"\\r", "\r"}, {"\\n", "\n"}, {"\\t", "\t"},
                       {"SYSDIR", kSystemFolder}, {"INSTDIR", installFolder}};
        bool known = false;
        for (const auto& e : escapes) {
            if (rest.rfind(e.written, 0) == 0) {
                value += e.meant;
                i += std::string(e.written).size();
                known = true;
                break;
            }
        }
        if (!known) return false;
    }
    return true;
}

// The lines of one macro of the script.
std::vector<std::string> MacroLines(const std::string& script, const std::string& macro) {
    std::istringstream in(script);
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "!macro " + macro) inside = true;
        else if (line == "!macroend") inside = false;
        else if (inside) lines.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return lines;
}

// The quoted argument number n (from 0) of a script line.
std::string Quoted(const std::string& line, int n) {
    std::size_t at = 0;
    for (int k = 0;; ++k) {
        const std::size_t open = line.find('"', at);
        std::size_t close = open + 1;
        while (close < line.size() && !(line[close] == '"' && line[close - 1] != '\\')) ++close;
        if (open == std::string::npos || close >= line.size()) return "(none)";
        if (k == n) return line.substr(open + 1, close - open - 1);
        at = close + 1;
    }
}

std::string Define(const std::string& script, const std::string& name) {
    const std::string start = "!define " + name + " ";
    const std::size_t at = script.find(start);
    if (at == std::string::npos) return "(none)";
    return Quoted(script.substr(at, script.find('\n', at) - at), 0);
}

struct ShowCase {
    const char* what;
    std::string saverName;
    std::vector<std::string> songs;
};

class SetupScriptTest : public testing::TestWithParam<ShowCase> {};

TEST_P(SetupScriptTest, WritesTheLogAndTheKeyThatTheUninstallerReads) {
    const ShowCase& c = GetParam();
    SetupShow show;
    show.saverName = c.saverName;
    show.showName = c.saverName;
    show.installFiles.push_back(c.saverName + ".dat");
    for (const std::string& song : c.songs) show.installFiles.push_back(song);
    show.installFiles.push_back("uninstaller.exe");
    show.installSources.assign(show.installFiles.size(), "/tmp/x");
    std::string script, problem;
    ASSERT_TRUE(SetupScript(show, script, problem)) << problem;

    const std::string folder = "C:\\Program Files\\" + c.saverName;
    std::string log;
    for (const std::string& line : MacroLines(script, "WriteInstallLog")) {
        ASSERT_EQ(line.rfind("FileWrite $0 \"", 0), 0u) << line;
        std::string text;
        ASSERT_TRUE(Evaluate(Quoted(line, 0), folder, text)) << line;
        log += text;
    }
    std::vector<std::string> expected{std::string(kSystemFolder) + "\\" + c.saverName + ".scr"};
    for (const std::string& file : show.installFiles) expected.push_back(folder + "\\" + file);
    MemoryLog file(log);
    std::vector<std::string> read;
    char entry[kLogEntrySize];
    while (ReadLogEntry(file, entry, sizeof entry) != 0) read.emplace_back(entry);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(log.find("\n\n"), std::string::npos);

    SaverEntry saver;
    ASSERT_TRUE(ParseFirstEntry(read.front().c_str(), saver));
    EXPECT_EQ(saver.saverName, c.saverName);
    std::string key;
    ASSERT_TRUE(Evaluate(Define(script, "UNINSTALL_KEY"), folder, key));
    EXPECT_EQ(key, UninstallKeyName(saver)) << "the key that the uninstaller opens";

    std::vector<std::string> values;
    for (const std::string& line : MacroLines(script, "WriteUninstallValues")) {
        EXPECT_EQ(Quoted(line, 0), "${UNINSTALL_KEY}") << line;
        values.push_back(Quoted(line, 1));
    }
    EXPECT_EQ(values, std::vector<std::string>(std::begin(kUninstallValues), std::end(kUninstallValues)));
    std::string installLocation;
    ASSERT_TRUE(Evaluate(Quoted(MacroLines(script, "WriteUninstallValues").at(2), 2), folder, installLocation));
    EXPECT_EQ(installLocation, folder) << "the installed saver finds its show there";
}

INSTANTIATE_TEST_SUITE_P(
    Shows, SetupScriptTest,
    testing::Values(ShowCase{"plain", "Ocean", {"juk00001.wav", "juk00002.mp3"}},
                    ShowCase{"blank_and_accent", "Caf\xC3\xA9 Saver", {"juk_0001.wav"}},
                    ShowCase{"dollars_and_quotes", "Deep 100% $HOME 'x'", {}}),
    [](const testing::TestParamInfo<ShowCase>& p) { return std::string(p.param.what); });

TEST(SetupScript, RefusesAFileThatWouldSplitTheLog) {
    SetupShow show;
    show.saverName = "Ocean";
    show.installFiles = {"Ocean.dat", "juk\n0001.wav"};
    show.installSources = {"/tmp/a", "/tmp/b"};
    std::string script, problem;
    EXPECT_FALSE(SetupScript(show, script, problem));
    EXPECT_NE(problem.find("control character"), std::string::npos) << problem;
}

bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

TEST(SetupScript, ShortensALongDescriptionBetweenCharacters) {
    SetupShow show;
    show.saverName = show.showName = "Ocean";
    show.installFiles = {"Ocean.dat"};
    show.installSources = {"/tmp/a"};
    show.description = "x";
    for (int i = 0; i < 300; ++i) show.description += "\xC3\xA9";  // "é", two bytes each, from an odd offset
    std::string script, problem;
    ASSERT_TRUE(SetupScript(show, script, problem)) << problem;
    const std::string welcome = Define(script, "SHOW_TEXT");
    EXPECT_TRUE(IsUtf8(welcome));
    EXPECT_LT(welcome.size(), 600u) << "the page's text fits one NSIS string";
    EXPECT_NE(welcome.find("\xC3\xA9...$\\r$\\n"), std::string::npos) << welcome.substr(0, 40);
}

struct EscapeCase {
    std::string text, quoted;
};

class NsisQuotedTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(NsisQuotedTest, TakesTheTextAsItIs) {
    EXPECT_EQ(NsisQuoted(GetParam().text), GetParam().quoted);
    std::string back;
    ASSERT_TRUE(Evaluate(GetParam().quoted, "", back));
    EXPECT_EQ(back, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, NsisQuotedTest,
                         testing::Values(EscapeCase{"Sea & Sky", "Sea & Sky"}, EscapeCase{"$INSTDIR", "$$INSTDIR"},
                                         EscapeCase{"${X} $(Y)", "$${X} $$(Y)"},
                                         EscapeCase{"say \"hi\"", "say $\\\"hi$\\\""},
                                         EscapeCase{"two\r\nlines\tand", "two$\\r$\\nlines$\\tand"}));

// A saver folder as `build` leaves it, with a stand-in module and uninstaller.
class SetupCommand : public testing::Test {
protected:
    void SetUp() override {
        folder = scratch.Path() / "Sea Show";
        fs::create_directories(folder);
        const std::string picture = scratch / "p.jpg";
        fixtures::WriteBytes(picture, fixtures::Jpeg(fixtures::Quadrants(32, 32, fixtures::kRed, fixtures::kRed,
                                                                         fixtures::kBlue, fixtures::kBlue)));
        std::ostringstream out, err;
        ASSERT_EQ(RunShowmaker({"create", (folder / "Sea Show.dat").string(), "--name", "Sea Show", "--mode", "panel",
                                picture, picture},
                               out, err),
                  0)
            << err.str();
        fixtures::WriteBytes((folder / "Sea Show.scr").string(), {'M', 'Z'});
        fixtures::WriteBytes(scratch / "uninstaller.exe", {'M', 'Z'});
    }
    int Setup(const std::vector<std::string>& more, std::string& err) {
        std::vector<std::string> args{"setup", folder.string(), "--uninstaller", scratch / "uninstaller.exe"};
        args.insert(args.end(), more.begin(), more.end());
        std::ostringstream out, errors;
        const int status = RunShowmaker(args, out, errors);
        err = errors.str();
        return status;
    }
    fixtures::Scratch scratch;
    fs::path folder;
};

TEST_F(SetupCommand, SaysHowToGetMakensisWhenItIsMissing) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", scratch.Path().c_str(), 1);
    std::string err;
    const int status = Setup({}, err);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("makensis was not found: install NSIS"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(scratch / "Sea Show Setup.exe"));
}

TEST_F(SetupCommand, RefusesWhatIsNoSaverFolder) {
    std::string err;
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

TEST_F(SetupCommand, RefusesAVersionThatIsNotTwoNumbers) {
    for (const char* version : {"1", "1.x", "1.2.3", "70000.0", ""}) {
        std::string err;
        EXPECT_EQ(Setup({"--version", version}, err), 1) << version;
        EXPECT_NE(err.find("is not MAJOR.MINOR"), std::string::npos) << version << ": " << err;
    }
}

}  // namespace
