// The showmaker commands as a user types them: every option lands in its
// field (read back with the saver's own readers), bad values and bad
// pictures are refused without leaving a file, `info` reads back what
// `create` wrote and names each problem of a broken show, and `build`
// assembles a saver folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "saver/jukebox/SongSearch.h"
#include "saver/show/ShowFile.h"
#include "tests/support/Tones.h"
#include "tests/unit/ShowmakerFixtures.h"
#include "tools/showmaker/ShowInfo.h"
#include "tools/showmaker/ShowTool.h"
#include "tools/showmaker/ShowWriter.h"
#include "tools/showmaker/StagedOutputs.h"

namespace {

namespace fs = std::filesystem;
using fixtures::kBlue;
using fixtures::kGreen;
using fixtures::kRed;
using fixtures::kWhite;

// What one run leaves behind: its exit status and the text of each stream, kept apart so that a
// test can demand silence on one of them.
struct Result {
    int status = 0;
    std::string out, err;
};

// Runs the command inside the test process with string streams for its output. `args` starts with
// the command word, without a program name. `saver` stands in for the module that `build` copies;
// `create` and `info` are run here without one.
Result Showmaker(const std::vector<std::string>& args, const std::string& saver = {}) {
    std::ostringstream out, err;
    Result run;
    run.status = RunShowmaker(args, out, err, ToolFiles{saver, {}, {}, {}});
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Takes `a` by value and appends to that copy, so the caller's list stays usable. The order
// counts: options go in front and the pictures, which are positional, behind them.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Counts line feeds, so a message without a final line feed would count as no line. The tests for
// one-line refusals therefore also demand that the line is ended.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Counts occurrences that do not overlap, since the search goes on behind the last hit. `part`
// must not be empty: an empty one is found at the same place again and the loop would not end.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Three small pictures of distinct colours and sizes in a scratch folder;
// their texture edges are 32, 64 and 128.
constexpr int kWidths[] = {48, 100, 300};
constexpr int kHeights[] = {32, 32, 40};
// Each edge is the largest power of two not above the mean of the two sides: 48x32 has mean 40 and
// gives 32, 100x32 has 66 and gives 64, 300x40 has 170 and gives 128. A change to the sizes above
// needs new values here.
constexpr int kTextureEdges[] = {32, 64, 128};

// Base of most tests here: a scratch folder with three JPEG files whose sizes differ, so a test
// can tell from a width or height which picture ended up in an entry.
class ShowmakerTest : public testing::Test {
protected:
    void SetUp() override {
        const fixtures::Rgb colours[] = {kRed, kGreen, kBlue};
        for (int i = 0; i < 3; ++i) {
            pictures.push_back(scratch / ("p" + std::to_string(i) + ".jpg"));
            fixtures::WriteBytes(pictures.back(), fixtures::Jpeg(fixtures::Quadrants(
                                                      kWidths[i], kHeights[i], colours[i], colours[i], kWhite, kWhite)));
        }
    }
    // Six entries for a cube, of which five hold a picture: the third is "none", so runs with this
    // list also cover an empty entry, and a count of loaded pictures comes to 5.
    std::vector<std::string> Cube() const {
        return {pictures[0], pictures[1], "none", pictures[2], pictures[0], pictures[1]};
    }
    fixtures::Scratch scratch;
    std::vector<std::string> pictures;
};

// One option and the place where it must land. `offset` and `byte` look at the raw file while
// `field` and `value` go through the saver's reader, so a writer and a reader that agreed on a
// wrong offset would still fail.
struct OptionCase {
    const char* name;
    std::vector<std::string> options;
    long offset;
    std::uint8_t byte;
    int (*field)(const ShowSettings&);
    int value;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by its name;
// without it a failure would show the raw bytes of the struct. The other `PrintTo` functions below
// do the same for their cases.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// Negative values are given as the two's complement byte: -7 is 256 - 7 = 249 = 0xF9, -20 is 0xEC,
// -128 is 0x80. The last case checks a number that no option sets: three pictures in a gallery
// give a low count byte of 3 at 5633.
const OptionCase kOptions[] = {
    {"ModeGallery", {"--mode", "gallery"}, 5632, 0, [](const ShowSettings& s) { return int{s.faceCount}; }, 0},
    {"ModePanel", {"--mode", "panel"}, 5632, 2, [](const ShowSettings& s) { return int{s.faceCount}; }, 2},
    {"ModePyramid", {"--mode", "pyramid"}, 5632, 5, [](const ShowSettings& s) { return int{s.faceCount}; }, 5},
    {"ModeCube", {"--mode", "cube"}, 5632, 6, [](const ShowSettings& s) { return int{s.faceCount}; }, 6},
    {"ExtraCopies", {"--extra-copies", "2"}, 5637, 2, [](const ShowSettings& s) { return int{s.extraCopies}; }, 2},
    {"Distance", {"--distance", "3"}, 5638, 3, [](const ShowSettings& s) { return int{s.distanceIndex}; }, 3},
    {"Orbit", {"--orbit"}, 5639, 1, [](const ShowSettings& s) { return int{s.orbitOn}; }, 1},
    {"OrbitStep", {"--orbit-step", "-7"}, 5640, 0xF9, [](const ShowSettings& s) { return int{s.orbitStep}; }, -7},
    {"SpinX", {"--spin-x", "-3"}, 5641, 0xFD, [](const ShowSettings& s) { return int{s.spinXStep}; }, -3},
    {"SpinY", {"--spin-y", "9"}, 5642, 9, [](const ShowSettings& s) { return int{s.spinYStep}; }, 9},
    {"SpinZ", {"--spin-z", "-128"}, 5643, 0x80, [](const ShowSettings& s) { return int{s.spinZStep}; }, -128},
    {"SlowMotion", {"--slow-motion"}, 5644, 1, [](const ShowSettings& s) { return int{s.slowMotion}; }, 1},
    {"KeepOrder", {"--mode", "gallery", "--keep-order"}, 5645, 1, [](const ShowSettings& s) { return int{s.keepOrder}; }, 1},
    {"GalleryTilt", {"--mode", "gallery", "--gallery-tilt", "-20"}, 5646, 0xEC,
     [](const ShowSettings& s) { return int{s.galleryTilt}; }, -20},
    {"PageDelay", {"--mode", "gallery", "--page-delay", "9"}, 5647, 9, [](const ShowSettings& s) { return int{s.pageDelay}; }, 9},
    {"PageStep", {"--mode", "gallery", "--page-step", "-10"}, 5648, 0xF6,
     [](const ShowSettings& s) { return int{s.pageStep}; }, -10},
    {"TitleFirst", {"--mode", "gallery", "--title-first"}, 5649, 1, [](const ShowSettings& s) { return int{s.titleFirst}; }, 1},
    {"GalleryPictureCount", {"--mode", "gallery"}, 5633, 3, [](const ShowSettings& s) { return int{s.pictureCount}; }, 3},
};

// The parameter comes in through `WithParamInterface` because `ShowmakerTest` already derives from
// `testing::Test`; `TestWithParam` would bring in a second `Test` base. The other parameterized
// fixtures here are built the same way.
class Option : public ShowmakerTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(Option, LandsInItsFieldAtItsOffset) {
    const OptionCase& c = GetParam();
    // The number of pictures has to fit the mode or the run would be refused for a reason other
    // than the option: three for the gallery, two for the panel, five for the pyramid, and the six
    // of `Cube()` for the rest, including cases that name no mode.
    const bool gallery = std::find(c.options.begin(), c.options.end(), "gallery") != c.options.end();
    std::vector<std::string> pics = gallery ? pictures : Cube();
    if (std::find(c.options.begin(), c.options.end(), "panel") != c.options.end()) pics = {pictures[0], pictures[1]};
    if (std::find(c.options.begin(), c.options.end(), "pyramid") != c.options.end()) pics.resize(5);
    const std::string out = scratch / "show.dat";
    const Result run = Showmaker(Join(Join({"create", out, "--name", "Options", "--quiet"}, c.options), pics));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "") << "--quiet prints nothing";

    const auto bytes = fixtures::ReadBytes(out);
    // Stops the test before the index below could reach past the end of a file that came out too
    // short.
    ASSERT_GT(bytes.size(), static_cast<std::size_t>(c.offset));
    EXPECT_EQ(bytes[static_cast<std::size_t>(c.offset)], c.byte);
    ShowFile file(out.c_str());
    EXPECT_EQ(c.field(ReadShowSettings(file)), c.value);
}

// The last argument names each case after its `name` instead of its index, so a filter can pick
// one out. GoogleTest allows only letters, digits and underscores in such names, and each must be
// unique within its suite.
INSTANTIATE_TEST_SUITE_P(Settings, Option, testing::ValuesIn(kOptions),
                         [](const testing::TestParamInfo<OptionCase>& p) { return std::string(p.param.name); });

TEST_F(ShowmakerTest, FlagsLeftOutAreZeroAndTextsLandInTheirFields) {
    const std::string out = scratch / "texts.dat";
    const Result run = Showmaker(Join({"create", out, "--mode", "gallery", "--name", "My Show", "--banner",
                                    "Scrolling along", "--description", "Three colours", "-q"},
                                   pictures));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto bytes = fixtures::ReadBytes(out);
    // The four flag bytes in file order: `orbitOn`, `slowMotion`, `keepOrder` and `titleFirst`.
    // None of their options is given in this run.
    for (long at : {5639L, 5644L, 5645L, 5649L}) EXPECT_EQ(bytes[static_cast<std::size_t>(at)], 0) << "byte " << at;

    char banner[layout::kBannerSize];
    // Filled with a letter so that the length found below can come only from what `ReadBanner`
    // puts into the buffer, not from zeros that were there before the call.
    std::fill(std::begin(banner), std::end(banner), 'x');
    ASSERT_TRUE(ReadBanner(out.c_str(), banner));
    EXPECT_EQ(std::string(banner, BannerLength(banner)), "Scrolling along");
    std::string name, description;
    ASSERT_TRUE(ReadShowNameAndDescription(out.c_str(), name, description));
    EXPECT_EQ(name, "My Show");
    EXPECT_EQ(description, "Three colours");
    // The length of "My Show" as two bytes, low byte first: 7 and then 0.
    EXPECT_EQ(bytes[5650], 7);
    EXPECT_EQ(bytes[5651], 0);
}

// Options that must be refused, and a part of the message that shows they were refused for the
// right reason. A nonzero status alone would also pass for an unrelated error.
struct RefusedCase {
    const char* name;
    std::vector<std::string> options;
    const char* says;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Most numbers stand one step outside a limit: 4 where 3 is the largest distance, 128 and -129
// around a signed byte, 217 characters where the settings key takes 216, 2049 banner bytes where
// 2048 fit. The tab in "one\ttwo" is byte 4 counted from one, and C2 81 is the UTF-8 form of
// U+0081. "DROP" is no option but a mark for the test, which takes one picture away.
const RefusedCase kRefused[] = {
    {"DistanceAbove3", {"--distance", "4"}, "--distance"},
    {"DistanceBelow0", {"--distance", "-1"}, "--distance"},
    {"ThreeExtraCopies", {"--extra-copies", "3"}, "--extra-copies"},
    {"SpinOverAByte", {"--spin-x", "128"}, "--spin-x"},
    {"OrbitStepUnderAByte", {"--orbit-step", "-129"}, "--orbit-step"},
    {"PageDelayNegative", {"--mode", "gallery", "--page-delay", "-1"}, "--page-delay"},
    {"PageDelayOverAByte", {"--mode", "gallery", "--page-delay", "128"}, "--page-delay"},
    {"TiltPastUpright", {"--mode", "gallery", "--gallery-tilt", "91"}, "--gallery-tilt"},
    {"PageStepThatNeverLands", {"--mode", "gallery", "--page-step", "-7"}, "--page-step"},
    {"PositivePageStep", {"--mode", "gallery", "--page-step", "5"}, "--page-step"},
    {"PageStepZero", {"--mode", "gallery", "--page-step", "0"}, "--page-step"},
    {"UnknownMode", {"--mode", "sphere"}, "--mode"},
    {"MaxEdgeTooSmall", {"--max-edge", "8"}, "--max-edge"},
    {"QualityZero", {"--quality", "0"}, "--quality"},
    {"NameTooLongForTheSettingsKey", {"--name", std::string(217, 'n')}, "settings key"},
    {"BannerOverItsField", {"--banner", std::string(2049, 'b')}, "--banner"},
    {"BannerWithALineBreak", {"--banner", "one\ntwo"}, "--banner: the banner is one line of text and cannot hold control"},
    {"BannerWithATab", {"--banner", "one\ttwo"}, "U+0009 at byte 4"},
    {"BannerWithAnUnassignedByte", {"--banner", "one\xC2\x81"}, "U+0081"},
    {"UnknownFit", {"--fit", "zoom"}, "--fit"},
    {"ACubeWithFivePictures", {"--mode", "cube", "DROP"}, "6 pictures"},
};

class Refused : public ShowmakerTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, WithAClearMessageAndNoFile) {
    const RefusedCase& c = GetParam();
    const bool gallery = std::find(c.options.begin(), c.options.end(), "gallery") != c.options.end();
    std::vector<std::string> options = c.options;
    std::vector<std::string> pics = gallery ? pictures : Cube();
    // The mark has to be removed before the command line is put together, or it would reach the
    // command as a picture name. A cube then has five entries where it needs six.
    if (!options.empty() && options.back() == "DROP") {
        options.pop_back();
        pics.pop_back();
    }
    const std::string out = scratch / "refused.dat";
    std::vector<std::string> head = {"create", out};
    // A name is added just where the case brings none of its own, so the message under test is not
    // hidden by a complaint about a missing or repeated name.
    if (std::find(options.begin(), options.end(), "--name") == options.end()) head.insert(head.end(), {"--name", "Refused"});
    const Result run = Showmaker(Join(Join(head, options), pics));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Options, Refused, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

// A page turn has to arrive at 180 exactly. 36 steps of 5 do, while steps of 7 pass from 175 to
// 182. The sign counts as well: -5 lands and 5 does not, and 0 does not move at all.
TEST(PageStep, LandsOnlyWhenBothTurnsReach180) {
    for (int step : {-1, -3, -5, -10}) EXPECT_TRUE(PageStepLands(step)) << step;
    // -90 reaches 180 only through the correction after 271, which is no landing.
    for (int step : {-7, -90, 0, 5, 127}) EXPECT_FALSE(PageStepLands(step)) << step;
}

struct BadPictureCase {
    const char* name;
    // Puts the bad input at `path`, or leaves the path empty where the absence is the case itself.
    // The lambdas capture nothing, so they convert to this plain function pointer.
    void (*make)(const std::string& path);
};

void PrintTo(const BadPictureCase& c, std::ostream* os) { *os << c.name; }

const BadPictureCase kBadPictures[] = {
    {"Truncated", [](const std::string& path) {
         auto bytes = fixtures::Jpeg(fixtures::Quadrants(300, 200, kRed, kGreen, kBlue, kWhite));
         // Half of the bytes stay, so the file still begins as a JPEG and cannot be turned away by
         // its first bytes alone.
         bytes.resize(bytes.size() / 2);
         fixtures::WriteBytes(path, bytes);
     }},
    {"Empty", [](const std::string& path) { fixtures::WriteBytes(path, {}); }},
    {"Text", [](const std::string& path) { fixtures::WriteBytes(path, {'h', 'e', 'l', 'l', 'o', '\n'}); }},
    {"Missing", [](const std::string&) {}},
    {"AFolder", [](const std::string& path) { fs::create_directory(path); }},
};

class BadPicture : public ShowmakerTest, public testing::WithParamInterface<BadPictureCase> {};

// The bad picture stands between two good ones and has a space in its name, so the message has to
// name the right input in full.
TEST_P(BadPicture, IsNamedAndNoShowFileAppears) {
    const std::string bad = scratch / "Holiday 12.jpg";
    GetParam().make(bad);
    const std::string out = scratch / "bad.dat";
    // Taken after the bad input was made, so that input is part of the list and whatever the run
    // adds shows up as a difference, including a temporary file under a name the test does not
    // know.
    const std::vector<std::string> before = Names(scratch.Path());
    const Result run = Showmaker({"create", out, "--mode", "gallery", "--name", "Bad", pictures[0], bad, pictures[1]});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("Holiday 12.jpg"), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_EQ(Names(scratch.Path()), before) << "no show file, and no temporary one";
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadPicture, testing::ValuesIn(kBadPictures),
                         [](const testing::TestParamInfo<BadPictureCase>& p) { return std::string(p.param.name); });

TEST_F(ShowmakerTest, ProgressNamesEachPictureAndWhatWasDone) {
    const std::string big = scratch / "Garden.jpg";
    // Without `--max-edge` the longer side comes down to 2048. The factor is 2048 / 2560 = 0.8,
    // which turns 1600 into 1280, so the proportions are kept even with the "stretch" fit. The
    // small picture is reported with its own size.
    fixtures::WriteBytes(big, fixtures::Jpeg(fixtures::Quadrants(2560, 1600, kRed, kGreen, kBlue, kWhite), 80));
    const Result run =
        Showmaker({"create", scratch / "p.dat", "--mode", "gallery", "--name", "P", "--fit", "stretch", pictures[0], big});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("[1/2] p0.jpg 48x32"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[2/2] Garden.jpg 2560x1600 -> 2048x1280"), std::string::npos) << run.out;
}

// Wide pictures stored as they are: the texture edge that info reports is
// the one the saver uses, never above 4096 whatever the mean of the sides.
TEST_F(ShowmakerTest, InfoReportsTheTextureEdgeTheSaverUses) {
    const std::string wide = scratch / "wide.jpg", tall = scratch / "tall.jpg";
    fixtures::WriteBytes(wide, fixtures::Jpeg(fixtures::Quadrants(16000, 400, kRed, kGreen, kBlue, kWhite), 80));
    fixtures::WriteBytes(tall, fixtures::Jpeg(fixtures::Quadrants(300, 9000, kRed, kGreen, kBlue, kWhite), 80));
    const std::string out = scratch / "wide.dat";
    // An edge limit of 16384 lies above both 16000 and 9000, so neither picture is scaled down,
    // and "stretch" keeps `create` from cutting them to squares. Without both options the extreme
    // sizes would not reach the file.
    const Result made = Showmaker({"create", out, "--mode", "pyramid", "--name", "Wide", "--max-edge", "16384",
                                   "--fit", "stretch", "-q", wide, tall, pictures[2], wide, pictures[0]});
    ASSERT_EQ(made.status, 0) << made.err;
    const ShowReport report = InspectShow(out);
    ASSERT_EQ(report.pictures.size(), 5u);
    // 16000x400 has a mean of 8200, which would give 8192 without the cap; 300x9000 has 4650 and
    // gives 4096 by itself. The two small pictures show that the cap leaves lower edges alone.
    const int expected[] = {4096, 4096, 128, 4096, 32};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(report.pictures[static_cast<std::size_t>(k)].textureEdge, expected[k]) << "entry " << k;
    const Result shown = Showmaker({"info", out});
    EXPECT_NE(shown.out.find("texture 4096"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("texture 8192"), std::string::npos) << shown.out;
}

// Help counts as success and goes to the output stream, without the arguments that the command
// otherwise needs. A run without any command is an error instead.
TEST_F(ShowmakerTest, HelpIsThereForEveryCommand) {
    for (const char* command : {"create", "build", "info"}) {
        const Result run = Showmaker({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find(command), std::string::npos) << run.out;
    }
    EXPECT_NE(Showmaker({"create", "--help"}).out.find("--page-step"), std::string::npos);
    EXPECT_NE(Showmaker({"build", "--help"}).out.find("--shuffle-songs"), std::string::npos);
    EXPECT_NE(Showmaker({}).status, 0) << "a command is required";
}

TEST_F(ShowmakerTest, InfoReadsBackEverythingCreateWrote) {
    const std::string out = scratch / "round.dat";
    // The values differ from one another wherever a field is more than a flag, so two swapped
    // fields would be noticed. The list of entries uses one picture twice and leaves one entry
    // empty, and "stretch" keeps the original sizes for the comparison below.
    const Result made = Showmaker(Join({"create", out, "--mode", "pyramid", "--distance", "2", "--extra-copies", "1",
                                     "--orbit", "--orbit-step", "-4", "--spin-x", "5", "--spin-y", "-6", "--spin-z",
                                     "7", "--slow-motion", "--name", "Round Trip", "--banner", "Hello", "--fit", "stretch",
                                     "--description", "Line one\r\nLine two", "-q"},
                                    {pictures[2], "none", pictures[1], pictures[0], pictures[2]}));
    ASSERT_EQ(made.status, 0) << made.err;

    const ShowReport report = InspectShow(out);
    // The streamed part is evaluated only when the expectation fails, and then the list has a
    // first problem to show.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_EQ(report.banner, "Hello");
    EXPECT_EQ(report.name, "Round Trip");
    EXPECT_EQ(report.description, "Line one\r\nLine two");
    EXPECT_EQ(report.mode, "pyramid");
    const ShowSettings& s = report.settings;
    EXPECT_EQ(s.faceCount, 5);
    EXPECT_EQ(s.distanceIndex, 2);
    EXPECT_EQ(s.extraCopies, 1);
    EXPECT_NE(s.orbitOn, 0);
    EXPECT_EQ(s.orbitStep, -4);
    EXPECT_EQ(s.spinXStep, 5);
    EXPECT_EQ(s.spinYStep, -6);
    EXPECT_EQ(s.spinZStep, 7);
    EXPECT_NE(s.slowMotion, 0);
    ASSERT_EQ(report.pictures.size(), 5u);
    // The picture that each entry was given, as an index into `pictures` and the size tables. The
    // -1 marks the empty entry and is not used as an index, since the loop goes on to the next
    // entry before it.
    const int given[] = {2, -1, 1, 0, 2};
    for (int k = 0; k < 5; ++k) {
        const PictureReport& p = report.pictures[static_cast<std::size_t>(k)];
        EXPECT_EQ(p.empty, k == 1) << k;
        if (k == 1) continue;
        const int i = given[k];
        EXPECT_EQ(p.facts.width, kWidths[i]) << k;
        EXPECT_EQ(p.facts.height, kHeights[i]) << k;
        // `facts` and the bitmap size are separate fields of the report, so both are compared: a
        // picture whose facts are right can still come out wrong when it is loaded.
        EXPECT_EQ(p.bitmapWidth, kWidths[i]) << "the saver's pipeline loads entry " << k;
        EXPECT_EQ(p.bitmapHeight, kHeights[i]) << k;
        EXPECT_EQ(p.textureEdge, kTextureEdges[i]) << k;
        EXPECT_EQ(p.facts.colorSpace, "YCbCr");
        EXPECT_FALSE(p.facts.progressive);
    }

    const Result shown = Showmaker({"info", out, "--json"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("\"name\": \"Round Trip\""), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\"description\": \"Line one\\u000d\\u000aLine two\""), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\"spinYStep\": -6"), std::string::npos) << shown.out;
    const Result text = Showmaker({"info", out});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("spinZStep"), std::string::npos) << text.out;
}

// A gallery of three pictures composed directly, then spoilt one way each.
struct DamageCase {
    const char* name;
    // Changes the finished bytes in place and may shorten them. `table` is the offset of the
    // picture table, whose entries of 8 bytes start with the picture's offset.
    void (*spoil)(std::vector<std::uint8_t>& bytes, long table);
    const char* says;
    int lines;  // one per problem
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Writes the low byte first, whatever the byte order of the machine: 1100 is 0x044C and becomes 4C
// 04 00 00. The vector is not extended, so all four bytes from `at` on must exist.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The reverse of `PutU32`, used to find a picture through its table entry. The four bytes from
// `at` on must exist here too.
std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
}

// The offsets are `pictureCount` at 5633 and `titleFirst` at 5649. A count of 1100 breaks two
// rules, being above 1024 and far more than the three entries of the table, hence two lines.
// Cutting the end of the file hits entry 2 because its picture is the last one, and 5640 bytes end
// ahead of the last settings field.
const DamageCase kDamage[] = {
    {"TableShorterThanTheGalleryReads", [](std::vector<std::uint8_t>& b, long) { PutU32(b, 5633, 9); },
     "holds 3 entries; the gallery reads 9", 1},
    {"PictureCountAbove1024", [](std::vector<std::uint8_t>& b, long) { PutU32(b, 5633, 1100); }, "above 1024", 2},
    {"OffsetOutsideTheFile",
     [](std::vector<std::uint8_t>& b, long t) { PutU32(b, static_cast<std::size_t>(t) + 8, static_cast<std::uint32_t>(b.size() + 100)); },
     "outside the file", 1},
    {"PictureThatDoesNotDecode",
     [](std::vector<std::uint8_t>& b, long t) {
         // Entry 2 starts 2 * 8 = 16 bytes into the table, and its first four bytes tell where the
         // picture begins.
         const std::size_t at = U32(b, static_cast<std::size_t>(t) + 16);
         // The first two bytes, the JPEG start marker, are kept and the 38 behind them are
         // overwritten. The entry still points at something that begins like a picture, so the
         // problem has to be found by decoding it.
         std::fill(b.begin() + static_cast<std::ptrdiff_t>(at) + 2, b.begin() + static_cast<std::ptrdiff_t>(at) + 40, 0x55);
     },
     "entry 2 at offset", 1},
    {"LastPictureCutShort", [](std::vector<std::uint8_t>& b, long) { b.resize(b.size() - 200); }, "entry 2 at offset", 1},
    {"OnlyATitlePicture",
     [](std::vector<std::uint8_t>& b, long) {
         // One picture that is also the title leaves the gallery with nothing to show, though each
         // of the two values is allowed by itself.
         PutU32(b, 5633, 1);
         b[5649] = 1;
     },
     "only picture is its title", 1},
    {"FileEndsInTheSettings", [](std::vector<std::uint8_t>& b, long) { b.resize(5640); }, "settings block", 1},
};

class Damage : public ShowmakerTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(Damage, InfoNamesTheProblemOnOneLine) {
    ShowContent content;
    content.name = "Damaged";
    // A face count of 0 means a gallery. The picture count has to be set by hand as well, because
    // `ComposeShow` is called directly and not through `create`.
    content.settings.faceCount = 0;
    content.settings.pictureCount = 3;
    // A step that lands, as `PageStepLands` demands, so that the show is sound until it is spoilt.
    content.settings.pageStep = -5;
    for (int i = 0; i < 3; ++i)
        content.pictures.emplace_back(fixtures::Jpeg(fixtures::Quadrants(200, 120, kRed, kGreen, kBlue, kWhite)));
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ComposeShow(content, bytes, error)) << error;
    const std::string path = scratch / "damaged.dat";
    fixtures::WriteBytes(path, bytes);
    // Proves the starting point: without this run a problem that was there from the beginning
    // could be mistaken for the one that `spoil` causes.
    ASSERT_EQ(Showmaker({"info", path}).status, 0) << "sound before it is spoilt";

    // The table lies behind the 7 bytes of "Damaged" and the 2 length bytes of the empty
    // description: 5652 + 7 + 2 = 5661. Entry 1 is then at 5669 and entry 2 at 5677. Another name
    // length above needs another number here.
    GetParam().spoil(bytes, 5652 + 7 + 2);
    fixtures::WriteBytes(path, bytes);
    const Result run = Showmaker({"info", path});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err), GetParam().lines) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Shows, Damage, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<DamageCase>& p) { return std::string(p.param.name); });

