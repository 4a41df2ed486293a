// Pictures whose headers claim far more pixels than the saver decodes as
// they are: a stream of a few hundred bytes that claims 30000 × 30000
// pixels, on every kind of show. The saver must still end promptly at a key
// and stay within a 32-bit process's means.

#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/scene/SceneShow.h"
#include "tests/e2e/support/E2E.h"

namespace {

using scene_e2e::RunningSaver;
using scene_e2e::ShowFolder;

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A small stream of 16 × 16 pixels, baseline or progressive.
std::vector<std::uint8_t> SmallJpeg(bool progressive) {
    if (!progressive) return scene_e2e::SolidJpeg(16, 16, {200, 120, 40});
    const std::string path = scene_e2e::UnixTempPath("progressive.jpg");
    EXPECT_TRUE(scene_e2e::RunUnixShell("convert -size 16x16 xc:'#c87828' -interlace Plane jpg:" + path));
    std::vector<std::uint8_t> jpeg = ReadWholeFile(scene_e2e::WindowsPathOfUnix(path));
    DeleteFileA(scene_e2e::WindowsPathOfUnix(path).c_str());
    return jpeg;
}

// The small stream with its frame header patched to claim width × height;
// its data ends long before such a picture would.
std::vector<std::uint8_t> ClaimingJpeg(bool progressive, std::uint16_t width, std::uint16_t height) {
    std::vector<std::uint8_t> jpeg = SmallJpeg(progressive);
    const std::uint8_t frameMarker = progressive ? 0xC2 : 0xC0;
    std::size_t at = 2;
    while (at + 9 < jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != frameMarker)
        at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    EXPECT_TRUE(at + 9 < jpeg.size() && jpeg[at + 1] == frameMarker) << "no frame header";
    if (at + 9 >= jpeg.size()) return jpeg;
    jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
    jpeg[at + 6] = static_cast<std::uint8_t>(height);
    jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
    jpeg[at + 8] = static_cast<std::uint8_t>(width);
    return jpeg;
}

enum class KeyMoment { AsSoonAsTheSaverShows, AfterTheFirstFrame, DuringPageTurns };

// The most memory the saver's process has held so far, in MB.
double PeakMegabytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return -1;
    return static_cast<double>(counters.PeakPagefileUsage) / (1024.0 * 1024.0);
}

struct SaverRun {
    bool ended = false;
    DWORD keyToExit = 0;  // ms
    double peakMegabytes = 0;
};

// Starts the saver on the show, presses a key at the moment given and
// waits for its process to end.
SaverRun KeyPressed(const ShowFolder& show, KeyMoment moment) {
    SaverRun run;
    e2e::Process process;
    EXPECT_TRUE(process.Start(show.Scr(), "/s"));
    const HWND window = e2e::WaitForTopLevelWindow(process, scene_e2e::kSaverClass, scene_e2e::kStartTimeout);
    EXPECT_NE(window, nullptr);
    if (!window) return run;
    if (moment != KeyMoment::AsSoonAsTheSaverShows) {
        // Once the first frame is up every picture of the view is decoded.
        const HWND scene = e2e::WaitForChildWindow(window, scene_e2e::kSceneClass, scene_e2e::kStartTimeout);
        EXPECT_NE(scene, nullptr);
        if (!scene) return run;
        const RECT client = e2e::ClientRectOf(scene);
        scene_e2e::Frame frame;
        for (int i = 0; i < 120 && frame.Empty(); ++i) {
            e2e::Pump(250);
            frame = scene_e2e::CaptureGlWindow(client.right, client.bottom);
        }
        EXPECT_FALSE(frame.Empty()) << "no frame was drawn";
        if (moment == KeyMoment::DuringPageTurns) e2e::Pump(4000);  // several refills
        run.peakMegabytes = PeakMegabytes(process.Handle());
    }
    const DWORD posted = GetTickCount();
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    run.ended = process.WaitForExit(30000);
    run.keyToExit = GetTickCount() - posted;
    return run;
}

