// The hack's command line as XScreenSaver and its users write it, and the
// saver folders it plays.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "linux/HackOptions.h"
#include "linux/SaverFolder.h"
#include "tools/showmaker/ShowWriter.h"

namespace {

// A command line and the outcome ParseHackOptions must give for it. The rows fill these fields by
// position and may stop after the last one that differs from its default, so a new field belongs
// at the end, or the values would shift.
struct LineCase {
    const char* label;
    std::vector<std::string> args;
    const char* error;  // a part of the one error line; null when the line is good
    DrawTarget target = DrawTarget::Unset;
    std::uint32_t windowId = 0;
    Geometry geometry{};
    bool fps = false;
    bool smooth = true;
};

// GoogleTest finds this through the namespace of its argument and prints the label of a parameter,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

// Faulty rows stop at the error, since the test does not look at the options then. The ids meet
// the 32-bit limit from both sides: 0xffffffff passes, and 0x100000000, one more, is refused.
// 4194311 and 0x400007 are the same number in the two accepted forms. In a geometry the x parts
// width from height, so "0x480" is width 0 and height 480, not a hex number.
const LineCase kLines[] = {
    {"show alone", {"-show", "a.dat"}, nullptr},
    {"root, one dash", {"-root", "-show", "a.dat"}, nullptr, DrawTarget::Root},
    {"root, two dashes as the daemon's settings write it", {"--root", "--show", "a.dat"}, nullptr, DrawTarget::Root},
    {"own window with geometry and fps", {"-window", "-geometry", "640x480+10+20", "-fps", "-show", "a.dat"}, nullptr,
     DrawTarget::OwnWindow, 0, {640, 480, 10, 20, true}, true},
    {"geometry without a position", {"-window", "-geometry", "800x600", "-show", "a.dat"}, nullptr,
     DrawTarget::OwnWindow, 0, {800, 600, 0, 0, false}},
    {"the fixed look", {"-no-smooth", "-show", "a.dat"}, nullptr, DrawTarget::Unset, 0, {}, false, false},
    {"the last of smooth and no-smooth wins", {"--no-smooth", "--smooth", "-show", "a.dat"}, nullptr},
    {"decimal window id", {"-window-id", "4194311", "-folder", "d"}, nullptr, DrawTarget::WindowId, 4194311},
    {"hex window id", {"-window-id", "0x400007", "-show", "a.dat"}, nullptr, DrawTarget::WindowId, 0x400007},
    {"largest window id", {"-window-id", "0xffffffff", "-show", "a.dat"}, nullptr, DrawTarget::WindowId, 0xffffffffu},
    {"nothing to play", {"-window"}, "nothing to play"},
    {"show and folder", {"-show", "a.dat", "-folder", "d"}, "not both"},
    {"two targets", {"-root", "-window", "-show", "a.dat"}, "only one of"},
    {"unknown option", {"-show", "a.dat", "-spin"}, "unknown option \"-spin\""},
    {"a stray word", {"-show", "a.dat", "extra"}, "unknown option \"extra\""},
    {"show without its file", {"-show"}, "-show needs a show file"},
    {"folder without its folder", {"-window", "-folder"}, "-folder needs"},
    {"window id without its id", {"-window-id"}, "needs a window id"},
    {"window id of letters", {"-window-id", "abc", "-show", "a.dat"}, "\"abc\" is not a window id"},
    {"window id 0", {"-window-id", "0", "-show", "a.dat"}, "is not a window id"},
    {"window id past 32 bits", {"-window-id", "0x100000000", "-show", "a.dat"}, "is not a window id"},
    {"hex digits without 0x", {"-window-id", "4f", "-show", "a.dat"}, "is not a window id"},
    {"negative window id", {"-window-id", "-5", "-show", "a.dat"}, "is not a window id"},
    {"geometry without height", {"-geometry", "640", "-show", "a.dat"}, "is not WIDTHxHEIGHT"},
    {"geometry of size 0", {"-geometry", "0x480", "-show", "a.dat"}, "is not WIDTHxHEIGHT"},
    {"geometry one past the largest edge", {"-geometry", "16385x480", "-show", "a.dat"}, "is not WIDTHxHEIGHT"},
    {"geometry with half a position", {"-geometry", "640x480+10", "-show", "a.dat"}, "is not WIDTHxHEIGHT"},
    {"geometry with trailing text", {"-geometry", "640x480+1+2z", "-show", "a.dat"}, "is not WIDTHxHEIGHT"},
};

// Instantiated under the prefix Lines, so its cases run as Lines/HackLine, apart from the plain
// HackLine test for --help; a filter on "HackLine.*" finds just the latter.
class HackLine : public testing::TestWithParam<LineCase> {};

TEST_P(HackLine, ParsesOrNamesTheFault) {
    const LineCase& c = GetParam();
    const ParsedOptions parsed = ParseHackOptions(c.args);
    if (c.error) {
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line";
        return;
    }
    ASSERT_EQ(parsed.error, "");
    const HackOptions& o = parsed.options;
    EXPECT_EQ(o.target, c.target);
    EXPECT_EQ(o.windowId, c.windowId);
    EXPECT_EQ(o.geometry.width, c.geometry.width);
    EXPECT_EQ(o.geometry.height, c.geometry.height);
    EXPECT_EQ(o.geometry.x, c.geometry.x);
    EXPECT_EQ(o.geometry.y, c.geometry.y);
    EXPECT_EQ(o.geometry.hasPosition, c.geometry.hasPosition);
    EXPECT_EQ(o.fps, c.fps);
    EXPECT_EQ(o.smooth, c.smooth);
}

INSTANTIATE_TEST_SUITE_P(Lines, HackLine, testing::ValuesIn(kLines));

// Help is an exception to the rule that a line must name a show or a folder: "-window" alone is
// refused with "nothing to play", while "--help" alone parses without an error.
TEST(HackLine, HelpNeedsNothingToPlay) {
    const ParsedOptions parsed = ParseHackOptions({"--help"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.help);
    EXPECT_NE(HackUsage().find("-folder"), std::string::npos);
}

struct TargetCase {
    const char* label;
    std::vector<std::string> args;
    const char* daemonWindow;  // XSCREENSAVER_WINDOW, null when unset
    DrawTarget target;
    std::uint32_t windowId;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.label; }

// The daemon's variable counts when the line asks for nothing or for -root, and loses to -window
// and -window-id. It may be decimal or hex: 6291459 is 0x600003. Text that is no number, such as
// "none", leaves -root with the root window.
const TargetCase kTargets[] = {
    {"nothing asked, no daemon: a window of its own", {}, nullptr, DrawTarget::OwnWindow, 0},
    {"nothing asked under the daemon: its window", {}, "0x600003", DrawTarget::WindowId, 0x600003},
    {"root without the daemon: the root window", {"-root"}, nullptr, DrawTarget::Root, 0},
    {"root under the daemon: the daemon's window", {"-root"}, "6291459", DrawTarget::WindowId, 6291459},
    {"root with a malformed variable: the root window", {"-root"}, "none", DrawTarget::Root, 0},
    {"an asked window stays its own under the daemon", {"-window"}, "0x600003", DrawTarget::OwnWindow, 0},
    {"an asked id wins over the daemon's", {"-window-id", "0x77"}, "0x600003", DrawTarget::WindowId, 0x77},
};

class HackTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(HackTarget, DrawsWhereAsked) {
    const TargetCase& c = GetParam();
    std::vector<std::string> args = c.args;
    // The rows hold target options alone, and the parser refuses a line with nothing to play, so a
    // show is added first.
    args.insert(args.end(), {"-show", "a.dat"});
    const ParsedOptions parsed = ParseHackOptions(args);
    ASSERT_EQ(parsed.error, "");
    const ResolvedTarget resolved = ResolveDrawTarget(parsed.options, c.daemonWindow);
    EXPECT_EQ(resolved.target, c.target);
    EXPECT_EQ(resolved.windowId, c.windowId);
}

INSTANTIATE_TEST_SUITE_P(Targets, HackTarget, testing::ValuesIn(kTargets));

// A scratch folder of empty files.
class SaverFolderTest : public testing::Test {
protected:
    // The process id and test name keep test programs that run side by side out of each other's
    // folders, and the removal clears what an interrupted run with the same id left. A ShowCheck
    // case is named like NamesWhyAFileIsNoShow/0, whose slash adds a level to the path, so
    // create_directory would not do here.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("facetry-folder-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Each file holds the one byte x, so the folder tests pin down choices made by name and not by
    // content.
    void Touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

TEST_F(SaverFolderTest, PlaysTheShowOfItsSaverWithTheSongsInListOrder) {
    // Trip.scr decides between the two .dat files: its stem picks Trip.dat, and other.dat is no
    // fault. The songs are made out of order and in mixed case, and readme.txt must be left out.
    for (const char* name : {"Trip.scr", "Trip.dat", "other.dat", "juk00002.mp3", "JUK00001.wav", "juk00003.mid",
                             "jukebox.txt", "readme.txt"})
        Touch(name);
    const SaverFolder folder = ReadSaverFolder(dir.string());
    ASSERT_EQ(folder.error, "");
    EXPECT_EQ(folder.showPath, Path("Trip.dat"));
    // "jukebox.txt" is what the Windows search also finds (through its 8.3 alias JUKEBOX.TXT).
    EXPECT_EQ(folder.songs,
              (std::vector<std::string>{Path("JUK00001.wav"), Path("juk00002.mp3"), Path("juk00003.mid"),
                                        Path("jukebox.txt")}));
    // The first song, JUK00001.wav, has no underscore after its letters; juk_0001.wav in the next
    // test has one and turns the shuffle on.
    EXPECT_FALSE(folder.shuffle);
    // As a file chooser names it: one of the folder's files.
    const SaverFolder chosen = ReadSaverFolder(Path("Trip.scr"));
    EXPECT_EQ(chosen.error, "");
    EXPECT_EQ(chosen.showPath, Path("Trip.dat"));
    EXPECT_EQ(chosen.songs, folder.songs);
}

TEST_F(SaverFolderTest, TheFirstSongsNameSetsTheShuffle) {
    for (const char* name : {"Show.dat", "juk_0002.wav", "juk_0001.wav"}) Touch(name);
    const SaverFolder folder = ReadSaverFolder(dir.string());
    ASSERT_EQ(folder.error, "");
    EXPECT_EQ(folder.showPath, Path("Show.dat"));
    EXPECT_EQ(folder.songs, (std::vector<std::string>{Path("juk_0001.wav"), Path("juk_0002.wav")}));
    EXPECT_TRUE(folder.shuffle);
}

TEST_F(SaverFolderTest, NamesWhatIsMissingOrAmbiguous) {
    // The steps build on each other: songs without a show, then two shows with no saver to pick
    // one, then a path that was never made. Touching a .dat file earlier would spoil the first
    // check.
    Touch("juk00001.wav");
    EXPECT_NE(ReadSaverFolder(dir.string()).error.find("holds no show file"), std::string::npos);
    Touch("a.dat");
    Touch("b.dat");
    EXPECT_NE(ReadSaverFolder(dir.string()).error.find("several shows"), std::string::npos);
    EXPECT_NE(ReadSaverFolder(Path("missing")).error.find("no such folder"), std::string::npos);
}

// A show file, or bytes that are none.
struct ShowCase {
    const char* label;
    int faceCount;        // the show's, when bytes is null
    const char* bytes;    // written as they are, instead of a show
    bool folder = false;  // the path is a folder
    bool absent = false;  // nothing at the path
    // A row that stopped before this field would get null here and so expect a good show, which is
    // why the rows write out folder and absent.
    const char* problem;  // part of the line; null for a show
};

void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.label; }

// faceCount matters where a show is really written, so it has no effect in the rows for a folder,
// a missing file or plain bytes. The row with 4 faces needs WriteShowFile to accept that count, as
// the refusal must come from ShowProblem.
const ShowCase kShows[] = {
    {"a cube", 6, nullptr, false, false, nullptr},
    {"a gallery", 0, nullptr, false, false, nullptr},
    {"no such file", 6, nullptr, false, true, "no such show file"},
    {"a folder", 6, nullptr, true, false, "is a folder"},
    {"a text file", 0, "these are notes, not a show\n", false, false, "too short for its settings"},
    {"an empty file", 0, "", false, false, "too short"},
    {"a face count of no shape", 4, nullptr, false, false, "face count 4 names no shape"},
};

// The parameter comes through WithParamInterface because TestWithParam would bring in a second
// testing::Test base beside the one of SaverFolderTest.
class ShowCheck : public SaverFolderTest, public testing::WithParamInterface<ShowCase> {};

TEST_P(ShowCheck, NamesWhyAFileIsNoShow) {
    const ShowCase& c = GetParam();
    const std::string path = Path("show.dat");
    if (c.folder) {
        std::filesystem::create_directories(path);
    } else if (!c.absent && c.bytes) {
        std::ofstream(path, std::ios::binary) << c.bytes;
    } else if (!c.absent) {
        ShowContent content;
        content.name = "Check";
        content.settings.faceCount = static_cast<std::int8_t>(c.faceCount);
        content.settings.pictureCount = 2;
        // Three bytes are no picture and the second entry has none, yet the cube and the gallery
        // must pass, so ShowProblem may not depend on pictures that decode.
        content.pictures = {std::vector<std::uint8_t>{1, 2, 3}, std::nullopt};
        std::string error;
        ASSERT_TRUE(WriteShowFile(path, content, error)) << error;
    }
    const std::string problem = ShowProblem(path);
    if (!c.problem) {
        EXPECT_EQ(problem, "");
        return;
    }
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    // rfind from position 0 matches at the very start or not at all, so 0 means the line opens
    // with the path.
    EXPECT_EQ(problem.rfind(path, 0), 0u) << "the line names the file: " << problem;
}

INSTANTIATE_TEST_SUITE_P(Shows, ShowCheck, testing::ValuesIn(kShows));

}  // namespace