// Pictures that a show can hold, made by another tool or by hand, which the
// saver would show garbled or spend seconds or gigabytes on.
struct HostileCase {
    const char* name;
    // Builds the picture when the test runs, so a fixture that is costly to make costs nothing
    // while other tests run.
    std::vector<std::uint8_t> (*make)();
    const char* says;
    int lines = 1;  // the problem, and a warning of its size where it has one
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// The expected texts come from the fixtures that make the pictures, so the two are kept together.
// The last case has two lines because its claimed size draws a warning besides the problem.
const HostileCase kHostile[] = {
    {"FlippedBitInTheData", fixtures::WithFlippedDataBit, fixtures::kFlippedDataBitSays},
    {"DamagedHuffmanTable", fixtures::WithDamagedHuffmanTable, fixtures::kDamagedHuffmanTableSays},
    {"In883Scans", fixtures::In883Scans, fixtures::kTooManyScansSays},
    {"ProgressiveClaimOf30000Square", fixtures::ProgressiveClaimOf30000Square, fixtures::kTooMuchMemorySays, 2},
};

class HostilePicture : public ShowmakerTest, public testing::WithParamInterface<HostileCase> {};

// Entry 0 holds a sound picture, so the message must pick out entry 1, and the show as a whole is
// refused for one picture.
TEST_P(HostilePicture, InfoNamesItOnOneLine) {
    ShowContent content;
    content.name = "Hostile";
    content.settings.faceCount = 2;
    content.pictures = {fixtures::ReadBytes(pictures[0]), GetParam().make()};
    // Checked before the show is composed, since a fixture that could not be made would otherwise
    // look like a picture that is refused for being empty.
    ASSERT_GT(content.pictures[1]->size(), 2u) << "no fixture made";
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ComposeShow(content, bytes, error)) << error;
    const std::string path = scratch / "hostile.dat";
    fixtures::WriteBytes(path, bytes);
    const Result run = Showmaker({"info", path});
    EXPECT_EQ(run.status, 1);
    // The expected offset is read from the composed file itself: the table is at 5652 + 7 + 2 for
    // the 7 letters of "Hostile", and entry 1 lies 8 bytes further on.
    EXPECT_NE(run.err.find("picture entry 1 at offset " + std::to_string(U32(bytes, 5652 + 7 + 2 + 8)) +
                           " does not decode: " + GetParam().says),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Lines(run.err), GetParam().lines) << run.err;
    // The size warning adds a line to the error stream but does not count as a problem, so the
    // total is 1 in the case with two lines as well.
    EXPECT_NE(run.out.find("1 problem(s)"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Pictures, HostilePicture, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.name); });