// Without a window manager, Wine hides a full-screen window and then waits
// 2 s for one to withdraw it before DestroyWindow returns: every show pays
// this between the key and the end of the process. Measured once on a show
// of small pictures, it is taken off the times below.
DWORD PlainKeyToExit() {
    static const DWORD plain = [] {
        ShowContent content = scene_e2e::SolidShow(2, 2);
        const ShowFolder show("Plain Panel", content);
        const SaverRun run = KeyPressed(show, KeyMoment::AsSoonAsTheSaverShows);
        EXPECT_TRUE(run.ended);
        std::printf("a show of small pictures ends %lu ms after the key\n", static_cast<unsigned long>(run.keyToExit));
        return run.keyToExit;
    }();
    return plain;
}

struct ClaimCase {
    const char* name;
    int faceCount;  // 0: gallery
    int entries;
    KeyMoment moment;
    bool progressive = false;
};

void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }

class ClaimedPicture : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ClaimedPicture, TheSaverEndsWithinThreeSecondsOfAKey) {
    const DWORD plain = PlainKeyToExit();
    const std::vector<std::uint8_t> claim = ClaimingJpeg(GetParam().progressive, 30000, 30000);
    ASSERT_LT(claim.size(), 1000u);
    ShowContent content;
    content.settings.faceCount = static_cast<std::int8_t>(GetParam().faceCount);
    content.settings.pictureCount = GetParam().entries;
    content.settings.keepOrder = 1;
    content.settings.pageStep = -30;  // a gallery turns and refills every second or so
    content.settings.pageDelay = 1;
    content.pictures.assign(static_cast<std::size_t>(GetParam().entries), claim);
    const ShowFolder show(GetParam().name, content);

