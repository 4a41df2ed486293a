// The scene window created in this process, as the saver window creates it:
// it takes its show from the show folder of this program's own name, lives
// through odd settings, and gives back everything it took.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/win/scene/SceneHost.h"

namespace {

using scene_win::Host;
using scene_win::Pump;
using scene_win::ShowInPlace;

ShowContent SolidShow(int faceCount, int entries, int width = 64, int height = 48) {
    ShowContent content;
    content.name = "In Process";
    content.settings.faceCount = static_cast<std::int8_t>(faceCount);
    content.settings.pictureCount = entries;
    content.settings.keepOrder = 1;
    for (int k = 0; k < entries; ++k)
        content.pictures.emplace_back(scene_e2e::SolidJpeg(width, height, {40 * k, 255 - 40 * k, 128}));
    return content;
}

// Resident memory of this process as Linux counts it, the GL driver's
// textures included, which the Windows side of the process does not see:
// the largest process whose command line holds this program's file name.
std::size_t ResidentBytes() {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    const std::string name = std::string(module).substr(std::string(module).rfind('\\') + 1);
    const std::string out = scene_e2e::UnixTempPath("rss");
    const std::string script = "best=0; for pid in $(pgrep -f -- '" + name + "'); do "
                               "kb=$(awk '/^VmRSS:/ { print $2 }' /proc/$pid/status 2>/dev/null); "
                               "[ -n \"$kb\" ] && [ \"$kb\" -gt \"$best\" ] && best=$kb; done; echo $best > " + out;
    if (!scene_e2e::RunUnixShell(script)) return 0;
    std::FILE* file = std::fopen(scene_e2e::WindowsPathOfUnix(out).c_str(), "r");
    if (!file) return 0;
    unsigned long kb = 0;
    if (std::fscanf(file, "%lu", &kb) != 1) kb = 0;
    std::fclose(file);
    DeleteFileA(scene_e2e::WindowsPathOfUnix(out).c_str());
    return static_cast<std::size_t>(kb) * 1024;
}

TEST(SceneWindow, WithoutItsShowFileTheWindowIsRefused) {
    Host host;
    ASSERT_NE(host.window, nullptr);
    EXPECT_EQ(host.CreateScene(), nullptr);
}

TEST(SceneWindow, FiftyCreationsGiveBackWhatTheyTook) {
    // Pictures large enough (1024 × 768, 512-texel textures of 1 MB each)
    // that one leaked creation shows.
    const ShowInPlace show(SolidShow(6, 6, 1024, 768));
    Host host;
    ASSERT_NE(host.window, nullptr);

    auto cycle = [&host]() {
        HWND scene = host.CreateScene();
        EXPECT_NE(scene, nullptr);
        UpdateWindow(scene);
        Pump();
        DestroyWindow(scene);
        Pump();
    };
    // The first creation sets up the GL driver and GDI for good.
    cycle();
    cycle();
    const std::size_t before = ResidentBytes();

    HWND alive = host.CreateScene();
    ASSERT_NE(alive, nullptr);
    UpdateWindow(alive);
    Pump();
    const std::size_t during = ResidentBytes();
    DestroyWindow(alive);
    Pump();
    // Six textures of 1 MB: the measure sees what a creation holds.
    EXPECT_GT(during, before + 5 * 1024 * 1024) << "the probe must see a live scene's textures";

    for (int i = 0; i < 50; ++i) cycle();
    const std::size_t after = ResidentBytes();
    std::printf("resident memory %zu KB before, %zu KB with a scene, %zu KB after 50 more\n", before / 1024,
                during / 1024, after / 1024);
    EXPECT_LT(after, before + 4 * 1024 * 1024) << "grew by " << (after - before) / 1024 << " KB in 50 creations";
}

struct OddShow {
    const char* what;
    int faceCount;
    int pictureCount;
    int entries;
    int distanceIndex;
};

class OddSettings : public testing::TestWithParam<OddShow> {};

// Settings the show file format leaves undefined: the window lives, sizes to
// nothing and paints without failing.
TEST_P(OddSettings, TheWindowLivesAndPaints) {
    const OddShow& odd = GetParam();
    ShowContent content = SolidShow(odd.faceCount, odd.entries);
    content.settings.pictureCount = odd.pictureCount;
    content.settings.distanceIndex = static_cast<std::int8_t>(odd.distanceIndex);
    const ShowInPlace show(content);
    Host host;
    HWND scene = host.CreateScene();
    ASSERT_NE(scene, nullptr) << odd.what;
    UpdateWindow(scene);
    SendMessageA(scene, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 0));
    InvalidateRect(scene, nullptr, FALSE);
    UpdateWindow(scene);
    SendMessageA(scene, WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 0));
    InvalidateRect(scene, nullptr, FALSE);
    UpdateWindow(scene);
    Pump();
    EXPECT_TRUE(IsWindow(scene)) << odd.what;
    EXPECT_TRUE(DestroyWindow(scene));
}

INSTANTIATE_TEST_SUITE_P(Shows, OddSettings,
                         testing::Values(OddShow{"faceCount 7", 7, 7, 7, 0}, OddShow{"faceCount -1", -1, 3, 3, 0},
                                         OddShow{"faceCount 1", 1, 1, 1, 0},
                                         OddShow{"distanceIndex 9", 6, 6, 6, 9},
                                         OddShow{"distanceIndex -3", 0, 3, 3, -3},
                                         OddShow{"gallery of 5000 pictures in a table of 4", 0, 5000, 4, 0},
                                         OddShow{"gallery of 0 pictures", 0, 0, 2, 0},
                                         OddShow{"gallery of -7 pictures", 0, -7, 2, 0},
                                         OddShow{"cube without a table", 6, 6, 0, 0}));

