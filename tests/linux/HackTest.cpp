// The facetry hack on a private X server: where it draws the show's first
// picture and its banner, the songs of a saver folder as the audio device
// receives them (and those it passes over), and the one line it gives for
// what it cannot play.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/linux/HackRun.h"
#include "tests/support/Tones.h"
#include "tools/showmaker/ShowWriter.h"

namespace {

using hack_test::kScreenHeight;
using hack_test::kScreenWidth;
using scene_e2e::Frame;
using scene_e2e::IsBlack;
using scene_e2e::kEntryColors;
using scene_e2e::Near;
using scene_e2e::Rgb;

hack_test::PrivateServer* g_server = nullptr;

class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override { g_server = new hack_test::PrivateServer; }
    void TearDown() override {
        delete g_server;
        g_server = nullptr;
    }
};

const testing::Environment* const kServer = testing::AddGlobalTestEnvironment(new ServerEnvironment);

// A still cube whose front face shows entry 0 (red), each other face its
// own colour.
ShowContent StillCube(const std::string& banner) {
    ShowContent content;
    content.name = "Still Cube";
    content.banner = banner;
    content.settings.faceCount = 6;
    content.settings.pictureCount = 6;
    content.settings.keepOrder = 1;
    for (int k = 0; k < 6; ++k) content.pictures.emplace_back(scene_e2e::SolidJpeg(64, 48, kEntryColors[k]));
    return content;
}

// The red pixels of a frame within a rectangle, and their mean position.
struct Area {
    int count = 0;
    double x = 0, y = 0;
};

Area RedArea(const Frame& frame, int left, int top, int right, int bottom) {
    Area area;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Near(frame.At(x, y), kEntryColors[0])) {
                ++area.count;
                area.x += x;
                area.y += y;
            }
    if (area.count) {
        area.x /= area.count;
        area.y /= area.count;
    }
    return area;
}

// Near-white pixels (the banner's text) in a rectangle.
int WhitePixels(const Frame& frame, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Near(frame.At(x, y), Rgb{255, 255, 255}, 60)) ++count;
    return count;
}

class HackTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_server && g_server->Running()) << "no private Xvfb";
        scratch = hack_test::ScratchFolder();
    }
    void TearDown() override { std::filesystem::remove_all(scratch); }
    std::string WriteShow(const ShowContent& content, const std::string& name = "show.dat") {
        const std::string path = scratch + "/" + name;
        std::string error;
        EXPECT_TRUE(WriteShowFile(path, content, error)) << error;
        return path;
    }
    std::string scratch;
};

// Where the hack is told to draw, and where on the screen its scene is.
enum class Where { OwnWindow, Root, WindowId, DaemonWindow, PreviewWindow };