    const SaverRun run = KeyPressed(show, GetParam().moment);
    ASSERT_TRUE(run.ended) << "the saver did not end at all";
    std::printf("ended %lu ms after the key\n", static_cast<unsigned long>(run.keyToExit));
    EXPECT_LE(run.keyToExit, plain + 3000) << "a show of small pictures ends " << plain << " ms after the key";
    if (GetParam().moment != KeyMoment::AsSoonAsTheSaverShows) {
        std::printf("peak memory of the saver: %.0f MB\n", run.peakMegabytes);
        EXPECT_GT(run.peakMegabytes, 0) << "the saver's memory could not be read";
        // Every picture of the view at an eighth of 30000 × 30000 (42 MB),
        // not 2.7 GB for each of them.
        EXPECT_LT(run.peakMegabytes, 700);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shows, ClaimedPicture,
    ::testing::Values(ClaimCase{"CubeAtStart", 6, 6, KeyMoment::AsSoonAsTheSaverShows},
                      ClaimCase{"CubeRunning", 6, 6, KeyMoment::AfterTheFirstFrame},
                      ClaimCase{"PanelAtStart", 2, 2, KeyMoment::AsSoonAsTheSaverShows},
                      ClaimCase{"PyramidRunning", 5, 5, KeyMoment::AfterTheFirstFrame},
                      ClaimCase{"GalleryAtStart", 0, 6, KeyMoment::AsSoonAsTheSaverShows},
                      ClaimCase{"GalleryTurning", 0, 6, KeyMoment::DuringPageTurns},
                      // Refused: a progressive picture is held whole at any reduction.
                      ClaimCase{"ProgressiveCubeAtStart", 6, 6, KeyMoment::AsSoonAsTheSaverShows, true},
                      ClaimCase{"ProgressiveCubeRunning", 6, 6, KeyMoment::AfterTheFirstFrame, true}),
    [](const auto& p) { return std::string(p.param.name); });

// The saver's threads beside the window's: "0" or a count, as the process
// environment passes it to the saver started next; null for the saver's own
// choice. Restored on the way out.
class WorkersForTheSaver {
public:
    explicit WorkersForTheSaver(const char* count) {
        had = GetEnvironmentVariableA(kName, previous, sizeof previous) > 0;
        SetEnvironmentVariableA(kName, count);
    }
    ~WorkersForTheSaver() { SetEnvironmentVariableA(kName, had ? previous : nullptr); }
    WorkersForTheSaver(const WorkersForTheSaver&) = delete;
    WorkersForTheSaver& operator=(const WorkersForTheSaver&) = delete;

private:
    static constexpr char kName[] = "FACETRY_LOAD_WORKERS";
    char previous[16] = {};
    bool had = false;
};

// The most memory the saver's process has held in pages so far, in MB.
double PeakResidentMegabytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return -1;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

struct TurningCube {
    std::vector<bool> seen = std::vector<bool>(6, false);  // entries seen head-on
    bool untextured = false;                               // a face in its lit grey
    double peakMegabytes = 0;
};

// A slow cube of a quarter turn a tick about one axis: four faces pass the
// centre in turn. Samples the centre for six ticks.
void WatchTurningCube(const ShowContent& pictures, const std::string& name, int spinX, int spinY, TurningCube& cube) {
    ShowContent content = pictures;
    content.settings.spinXStep = static_cast<std::int8_t>(spinX);
    content.settings.spinYStep = static_cast<std::int8_t>(spinY);
    content.settings.slowMotion = 1;
    const ShowFolder show(name, content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    std::string shot = "large-cube-" + name;
    for (char& ch : shot)
        if (ch == ' ') ch = '-';
    ASSERT_FALSE(saver.FirstFrame(shot).Empty());
    const DWORD start = GetTickCount();
    int frames = 0;
    for (; GetTickCount() - start < 7200; e2e::Pump(150)) {
        const scene_e2e::Frame frame = saver.Capture();
        if (frame.Empty()) continue;  // a capture that met the window mid-change; the next one counts
        ++frames;
        const scene_e2e::Rgb p = frame.At(frame.width / 2, frame.height / 2);
        bool known = false;
        for (int k = 0; k < 6; ++k)
            if (scene_e2e::Near(p, scene_e2e::kEntryColors[k])) cube.seen[static_cast<std::size_t>(k)] = known = true;
        if (!known && !scene_e2e::IsBlack(p)) cube.untextured = true;
    }
    ASSERT_GT(frames, 20) << "too few frames read to follow six ticks";
    const double peak = PeakResidentMegabytes(saver.process.Handle());
    if (peak > cube.peakMegabytes) cube.peakMegabytes = peak;
}

struct LargeCubeCase {
    const char* name;
    int width, height;
};

void PrintTo(const LargeCubeCase& c, std::ostream* os) { *os << c.name; }

class LargeCube : public ::testing::TestWithParam<LargeCubeCase> {};

// Six pictures as large as the saver decodes them whole, one colour each:
// every face shows its picture whether workers load them or the window's
// thread alone does, and the workers cost no more memory at their peak.
TEST_P(LargeCube, ShowsEveryFaceWithWorkersAtNoMorePeakMemoryThanWithout) {
    const LargeCubeCase& c = GetParam();
    ShowContent content;
    content.settings.faceCount = 6;
    content.settings.pictureCount = 6;
    content.settings.keepOrder = 1;
    for (int k = 0; k < 6; ++k) content.pictures.emplace_back(scene_e2e::SolidJpeg(c.width, c.height, scene_e2e::kEntryColors[k]));

    TurningCube alone, withWorkers;
    {
        const WorkersForTheSaver none("0");
        WatchTurningCube(content, std::string(c.name) + " Alone Y", 0, 90, alone);
        WatchTurningCube(content, std::string(c.name) + " Alone X", 90, 0, alone);
    }
    {
        const WorkersForTheSaver three("3");
        WatchTurningCube(content, std::string(c.name) + " Workers Y", 0, 90, withWorkers);
        WatchTurningCube(content, std::string(c.name) + " Workers X", 90, 0, withWorkers);
    }
    std::printf("%s: peak memory %.0f MB without workers, %.0f MB with three\n", c.name, alone.peakMegabytes,
                withWorkers.peakMegabytes);
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(alone.seen[static_cast<std::size_t>(k)]) << "without workers picture " << k << " shows nowhere";
        EXPECT_TRUE(withWorkers.seen[static_cast<std::size_t>(k)]) << "with workers picture " << k << " shows nowhere";
    }
    EXPECT_FALSE(alone.untextured) << "without workers a face went untextured";
    EXPECT_FALSE(withWorkers.untextured) << "with workers a face went untextured";
    EXPECT_GT(alone.peakMegabytes, 0) << "the saver's memory could not be read";
    // The peak of one run and the next differ by a few per cent (the heap,
    // thread stacks, decoder state).
    EXPECT_LE(withWorkers.peakMegabytes, alone.peakMegabytes * 1.05);
}

INSTANTIATE_TEST_SUITE_P(Pictures, LargeCube,
                         ::testing::Values(LargeCubeCase{"Wide16000x1000", 16000, 1000},
                                           LargeCubeCase{"Square4096", 4096, 4096}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