// A folder in which nothing can be created, whoever asks: full, as far as
// a writer can tell.
#ifdef _WIN32
constexpr char kUnwritableFolder[] = "Z:\\proc";
#else
// This is an existing directory, so `temp_directory_path` accepts it, yet creating an ordinary
// file in it fails even for the superuser. Taking away write permission would not stop that user.
constexpr char kUnwritableFolder[] = "/proc";
#endif

// The process's temporary folder is another one while it lives.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& folder) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The old value is copied before `Set` runs, because changing the environment can
            // invalidate the pointer that `getenv` returned. The flag tells a variable that was
            // not set from one that was set to nothing.
            saved.emplace_back(value ? value : "", value != nullptr);
            Set(name, folder.c_str());
        }
    }
    ~TemporaryFolder() {
        // `saved` was filled in the order of `kNames`, so the same index fits both. A variable
        // that did not exist before is removed again instead of being left empty.
        for (std::size_t i = 0; i < saved.size(); ++i) Set(kNames[i], saved[i].second ? saved[i].first.c_str() : nullptr);
    }
    // A copy would put the old environment back when it ends, while the original is still meant to
    // be in force.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
#ifdef _WIN32
    static constexpr const char* kNames[] = {"TMP", "TEMP"};
    // An empty value removes the variable in this runtime, so null and empty come to the same
    // thing here.
    static void Set(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }
#else
    // `temp_directory_path` looks at this variable first on POSIX systems, so setting it is enough
    // whatever the other names hold.
    static constexpr const char* kNames[] = {"TMPDIR"};
    static void Set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
#endif
    std::vector<std::pair<std::string, bool>> saved;
};

// info writes nothing: a sound show stays sound when the temporary folder
// has no room left.
TEST_F(ShowmakerTest, InfoOfASoundShowNeedsNoRoomInTheTemporaryFolder) {
    const std::string out = scratch / "sound.dat";
    // The show is made while the usual temporary folder is still in place, so what follows tests
    // `info` alone.
    ASSERT_EQ(Showmaker(Join({"create", out, "--name", "Sound", "-q"}, Cube())).status, 0);
    const TemporaryFolder full(kUnwritableFolder);
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    ASSERT_FALSE(ec) << ec.message();
    // Checks that the folder really refuses files. If it took them, the run below would succeed
    // whether or not `info` needs room, and the test would prove nothing.
    ASSERT_FALSE(std::ofstream(temporary / "probe.bmp")) << temporary << " takes files: the case shows nothing";
    const Result run = Showmaker({"info", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // `Cube()` has six entries and one of them is "none", so five pictures are loaded.
    EXPECT_EQ(Count(run.out, "loads in the saver"), 5) << run.out;
    EXPECT_NE(run.out.find("no problems found"), std::string::npos) << run.out;
}

TEST_F(ShowmakerTest, InfoRefusesANameTooLongForTheSettingsKey) {
    ShowContent content;
    // Composed directly because `create` refuses a name above 216 characters, while `ComposeShow`
    // stores this one. `info` thus has to find the problem by itself in a finished file.
    content.name = std::string(230, 'a');
    content.settings.faceCount = 2;
    content.pictures = {fixtures::ReadBytes(pictures[0]), std::nullopt};
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ComposeShow(content, bytes, error)) << error;
    const std::string path = scratch / "long.dat";
    fixtures::WriteBytes(path, bytes);
    const Result run = Showmaker({"info", path});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("settings key takes at most 216"), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err), 1) << run.err;
}