struct PlaceCase {
    const char* name;
    Where where;
    bool banner;
    // The window's rectangle on the screen.
    int left, top, width, height;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

const PlaceCase kPlaces[] = {
    {"OwnWindow", Where::OwnWindow, false, 0, 0, 800, 600},
    {"OwnWindowWithBanner", Where::OwnWindow, true, 0, 0, 800, 600},
    {"SmallOwnWindowAtAPlace", Where::OwnWindow, true, 200, 100, 400, 300},
    {"Root", Where::Root, true, 0, 0, 800, 600},
    {"GivenWindow", Where::WindowId, false, 100, 50, 400, 300},
    {"DaemonsWindow", Where::DaemonWindow, true, 100, 50, 480, 360},
    // A window inside a settings window: a preview, drawn without a banner.
    {"PreviewWindow", Where::PreviewWindow, true, 150, 120, 320, 240},
};

class HackPlace : public HackTest, public testing::WithParamInterface<PlaceCase> {};

// The front face is red and centred on the scene, which leaves the banner
// its band at the bottom of the window; the text scrolls in there from the
// right edge, white on black.
TEST_P(HackPlace, DrawsTheFirstPictureAboveItsBanner) {
    const PlaceCase& c = GetParam();
    const std::string show = WriteShow(StillCube(c.banner ? "Welcome to the still cube, with a banner long enough" : ""));
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "%dx%d+%d+%d", c.width, c.height, c.left, c.top);
    hack_test::WindowId given = 0, settings = 0;
    if (c.where == Where::WindowId || c.where == Where::DaemonWindow)
        given = g_server->MakeWindow(c.left, c.top, c.width, c.height);
    if (c.where == Where::PreviewWindow) {
        settings = g_server->MakeWindow(c.left - 50, c.top - 20, c.width + 100, c.height + 100);
        given = g_server->MakeWindow(50, 20, c.width, c.height, settings);
    }
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(given));
    switch (c.where) {
    case Where::OwnWindow:
        args = {"-window", "-geometry", geometry};
        break;
    case Where::Root:
        args = {"-root"};
        break;
    case Where::WindowId:
        args = {"-window-id", id};
        break;
    case Where::DaemonWindow:
    case Where::PreviewWindow:
        args = {"--root"};
        environment["XSCREENSAVER_WINDOW"] = id;
        break;
    }
    args.insert(args.end(), {"-show", show});
    // Two seconds: ten marquee steps bring 40 pixels of text in.
    const hack_test::RunResult run = hack_test::RunHack(*g_server, args, environment, 2.5);
    if (settings) g_server->DestroyWindow(settings);
    else if (given) g_server->DestroyWindow(given);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.exited) << "ended by itself with " << run.status << ": " << run.errors;
    EXPECT_EQ(run.status, 0) << "a stop request ends it cleanly: " << run.errors;
    EXPECT_EQ(run.errors, "");
    const Frame& frame = run.frame;
    ASSERT_FALSE(frame.Empty());

    const int right = c.left + c.width, bottom = c.top + c.height;
    const Area red = RedArea(frame, c.left, c.top, right, bottom);
    ASSERT_GT(red.count, c.width * c.height / 20) << "the front face's picture";
    EXPECT_NEAR(red.x, c.left + c.width / 2.0, 2.0);
    // Nothing red outside the window.
    const Area all = RedArea(frame, 0, 0, kScreenWidth, kScreenHeight);
    EXPECT_EQ(all.count, red.count) << "drawn outside its window";

    // The scene's centre: half the scene's height from the window's top.
    const double band = 2 * (c.top + c.height / 2.0 - red.y);
    if (!c.banner || c.where == Where::PreviewWindow) {
        EXPECT_NEAR(band, 0, 2.0) << "no banner, no band";
        EXPECT_EQ(WhitePixels(frame, c.left, c.top, right, bottom), 0);
        return;
    }
    EXPECT_GE(band, 12) << "a band of one line of text";
    EXPECT_LE(band, 24);
    const int bandTop = bottom - static_cast<int>(band + 0.5);
    EXPECT_GT(WhitePixels(frame, right - 44, bandTop, right, bottom), 20) << "the text entering at the right";
    EXPECT_EQ(WhitePixels(frame, c.left, bandTop, right - 48, bottom), 0) << "and nowhere else yet";
    EXPECT_EQ(WhitePixels(frame, c.left, c.top, right, bandTop - 1), 0) << "nor above the band";
    EXPECT_TRUE(IsBlack(frame.At(c.left + 2, bottom - 2))) << "the band is black";
}

INSTANTIATE_TEST_SUITE_P(Places, HackPlace, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<PlaceCase>& param) { return std::string(param.param.name); });

TEST_F(HackTest, PrintsItsFramesPerSecond) {
    ShowContent content = StillCube("");
    content.settings.spinYStep = 2;
    const std::string show = WriteShow(content);
    const hack_test::RunResult run =
        hack_test::RunHack(*g_server, {"-window", "-geometry", "320x240", "-fps", "-show", show}, {}, 2.6);
    ASSERT_FALSE(run.exited) << run.errors;
    double fps = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str(), "%lf frames/s", &fps), 1) << run.output;
    // One frame a motion tick of 25 ms; a loaded machine may fall behind.
    EXPECT_GT(fps, 10);
    EXPECT_LT(fps, 41.5);
}

// Pixels of one picture entry's colour.
int EntryPixels(const Frame& frame, int entry) {
    int count = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (Near(frame.At(x, y), kEntryColors[entry])) ++count;
    return count;
}

// A gallery whose pages turn in three ticks and rest a second: after two
// rests the pages show pictures that only the refills load.
TEST_F(HackTest, GalleryRefillsAfterEachRest) {
    ShowContent content = StillCube("");
    content.name = "Pages";
    content.settings.faceCount = 0;
    content.settings.pageStep = -60;
    content.settings.pageDelay = 1;
    const std::string show = WriteShow(content);
    const hack_test::RunResult run =
        hack_test::RunHack(*g_server, {"-window", "-geometry", "800x600+0+0", "-show", show}, {}, 2.7);
    ASSERT_FALSE(run.exited) << run.errors;
    int refilled = 0;
    for (int entry = 3; entry < 6; ++entry) refilled += EntryPixels(run.frame, entry);
    EXPECT_GT(refilled, 800 * 600 / 50) << "no page of pictures 3 to 5";
}

// The songs of a folder that showmaker built, as the audio device gets
// them: SDL's disk driver writes what it plays to a file.
enum class Broken { None, Text, NoChannels, Fifo };

struct SongCase {
    const char* name;
    const char* tones;   // one song each, in the order given to showmaker
    bool shuffle;
    Broken broken;       // a file put among them, as song `brokenAt`, that does not play
    int brokenAt;
    const char* heard;   // what must be heard first; "alternating" for two shuffled songs
    bool preview = false;  // played in a preview window
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.name; }