// The WM_TIMER messages of one window taken from the queue over a time,
// undispatched: which timers run, without the scene acting on them.
std::vector<WPARAM> TimersWithin(HWND window, DWORD milliseconds) {
    std::vector<WPARAM> ids;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG msg;
        while (PeekMessageA(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE)) ids.push_back(msg.wParam);
        Sleep(5);
    }
    return ids;
}

bool Has(const std::vector<WPARAM>& ids, WPARAM id) {
    for (WPARAM seen : ids)
        if (seen == id) return true;
    return false;
}

struct RunningTimer {
    const char* what;
    int faceCount;
    int pageStep;
    int landingTicks;  // page ticks sent first; those that land it start the rest timer
    WPARAM running, stopped;
};

class DestroyedWhile : public testing::TestWithParam<RunningTimer> {};

TEST_P(DestroyedWhile, TheRunningTimerStops) {
    const RunningTimer& c = GetParam();
    ShowContent content = SolidShow(c.faceCount, 3);
    content.settings.spinYStep = 3;
    content.settings.pageStep = static_cast<std::int8_t>(c.pageStep);
    content.settings.pageDelay = 1;
    const ShowInPlace show(content);
    Host host;
    HWND scene = host.CreateScene();
    ASSERT_NE(scene, nullptr) << c.what;
    for (int i = 0; i < c.landingTicks; ++i) SendMessageA(scene, WM_TIMER, 1, 0);

    const std::vector<WPARAM> before = TimersWithin(scene, 1300);
    EXPECT_TRUE(Has(before, c.running)) << c.what << ": the probe sees the running timer";
    EXPECT_FALSE(Has(before, c.stopped)) << c.what;

    // The window's own destroy handler, with the window still there to
    // carry any timer left running.
    SceneWindowProc(scene, WM_DESTROY, 0, 0);
    const std::vector<WPARAM> after = TimersWithin(scene, 1300);
    EXPECT_TRUE(after.empty()) << c.what << ": timer " << (after.empty() ? 0 : after.front()) << " still runs";
    DestroyWindow(scene);
}

INSTANTIATE_TEST_SUITE_P(States, DestroyedWhile,
                         testing::Values(RunningTimer{"a cube turning", 6, 0, 0, 1, 2},
                                         RunningTimer{"a gallery page turning", 0, -5, 0, 1, 2},
                                         RunningTimer{"a gallery page resting", 0, -60, 3, 2, 1}));

struct EmptyGallery {
    const char* what;
    int pictureCount;
    int entries;
    bool titleFirst;
};

class PicturelessGallery : public testing::TestWithParam<EmptyGallery> {};

// No picture to load at a refill: the positions have no modulus. The pages
// turn, land and refill on, untextured.
TEST_P(PicturelessGallery, KeepsTurningAndRefilling) {
    const EmptyGallery& c = GetParam();
    ShowContent content = SolidShow(0, c.entries);
    content.settings.pictureCount = c.pictureCount;
    content.settings.titleFirst = c.titleFirst ? 1 : 0;
    content.settings.pageStep = -60;
    const ShowInPlace show(content);
    Host host;
    HWND scene = host.CreateScene();
    ASSERT_NE(scene, nullptr) << c.what;
    // 300, 240, 180 lands the first page; after a rest 240, 180.
    for (int refill = 0; refill < 5; ++refill) {
        if (refill == 0) SendMessageA(scene, WM_TIMER, 1, 0);
        SendMessageA(scene, WM_TIMER, 1, 0);
        SendMessageA(scene, WM_TIMER, 1, 0);
        SendMessageA(scene, WM_TIMER, 2, 0);
        UpdateWindow(scene);
    }
    Pump();
    EXPECT_TRUE(IsWindow(scene)) << c.what;
    EXPECT_TRUE(DestroyWindow(scene));
}

INSTANTIATE_TEST_SUITE_P(Shows, PicturelessGallery,
                         testing::Values(EmptyGallery{"no pictures", 0, 0, false},
                                         EmptyGallery{"the title picture alone", 1, 1, true},
                                         EmptyGallery{"a negative count", -3, 2, true}));

// As fast as the rules allow: every refill decodes four pictures and
// replaces four textures; a thousand of them leave memory where it was.
TEST(GallerySoak, AThousandRefillsKeepMemoryFlat) {
    ShowContent content = SolidShow(0, 6, 256, 192);
    content.settings.pageStep = -60;
    const ShowInPlace show(content);
    Host host;
    HWND scene = host.CreateScene();
    ASSERT_NE(scene, nullptr);
    // The quickest landing a signed byte allows: 300, 240, 180 from
    // creation, then 240, 180 after every rest.
    auto refill = [scene](int ticks) {
        for (int i = 0; i < ticks; ++i) SendMessageA(scene, WM_TIMER, 1, 0);
        SendMessageA(scene, WM_TIMER, 2, 0);
        UpdateWindow(scene);
    };
    refill(3);
    for (int i = 0; i < 9; ++i) refill(2);
    const std::size_t memoryBefore = ResidentBytes();
    for (int i = 0; i < 1000; ++i) refill(2);
    Pump();
    const std::size_t memoryAfter = ResidentBytes();
    std::printf("resident memory %zu KB -> %zu KB over 1000 refills\n", memoryBefore / 1024, memoryAfter / 1024);
    ASSERT_GT(memoryBefore, 0u) << "the probe must read the process's memory";
    // One leaked texture a refill (256 KB) would add 250 MB.
    EXPECT_LT(memoryAfter, memoryBefore + 4 * 1024 * 1024);
    EXPECT_TRUE(IsWindow(scene));
    DestroyWindow(scene);
}

}  // namespace