TEST_F(ShowmakerTest, InfoOnAFolderOrAMissingFileSaysSoInOneLine) {
    const std::pair<std::string, const char*> cases[] = {{scratch / "absent.dat", "absent.dat: no such file"},
                                                         {scratch.Path().string(), ": is a folder, not a show file"}};
    for (const auto& [path, says] : cases) {
        const Result run = Showmaker({"info", path});
        EXPECT_NE(run.status, 0) << path;
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        // A path that cannot be read as a show gives no partial report, just the line on the error
        // stream.
        EXPECT_EQ(run.out, "") << path;
    }
}

// The saver decodes a picture above 16 Mpixel at the smallest reduction
// that brings it under, and leaves one that no reduction does empty.
TEST_F(ShowmakerTest, InfoWarnsOfPicturesTooLargeForTheSaver) {
    // Makes a small JPEG claim another size by patching its baseline frame header. Behind the
    // marker FF C0 come two length bytes and one precision byte, so the height lies at 5 and 6 and
    // the width at 7 and 8, high byte first. The search starts behind the start marker, and its
    // bound keeps the patched bytes inside the vector.
    const auto claim = [](std::vector<std::uint8_t> jpeg, int width, int height) {
        for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
                jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
                jpeg[i + 6] = static_cast<std::uint8_t>(height);
                jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
                jpeg[i + 8] = static_cast<std::uint8_t>(width);
                break;
            }
        }
        return jpeg;
    };
    struct Case {
        std::vector<std::uint8_t> jpeg;
        int status;
        const char* says;
    };
    // 4200x4100 is about 17.2 million pixels and falls to about 4.3 million at one half, so it can
    // be shown and draws a warning with status 0. 60000x60000 still has 7500x7500, about 56
    // million, at one eighth, so it is a problem with status 1. Its size is claimed because
    // encoding a real picture of that size would be far too costly.
    const Case cases[] = {
        {fixtures::Jpeg(fixtures::Quadrants(4200, 4100, kRed, kGreen, kBlue, kWhite), 50), 0,
         "warning: picture entry 0: 4200x4100 is above the 16 Mpixel that a 32-bit saver holds comfortably; it "
         "decodes it at 1/2 (2100x2050)"},
        {claim(fixtures::Jpeg(fixtures::Quadrants(16, 16, kRed, kGreen, kBlue, kWhite)), 60000, 60000), 1,
         "picture entry 0: 60000x60000 is above 16 Mpixel even at 1/8 of its size, so the saver does not show it"},
    };
    for (const Case& c : cases) {
        ShowContent content;
        content.name = "Large";
        content.settings.faceCount = 2;
        content.pictures = {c.jpeg, std::nullopt};
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ComposeShow(content, bytes, error)) << error;
        const std::string path = scratch / "large.dat";
        fixtures::WriteBytes(path, bytes);
        const Result run = Showmaker({"info", path});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err), 1) << run.err;
    }
}

TEST_F(ShowmakerTest, NewShowsCropToTheCentredSquareUnlessTheFitSaysOtherwise) {
    // The three results for one 300x40 picture: the default cuts to the shorter side, "pad" fills
    // up to the longer one, and "stretch" leaves the file alone. "stretch" has to stay last,
    // because the checks after the loop read the file that the last run left.
    const struct {
        std::vector<std::string> fit;
        const char* progress;
    } cases[] = {
        {{}, "[1/1] p2.jpg 300x40 -> 40x40, its centred square cut out losslessly"},
        {{"--fit", "pad"}, "[1/1] p2.jpg 300x40 -> 300x300, black bars added"},
        {{"--fit", "stretch"}, "[1/1] p2.jpg 300x40, stored as it is"},
    };
    for (const auto& c : cases) {
        // Each run writes to the same path. The later ones are accepted because the file there was
        // written by showmaker.
        const Result run = Showmaker(Join(Join({"create", scratch / "fit.dat", "--mode", "gallery", "--name", "Fit"}, c.fit),
                                          {pictures[2]}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.progress), std::string::npos) << run.out;
    }
    const Result info = Showmaker({"info", scratch / "fit.dat"});
    // 300:40 divided by the common factor 20 gives 15:2.
    EXPECT_NE(info.out.find("300x40 YCbCr, 15:2 (stretched to a square)"), std::string::npos) << info.out;
    const Result json = Showmaker({"info", scratch / "fit.dat", "--json"});
    EXPECT_NE(json.out.find("\"proportions\": \"15:2\""), std::string::npos) << json.out;
}

// create replaces nothing but a show file that showmaker wrote: not one of
// its pictures, not a file or a folder of the user's. Each refusal is one
// line and leaves the output as it was.
TEST_F(ShowmakerTest, CreateReplacesOnlyAShowFileOfShowmakers) {
    const std::string notes = scratch / "notes.txt";
    fixtures::WriteBytes(notes, {'k', 'e', 'e', 'p', '\n'});
    const std::string folder = scratch / "folder.dat";
    fs::create_directory(folder);
    // A show file as another program writes it: the same layout, without
    // showmaker's tag in the reserved head.
    ShowContent content;
    content.name = "Theirs";
    content.settings.faceCount = 2;
    content.pictures = {fixtures::ReadBytes(pictures[0]), std::nullopt};
    std::vector<std::uint8_t> theirs;
    std::string error;
    ASSERT_TRUE(ComposeShow(content, theirs, error)) << error;
    // Clears the start of the file, where the tag is. The fields that the saver's readers use
    // start at 3584 and stay intact, so this is still a complete show file and differs only in who
    // wrote it.
    std::fill(theirs.begin(), theirs.begin() + 64, std::uint8_t{0});
    const std::string other = scratch / "theirs.dat";
    fixtures::WriteBytes(other, theirs);

    // Four kinds of output that must survive: an input of the same run, a file of another kind, a
    // folder, and a show file without the tag. Each has its own message, so the reason for the
    // refusal is checked too.
    const std::pair<std::string, std::string> cases[] = {
        {pictures[1], pictures[1] + ": is one of the inputs and would be replaced by " + pictures[1]},
        {notes, notes + ": exists and is no show file made by showmaker"},
        {folder, folder + ": is a folder, not a show file"},
        {other, other + ": exists and is no show file made by showmaker"},
    };
    for (const auto& [output, says] : cases) {
        // A folder has no bytes to read, so it gets an empty list here and is checked further down
        // just for still being a folder.
        const std::vector<std::uint8_t> before = fs::is_regular_file(output) ? fixtures::ReadBytes(output) : std::vector<std::uint8_t>{};
        const std::vector<std::string> namesBefore = Names(scratch.Path());
        const Result run = Showmaker(Join({"create", output, "--name", "Mine", "--mode", "panel", "-q"}, {pictures[0], pictures[1]}));
        EXPECT_NE(run.status, 0) << output;
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        if (fs::is_regular_file(output)) {
            EXPECT_EQ(fixtures::ReadBytes(output), before) << output << " was replaced";
        } else {
            EXPECT_TRUE(fs::is_directory(output)) << output << " was replaced";
        }
        // The list of names would also show a temporary file left beside an output that was itself
        // kept.
        EXPECT_EQ(Names(scratch.Path()), namesBefore) << output;
    }

    // A show file that showmaker wrote is replaced by the next one.
    const std::string mine = scratch / "mine.dat";
    ASSERT_EQ(Showmaker(Join({"create", mine, "--name", "Mine", "--mode", "panel", "-q"}, {pictures[0], "none"})).status, 0);
    const Result again = Showmaker(Join({"create", mine, "--name", "Mine", "--mode", "panel", "-q"}, {pictures[2], "none"}));
    EXPECT_EQ(again.status, 0) << again.err;
    // The default fit cuts 300x40 to 40x40, so the new width is the old height. The earlier
    // picture was 48x32 and would give 32.
    EXPECT_EQ(InspectShow(mine).pictures.at(0).facts.width, kHeights[2]) << "the new picture, cut to its centred square";
}