const SongCase kSongs[] = {
    {"SortedOrderAgainAndAgain", "ab", false, Broken::None, 0, "aba"},
    {"ASongThatDoesNotPlayIsPassedOver", "ac", false, Broken::Text, 2, "aca"},
    // Its header says 0 channels, which would make the player divide by zero.
    {"ASongOfNoChannelsIsPassedOver", "ac", false, Broken::NoChannels, 2, "aca"},
    // Opening a FIFO would wait for a writer before the first frame.
    {"AFifoNamedAsTheFirstSongIsPassedOver", "ac", false, Broken::Fifo, 1, "aca"},
    {"TwoShuffledSongsAlternate", "ab", true, Broken::None, 0, "alternating"},
    {"APreviewIsSilent", "ab", false, Broken::None, 0, "", true},
};

class HackSongs : public HackTest, public testing::WithParamInterface<SongCase> {};

// The tones heard one after another in stretches of a tenth of a second,
// repeats and unclear stretches left out.
std::string HeardTones(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 44100 frames a second of two 16-bit channels: the left one.
    constexpr std::uint32_t kRate = 44100;
    std::vector<std::int16_t> left;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
        left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                 static_cast<std::uint8_t>(bytes[at + 1]) << 8));
    std::string heard;
    const std::size_t stretch = kRate / 10;
    for (std::size_t at = 0; at + stretch <= left.size(); at += stretch) {
        const char tone = tones::ToneOf(left.data() + at, stretch, kRate);
        if (tone != '?' && (heard.empty() || heard.back() != tone)) heard += tone;
    }
    return heard;
}

TEST_P(HackSongs, PlaysTheFoldersSongsInTheirOrder) {
    const SongCase& c = GetParam();
    const std::string show = WriteShow(StillCube(""), "input.dat");
    std::vector<std::string> build = {FACETRY_SHOWMAKER, "build", scratch + "/Songs", "-q", "--name", "Songs",
                                      "--mode", "panel", "--spin-x", "0", "--spin-y", "0", "--saver", show};
    // Pictures for showmaker: the cube's own red and green.
    for (int k = 0; k < 2; ++k) {
        const std::string picture = scratch + "/picture" + std::to_string(k) + ".jpg";
        ASSERT_TRUE(hack_test::WriteBytes(picture, scene_e2e::SolidJpeg(64, 48, kEntryColors[k])));
        build.push_back(picture);
    }
    for (const char* tone = c.tones; *tone; ++tone) {
        const std::string song = scratch + "/" + *tone + ".wav";
        ASSERT_TRUE(hack_test::WriteBytes(song, tones::ToneSong(*tone, 0.8)));
        build.insert(build.end(), {"--song", song});
    }
    if (c.shuffle) build.push_back("--shuffle-songs");
    std::string line;
    for (const std::string& arg : build) line += "'" + arg + "' ";
    ASSERT_EQ(std::system((line + ">/dev/null").c_str()), 0) << line;
    const auto songName = [&](int number) { return scratch + "/Songs/juk0000" + std::to_string(number) + ".wav"; };
    const std::string broken = c.broken == Broken::None ? "" : songName(c.brokenAt);
    if (!broken.empty()) {
        // The songs from there on move up to make room for one that does not play.
        for (int number = static_cast<int>(std::strlen(c.tones)); number >= c.brokenAt; --number)
            std::filesystem::rename(songName(number), songName(number + 1));
        std::vector<std::uint8_t> silent = tones::ToneSong('b', 0.8);
        silent.at(22) = 0;  // the header's channel count
        if (c.broken == Broken::Text) std::ofstream(broken) << "not a song";
        if (c.broken == Broken::NoChannels) {
            ASSERT_TRUE(hack_test::WriteBytes(broken, silent));
        }
        if (c.broken == Broken::Fifo) {
            ASSERT_EQ(mkfifo(broken.c_str(), 0644), 0);
        }
    }

    const std::string heardFile = scratch + "/heard.raw";
    std::vector<std::string> args = {"-window", "-geometry", "320x240+0+0"};
    hack_test::WindowId settings = 0;
    if (c.preview) {
        settings = g_server->MakeWindow(0, 0, 400, 300);
        char id[32];
        std::snprintf(id, sizeof id, "%lu", g_server->MakeWindow(0, 0, 320, 240, settings));
        args = {"-window-id", id};
    }
    args.insert(args.end(), {"-folder", scratch + "/Songs"});
    const hack_test::RunResult run =
        hack_test::RunHack(*g_server, args, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", heardFile}}, 3.4);
    if (settings) g_server->DestroyWindow(settings);
    ASSERT_FALSE(run.exited) << "ended with " << run.status << ": " << run.errors;
    // SDL announces its disk driver on standard error; the hack names the
    // song it passes over, once, and says nothing else.
    if (broken.empty()) {
        EXPECT_EQ(run.errors.find("facetry: "), std::string::npos) << run.errors;
    } else {
        const std::size_t said = run.errors.find("facetry: " + broken + ": ");
        EXPECT_NE(said, std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("facetry: ", said + 1), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("passed over\n", said), std::string::npos) << run.errors;
    }
    const std::string heard = HeardTones(heardFile);
    if (c.preview) {
        EXPECT_FALSE(std::filesystem::exists(heardFile)) << "heard " << heard;
    } else if (std::string(c.heard) == "alternating") {
        ASSERT_GE(heard.size(), 3u) << heard;
        for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_NE(heard[i], heard[i - 1]) << heard;
        EXPECT_EQ(heard.find_first_not_of("ab"), std::string::npos) << heard;
    } else {
        EXPECT_EQ(heard.substr(0, std::strlen(c.heard)), c.heard);
    }
    // And the show plays while the songs do: the panel's red front.
    EXPECT_GT(RedArea(run.frame, 0, 0, 320, 240).count, 320 * 240 / 200);
}

INSTANTIATE_TEST_SUITE_P(Songs, HackSongs, testing::ValuesIn(kSongs),
                         [](const testing::TestParamInfo<SongCase>& param) { return std::string(param.param.name); });

// What the hack cannot start with: one line on standard error naming the
// fault, a non-zero exit, and no window at all.
struct FaultCase {
    const char* name;
    // "SHOW" is a good show, "TEXT" a text file, "DIR" an empty folder, "FIFO" a
    // FIFO that nothing writes to, "INPUTONLY" an input-only window of ours
    std::vector<std::string> args;
    const char* display;            // DISPLAY for the run; null: the private server
    const char* line;               // part of the one line
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase kFaults[] = {
    {"NothingToPlay", {"-window"}, nullptr, "nothing to play"},
    {"UnknownOption", {"-window", "-spin", "-show", "SHOW"}, nullptr, "unknown option \"-spin\""},
    {"MissingShow", {"-window", "-show", "DIR/none.dat"}, nullptr, "none.dat: no such show file"},
    {"TextFileAsShow", {"-window", "-show", "TEXT"}, nullptr, "is not a show file"},
    {"FolderWithoutShow", {"-window", "-folder", "DIR"}, nullptr, "holds no show file"},
    {"FifoAsShow", {"-window", "-show", "FIFO"}, nullptr, "is not a regular file"},
    {"NoSuchWindow", {"-window-id", "0x7fffff0", "-show", "SHOW"}, nullptr, "there is no window 0x7fffff0"},
    {"InputOnlyWindow", {"-window-id", "INPUTONLY", "-show", "SHOW"}, nullptr, "cannot be drawn into (an input-only window)"},
    {"NoDisplay", {"-window", "-show", "SHOW"}, ":4093", "cannot open the X display :4093"},
};

class HackFault : public HackTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(HackFault, SaysWhatIsWrongInOneLineAndOpensNoWindow) {
    const FaultCase& c = GetParam();
    const std::string show = WriteShow(StillCube(""));
    std::ofstream(scratch + "/notes.txt") << "these are notes\n";
    std::filesystem::create_directories(scratch + "/empty");
    std::vector<std::string> args;
    hack_test::WindowId inputOnly = 0;
    for (const std::string& arg : c.args) {
        if (arg == "SHOW") args.push_back(show);
        else if (arg == "TEXT") args.push_back(scratch + "/notes.txt");
        else if (arg == "FIFO") {
            // Nothing ever writes to it: opening it to read would wait for ever.
            ASSERT_EQ(mkfifo((scratch + "/show.fifo").c_str(), 0644), 0);
            args.push_back(scratch + "/show.fifo");
        } else if (arg == "INPUTONLY") {
            inputOnly = g_server->MakeWindow(100, 50, 400, 300, 0, true);
            args.push_back(std::to_string(inputOnly));
        }
        else if (arg.rfind("DIR", 0) == 0) args.push_back(scratch + "/empty" + arg.substr(3));
        else args.push_back(arg);
    }
    std::map<std::string, std::string> environment;
    if (c.display) environment["DISPLAY"] = c.display;
    const hack_test::RunResult run = hack_test::RunHack(*g_server, args, environment, 10);
    if (inputOnly) g_server->DestroyWindow(inputOnly);
    ASSERT_TRUE(run.exited) << "still running";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.rfind("facetry: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(c.line), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_FALSE(run.madeWindow) << "a window for a run that cannot show anything";
}

INSTANTIATE_TEST_SUITE_P(Faults, HackFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

}  // namespace