// An ID3 tag of no frames, then an MPEG-1 layer III frame header.
const std::vector<std::uint8_t> kMp3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x64};

class Build : public ShowmakerTest {
protected:
    void SetUp() override {
        ShowmakerTest::SetUp();
        saver = scratch / "Facetry.scr";
        fixtures::WriteBytes(saver, {'M', 'Z', 1, 2, 3});
        // Each begins as its kind does and differs from the others after it.
        const std::vector<std::uint8_t> heads[] = {tones::ToneSong('a', 0.01), kMp3, tones::ToneSong('b', 0.01)};
        for (const char* song : {"first.wav", "Second.MP3", "third.wav"}) {
            songs.push_back(scratch / song);
            // The song was added to the list just before, so its index is the size minus one.
            std::vector<std::uint8_t> bytes = heads[songs.size() - 1];
            // Appends 10, 20 and 30 bytes with the values 1, 2 and 3. The contents thus differ
            // even between the two WAV files, and a song that was copied to the wrong number is
            // noticed.
            bytes.resize(bytes.size() + songs.size() * 10, static_cast<std::uint8_t>(songs.size()));
            fixtures::WriteBytes(songs.back(), bytes);
        }
    }
    // Tests change this list by position: the show name is at index 3, the three `--song` pairs
    // fill 7 to 12, and the two pictures follow at 13 and 14. A new argument in front of them
    // would shift those places.
    std::vector<std::string> Args(const std::string& dir, bool shuffle) const {
        // Songs first: each --song takes one file, the pictures follow.
        std::vector<std::string> args = {"build", dir, "--name", "Sea Side", "--mode", "panel", "-q"};
        for (const auto& song : songs) args.insert(args.end(), {"--song", song});
        args.insert(args.end(), {pictures[0], pictures[1]});
        if (shuffle) args.push_back("--shuffle-songs");
        return args;
    }
    std::string saver;
    std::vector<std::string> songs;
};

TEST_F(Build, MakesTheSaverFolderWithSongsInOrder) {
    const std::string dir = scratch / "out folder";
    const Result run = Showmaker(Args(dir, false), saver);
    ASSERT_EQ(run.status, 0) << run.err;
    // The module is copied unchanged under the name of the show, since the saver finds its show
    // file by its own file name.
    EXPECT_EQ(fixtures::ReadBytes(dir + "/Sea Side.scr"), fixtures::ReadBytes(saver));
    std::string name, description;
    ASSERT_TRUE(ReadShowNameAndDescription((dir + "/Sea Side.dat").c_str(), name, description));
    EXPECT_EQ(name, "Sea Side");
    EXPECT_EQ(fixtures::ReadBytes(dir + "/juk00001.wav"), fixtures::ReadBytes(songs[0]));
    // The songs are numbered in the order given, from 1 and with five digits. The extension comes
    // from the input in lower case: "Second.MP3" becomes .mp3.
    EXPECT_EQ(fixtures::ReadBytes(dir + "/juk00002.mp3"), fixtures::ReadBytes(songs[1]));
    EXPECT_EQ(fixtures::ReadBytes(dir + "/juk00003.wav"), fixtures::ReadBytes(songs[2]));
    // The saver, the show file and three songs, and nothing else such as a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5);
}

TEST_F(Build, BuildingAgainReplacesTheSaverAndItsShow) {
    const std::string dir = scratch / "again";
    ASSERT_EQ(Showmaker({"build", dir, "--name", "Again", "--mode", "panel", "-q", pictures[0], "none"}, saver).status, 0);
    // New contents for the module, so that the comparison below cannot pass with the copy from the
    // first build.
    fixtures::WriteBytes(saver, {'M', 'Z', 9, 9});
    const Result run = Showmaker({"build", dir, "--name", "Again", "--mode", "panel", "-q", pictures[2], pictures[1]}, saver);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixtures::ReadBytes(dir + "/Again.scr"), fixtures::ReadBytes(saver));
    const ShowReport report = InspectShow(dir + "/Again.dat");
    ASSERT_EQ(report.pictures.size(), 2u);
    EXPECT_EQ(report.pictures[0].facts.width, kHeights[2]) << "the new first picture, cut to its centred square";
    EXPECT_FALSE(report.pictures[1].empty);
}

TEST_F(Build, ShuffledSongsHaveAnUnderscoreAsFourthCharacter) {
    const std::string dir = scratch / "shuffled";
    const Result run = Showmaker(Args(dir, true), saver);
    ASSERT_EQ(run.status, 0) << run.err;
    int found = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // A search backwards from position 0 can match only at the start, so this skips the saver
        // and the show file.
        if (name.rfind("juk", 0) != 0) continue;
        ++found;
        // The underscore takes the place of the first digit: "juk_0001.wav" is as long as
        // "juk00001.wav", 12 characters.
        EXPECT_EQ(name.size(), 12u) << name;
        EXPECT_EQ(name[3], '_') << name;
    }
    EXPECT_EQ(found, 3);
    EXPECT_EQ(fixtures::ReadBytes(dir + "/juk_0002.mp3"), fixtures::ReadBytes(songs[1]));
}

// The README's build run twice, the second time with fewer songs and
// shuffled: the songs of the first give way to those of the second.
TEST_F(Build, BuildingAgainReplacesTheSongsOfTheEarlierBuild) {
    const std::string dir = scratch / "twice";
    ASSERT_EQ(Showmaker(Args(dir, false), saver).status, 0);
    // On a disk that distinguishes case this is a separate file beside the new "juk_0001.wav", and
    // on one that does not it is the same file. Either way it has to give way, as the list below
    // shows.
    fixtures::WriteBytes(dir + "/JUK_0001.WAV", {7});  // the name of a song to come, in capitals
    songs.pop_back();
    const Result run = Showmaker(Args(dir, true), saver);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Sorted by byte value, so the capital S comes before the small j. The three unshuffled songs
    // are gone, along with the name in capitals.
    EXPECT_EQ(names, (std::vector<std::string>{"Sea Side.dat", "Sea Side.scr", "juk_0001.wav", "juk_0002.mp3"}));
    EXPECT_EQ(fixtures::ReadBytes(dir + "/juk_0002.mp3"), fixtures::ReadBytes(songs[1]));
}

// build replaces only what an earlier build wrote, and never a file it
// reads: each refusal leaves the folder as it was. A folder of the user's
// takes a build beside its own files.
TEST_F(Build, ReplacesNothingButWhatAnEarlierBuildWrote) {
    const std::string earlier = scratch / "earlier";
    ASSERT_EQ(Showmaker(Args(earlier, false), saver).status, 0);
    const std::string foreign = scratch / "music";
    fs::create_directory(foreign);
    // A name that the saver would play, in a folder without a show. Nothing there says that
    // showmaker wrote it, so it counts as the user's.
    fixtures::WriteBytes(foreign + "/juk00001.wav", {'R', 'I', 'F', 'F'});
    // Another show's folder, with a file of the user's where this build's show would go.
    const std::string beside = scratch / "beside";
    ASSERT_EQ(Showmaker({"build", beside, "--name", "Old", "--mode", "panel", "-q", pictures[0], "none"}, saver).status, 0);
    fixtures::WriteBytes(beside + "/Sea Side.dat", {'m', 'i', 'n', 'e'});
    const std::string lone = scratch / "lone";
    ASSERT_EQ(Showmaker({"build", lone, "--name", "Old", "--mode", "panel", "-q", pictures[0], "none"}, saver).status, 0);
    // The folder has a show file, but for "Old". A module named "Sea Side.scr" without its own
    // show file cannot be told from one of the user's.
    fixtures::WriteBytes(lone + "/Sea Side.scr", {'M', 'Z', 7});

    struct Case {
        std::string dir;
        std::vector<std::string> args;
        std::string says;
    };
    std::vector<std::string> ownSaver = Args(earlier, false);
    // Names the output of the earlier build as the module to copy, which would make the same file
    // both the source and the target.
    ownSaver.insert(ownSaver.end(), {"--saver", earlier + "/Sea Side.scr"});
    std::vector<std::string> ownSong = Args(earlier, false);
    // The new pair goes in at index 7, ahead of the other songs, and moves the old third pair from
    // 11 and 12 to 13 and 14. Erasing those two leaves three songs, of which the first is a file
    // that this build would overwrite.
    ownSong.insert(ownSong.begin() + 7, {"--song", earlier + "/juk00003.wav"});
    ownSong.erase(ownSong.begin() + 13, ownSong.begin() + 15);  // the third song given before
    const Case cases[] = {
        {earlier, ownSaver, earlier + "/Sea Side.scr: is one of the inputs"},
        {earlier, ownSong, earlier + "/juk00003.wav: is one of the inputs"},
        {foreign, Args(foreign, false), foreign + ": holds songs that no build of showmaker's wrote there (juk00001.wav)"},
        // Named as the build forms them, with the system's separator.
        {beside, Args(beside, false), (fs::path(beside) / "Sea Side.dat").string() + ": exists and is no show file made by showmaker"},
        {lone, Args(lone, false),
         (fs::path(lone) / "Sea Side.scr").string() + ": exists without the show file of an earlier build beside it"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::vector<std::uint8_t>> before;
        // Keeps the contents and not just the names, so a file that was rewritten in place counts
        // as a change.
        for (const auto& entry : fs::directory_iterator(c.dir)) before[entry.path().string()] = fixtures::ReadBytes(entry.path().string());
        const Result run = Showmaker(c.args, saver);
        EXPECT_NE(run.status, 0) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        std::map<std::string, std::vector<std::uint8_t>> after;
        for (const auto& entry : fs::directory_iterator(c.dir)) after[entry.path().string()] = fixtures::ReadBytes(entry.path().string());
        EXPECT_EQ(after, before) << c.dir << " changed";
    }

    // The photos of the show stay as they are beside it.
    const std::string photos = scratch / "photos";
    fs::create_directory(photos);
    fixtures::WriteBytes(photos + "/cover.jpg", fixtures::ReadBytes(pictures[0]));
    const Result run = Showmaker(Join({"build", photos, "--name", "Sea Side", "--mode", "panel", "-q"},
                                      {photos + "/cover.jpg", pictures[1]}),
                                 saver);
    EXPECT_EQ(run.status, 0) << run.err;
    // The user's folder becomes a show folder through the tagged show file, although one of the
    // inputs lies in it. That input has no name that the build writes to, so it is no conflict.
    EXPECT_TRUE(IsShowmakerShowFile(photos + "/Sea Side.dat"));
    EXPECT_EQ(fixtures::ReadBytes(photos + "/cover.jpg"), fixtures::ReadBytes(pictures[0]));
}

TEST_F(Build, RefusesWhatWouldSpoilTheFolder) {
    // The song search "juk?????.*" finds juk1.mp3 as Windows reads "?", and
    // the long name through its 8.3 alias JUKEBO~1.TXT.
    const std::string dir = scratch / "taken";
    fs::create_directory(dir);
    fixtures::WriteBytes(dir + "/juk1.mp3", {1});
    fixtures::WriteBytes(dir + "/jukebox notes.txt", {1});
    // A name that the song search does not find. It does not stand in the way and must not appear
    // in the message.
    fixtures::WriteBytes(dir + "/cover.jpg", {1});
    Result run = Showmaker(Args(dir, false), saver);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("would play as songs (juk1.mp3, jukebox notes.txt)"), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_FALSE(fs::exists(dir + "/Sea Side.dat"));
    EXPECT_TRUE(fs::exists(dir + "/juk1.mp3"));

    std::vector<std::string> args = Args(scratch / "colon", false);
    // Index 3 is the show name in the list from `Args`. It becomes a file name, and a colon is not
    // allowed in one on Windows.
    args[3] = "Sea:Side";
    run = Showmaker(args, saver);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("Windows file name"), std::string::npos) << run.err;

    // The saver finds its show by its own file name in an 8-bit code page.
    args = Args(scratch / "wave", false);
    // The four bytes are the UTF-8 form of U+1F30A, which no 8-bit code page can hold. The folder
    // must not exist afterwards, so the name is checked before anything is created.
    args[3] = "Wave \xF0\x9F\x8C\x8A";
    run = Showmaker(args, saver);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("U+1F30A"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch / "wave"));

    run = Showmaker(Args(scratch / "nosaver", false), scratch / "missing.scr");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("--saver"), std::string::npos) << run.err;
    // A missing module is noticed before the folder is made, and the message points to the option
    // that would supply one.
    EXPECT_FALSE(fs::exists(scratch / "nosaver"));
}

// Keyed by plain file name and holding the contents, so two states of a folder can be compared
// with one expectation. The folder must exist and hold just files that can be read.
std::map<std::string, std::vector<std::uint8_t>> FilesIn(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = fixtures::ReadBytes(entry.path().string());
    return files;
}

// A run that the disk cannot take: an earlier run fits, then the disk is
// filled up to `room` bytes and the run again, with a saver and a song of
// the sizes given. It stops on the named output, says that the disk is
// full, and leaves the earlier show as it was, with no temporary file; a
// first build leaves no folder.
struct FullDiskCase {
    const char* name;
    bool build;  // else create, of "Sea Side.dat"
    bool first;  // no earlier run
    std::uintmax_t room;
    std::size_t saverSize, songSize;
    const char* stopsAt;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

constexpr std::size_t kKiB = 1024;
// The room decides where the run stops, in the order show file, saver, song. With 64 KiB the small
// show file fits and the 256 KiB module does not; with 512 KiB both fit and the song of 1024 KiB
// does not. The earlier files keep their place meanwhile, so the new ones need room beside them.
const FullDiskCase kFullDiskCases[] = {
    {"BuildWithoutRoomForTheShowFile", true, false, 0, 256 * kKiB, 64 * kKiB, "Sea Side.dat"},
    {"BuildWithRoomForTheShowFileAlone", true, false, 64 * kKiB, 256 * kKiB, 64 * kKiB, "Sea Side.scr"},
    {"BuildWithoutRoomForTheSong", true, false, 512 * kKiB, 256 * kKiB, 1024 * kKiB, "juk00001.wav"},
    {"FirstBuildWithRoomForTheShowFileAlone", true, true, 64 * kKiB, 256 * kKiB, 64 * kKiB, "Sea Side.scr"},
    {"CreateOverAnEarlierShowFile", false, false, 0, 0, 0, "Sea Side.dat"},
};

class FullDisk : public Build, public testing::WithParamInterface<FullDiskCase> {
protected:
    void SetUp() override {
        Build::SetUp();
        // A failure here skips the test body, but `TearDown` still runs, which is why it asks
        // again whether there is a disk.
        ASSERT_FALSE(disk.Path().empty()) << "FACETRY_SMALL_DISK names no disk: run the test through ctest, which mounts it";
        folder = disk.Path() / "Sea Side";
        // Clears what an interrupted run may have left, so that each case starts from a disk
        // without a show.
        fs::remove_all(folder);
    }
    void TearDown() override {
        std::error_code ec;
        if (!disk.Path().empty()) fs::remove_all(folder, ec);
    }
    fixtures::SmallDisk disk;
    fs::path folder;
};

TEST_P(FullDisk, StopsWithOneLineAndLeavesTheEarlierShowAsItWas) {
    const FullDiskCase& c = GetParam();
    const std::string dir = folder.string();
    const std::string dat = (folder / "Sea Side.dat").string();
    // A first build gets neither branch and starts without the folder. The other cases need an
    // earlier show that fits, so it is made before the disk is filled.
    if (c.build && !c.first) {
        ASSERT_EQ(Showmaker(Args(dir, false), saver).status, 0);
    } else if (!c.build) {
        fs::create_directory(folder);
        ASSERT_EQ(Showmaker(Join({"create", dat, "--name", "Sea Side", "--mode", "panel", "-q"}, {pictures[0], "none"})).status, 0);
    }
    // Listing a folder that does not exist would throw, so a first build gets an empty map
    // instead. `decltype` takes just the type and does not call the function.
    const auto earlier = c.first ? decltype(FilesIn(folder)){} : FilesIn(folder);

    // Larger parts this time, with other pictures.
    std::vector<std::uint8_t> module(c.saverSize, 0x5A);
    if (c.build) {
        module[0] = 'M';
        module[1] = 'Z';
        fixtures::WriteBytes(saver, module);
        // A mono 16-bit tone of 22050 samples a second: 44100 bytes a second.
        fixtures::WriteBytes(songs[0], tones::ToneSong('a', static_cast<double>(c.songSize) / 44100));
    }
    std::vector<std::string> again =
        c.build ? std::vector<std::string>{"build", dir, "--name", "Sea Side", "--mode", "panel", "-q", "--song", songs[0]}
                : std::vector<std::string>{"create", dat, "--name", "Sea Side", "--mode", "panel", "-q"};
    again.insert(again.end(), {pictures[2], pictures[1]});
    std::string problem;
    // The disk is filled last, after all inputs and the earlier show are written, so the room is
    // what the run under test finds.
    ASSERT_TRUE(disk.LeaveRoom(c.room, problem)) << problem;

    const Result run = Showmaker(again, saver);
    EXPECT_EQ(run.status, 1);
    // Compares the whole error text, so a second line or a message about cleaning up would fail as
    // well.
    EXPECT_EQ(run.err, "showmaker: not enough room on the disk for " + (folder / c.stopsAt).string() + "\n");
    if (c.first) {
        EXPECT_FALSE(fs::exists(folder)) << "the folder made for the show goes with it";
        // The file that takes up the room is the one thing left on the disk.
        EXPECT_EQ(Names(disk.Path()), std::vector<std::string>{"ballast"});
    } else {
        EXPECT_EQ(FilesIn(folder), earlier) << "the earlier show, byte for byte, and nothing beside it";
        EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{"Sea Side", "ballast"}));
    }

    // With room again the same run replaces the earlier show.
    disk.RemoveBallast();
    const Result roomy = Showmaker(again, saver);
    ASSERT_EQ(roomy.status, 0) << roomy.err;
    EXPECT_EQ(InspectShow(dat).pictures.at(0).facts.width, kHeights[2]) << "the new first picture";
    if (c.build) {
        EXPECT_EQ(fixtures::ReadBytes(dir + "/Sea Side.scr"), module);
        // The earlier build had three songs and this one has one, so the two others must have been
        // removed.
        EXPECT_EQ(FilesIn(folder).size(), 3u) << "the show file, the saver and the one new song";
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, FullDisk, testing::ValuesIn(kFullDiskCases),
                         [](const testing::TestParamInfo<FullDiskCase>& c) { return std::string(c.param.name); });

// A song being written lies beside the songs under a name that the saver's
// song search passes over, long or in its 8.3 alias.
TEST(StagedOutputs, TemporaryNamesAreNoSongs) {
    for (const std::string name : {"juk00001.wav", "JUK_0002.MP3", "juk99999.mid", "Sea Side.dat"}) {
        // The smallest and the largest token are tried with one in between, so the name is checked
        // for whatever length the number takes.
        for (const unsigned token : {0u, 0x1234abcdu, 0xFFFFFFFFu}) {
            const std::string temporary = TemporaryNameFor(name, token);
            EXPECT_FALSE(SongSearchFinds(temporary)) << temporary;
            EXPECT_NE(temporary, name);
        }
    }
}

// A song is taken by what its header says it is, whatever its name, and
// only when its fields are ones the players decode.
struct SongCase {
    const char* name;
    const char* file;
    std::vector<std::uint8_t> bytes;
    const char* refused;  // part of the one line; null when the song is taken
};

// Turns characters into the byte list that a case holds, for contents that are easier to read as a
// sentence.
std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// A tone whose header says it has no channels.
std::vector<std::uint8_t> SilentTone() {
    std::vector<std::uint8_t> song = tones::ToneSong('a', 0.05);
    // In a WAV file with the usual header the channel count is a 16-bit number at byte 22, low
    // byte first. Clearing the low byte turns one channel into none and leaves the rest of the
    // song intact.
    song.at(22) = 0;
    return song;
}

// FF FB 90 64 is a valid MPEG-1 layer III frame header. F9 in the second byte has the layer bits
// 00, which are reserved, and F0 in the third has the bit rate index 15, which is not allowed. The
// MIDI file has a 6-byte header that announces one track and a track of 4 bytes holding just the
// end-of-track event; its refused twin stops behind the header.
const SongCase kSongCases[] = {
    {"Wav", "tone.wav", tones::ToneSong('a', 0.05), nullptr},
    {"Mp3WithTag", "tune.mp3", kMp3, nullptr},
    {"Mp3Frame", "tune.mp3", {0xFF, 0xFB, 0x90, 0x64, 0, 0}, nullptr},
    {"Midi", "tune.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0},
     nullptr},
    {"WavOfNoChannels", "tone.wav", SilentTone(), "is a WAV song with 0 channels"},
    {"Mp3TagWithoutAFrame", "tune.mp3", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, "without an MPEG audio frame"},
    {"MidiWithoutATrack", "tune.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96}, "without a track chunk"},
    {"Text", "notes.mp3", Text("Verse one, then the chorus twice.\n"), "not a WAV, MP3 or MIDI song"},
    {"Empty", "empty.wav", {}, "is empty"},
    {"Picture", "cover.wav", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, "not a WAV, MP3 or MIDI song"},
    {"RiffThatIsNoWave", "clip.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a WAV, MP3 or MIDI song"},
    {"FrameSyncWithAReservedLayer", "tune.mp3", {0xFF, 0xF9, 0x90, 0x64, 0, 0}, "not a WAV, MP3 or MIDI song"},
    {"FrameSyncWithABadBitRate", "tune.mp3", {0xFF, 0xFB, 0xF0, 0x64, 0, 0}, "not a WAV, MP3 or MIDI song"},
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.name; }

class BuildSong : public Build, public testing::WithParamInterface<SongCase> {};

TEST_P(BuildSong, IsTakenOnlyWhenTheSaverCanPlayIt) {
    const SongCase& c = GetParam();
    // Replaces the three songs of the fixture, so the one under test is the first and must end up
    // as number 00001.
    songs = {scratch / c.file};
    fixtures::WriteBytes(songs[0], c.bytes);
    const std::string dir = scratch / "song test";
    const Result run = Showmaker(Args(dir, false), saver);
    if (!c.refused) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fixtures::ReadBytes(dir + "/juk00001" + fs::path(c.file).extension().string()), c.bytes);
        return;
    }
    EXPECT_NE(run.status, 0);
    // A match at position 0 means that the line starts with the program's name, as its other
    // messages for the user do.
    EXPECT_EQ(run.err.rfind("showmaker: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(std::string(c.file) + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.refused), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_FALSE(fs::exists(dir)) << "nothing is built around a song that cannot play";
}

INSTANTIATE_TEST_SUITE_P(Songs, BuildSong, testing::ValuesIn(kSongCases),
                         [](const testing::TestParamInfo<SongCase>& c) { return std::string(c.param.name); });

}  // namespace
