// Facetry.scr full screen on a desktop of two monitors (an X server of its
// own, started by scripts/monitors-test.sh with the layout given as the
// argument): the saver covers both; the show with its banner fills the
// primary monitor and, unless "EveryMonitor" is stored as 0, the same show
// from another point fills the other (else it stays black); the mouse ends
// the saver from either monitor.
//
// The judges: the window layout, the root window (whose background the
// script paints white, so that an uncovered monitor shows) for the black
// second monitor and the banner, and the offscreen window that Wine renders
// the scene into for the scene itself. In the root capture, the scene's
// area shows whatever lay there before: this Wine never copies an OpenGL
// child window to the screen.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/e2e/scene/SceneCapture.h"
#include "tests/e2e/scene/SceneShow.h"
#include "saver/shell/ConfigText.h"
#include "tests/e2e/support/E2E.h"

namespace {

using scene_e2e::Frame;
using scene_e2e::Rgb;

std::string g_layout;  // "right", "left" or "above": where the second monitor lies

struct Monitors {
    RECT primary{};
    RECT secondary{};
    int count = 0;
};

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
    auto* found = reinterpret_cast<Monitors*>(param);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return TRUE;
    ++found->count;
    (info.dwFlags & MONITORINFOF_PRIMARY ? found->primary : found->secondary) = info.rcMonitor;
    return TRUE;
}

Monitors FindMonitors() {
    Monitors monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

RECT VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The X server's root window, which spans the virtual screen: its pixel
// (0, 0) is the virtual screen's top-left corner.
Frame CaptureRoot(const RECT& virtualScreen) {
    Frame frame;
    const int width = virtualScreen.right - virtualScreen.left, height = virtualScreen.bottom - virtualScreen.top;
    const std::string raw = scene_e2e::UnixTempPath("root.rgb");
    if (!scene_e2e::RunUnixShell("xwd -silent -root | convert xwd:- -depth 8 rgb:" + raw)) return frame;
    std::ifstream in(scene_e2e::WindowsPathOfUnix(raw), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    DeleteFileA(scene_e2e::WindowsPathOfUnix(raw).c_str());
    if (bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) return frame;
    frame.width = width;
    frame.height = height;
    frame.rgb = std::move(bytes);
    return frame;
}

// Pixels of the root capture inside a rectangle of screen coordinates.
struct Census {
    int bright = 0, black = 0, other = 0;
    int leftmostBright = -1;  // screen coordinates
};

Census Count(const Frame& root, const RECT& virtualScreen, const RECT& area) {
    Census census;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const Rgb p = root.At(x - virtualScreen.left, y - virtualScreen.top);
            if (scene_e2e::IsBlack(p)) {
                ++census.black;
            } else if (p.red >= 200 && p.green >= 200 && p.blue >= 200) {
                ++census.bright;
                if (census.leftmostBright < 0 || x < census.leftmostBright) census.leftmostBright = x;
            } else {
                ++census.other;
            }
        }
    return census;
}

bool MoveMouseTo(int screenX, int screenY, const RECT& virtualScreen) {
    return scene_e2e::RunUnixShell("xdotool mousemove " + std::to_string(screenX - virtualScreen.left) + " " +
                                   std::to_string(screenY - virtualScreen.top));
}

void StoreEveryMonitor(const std::string& showName, DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (kSettingsKeyPrefix + showName).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, kEveryMonitorValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void ForgetSettings(const std::string& showName) { RegDeleteKeyA(HKEY_CURRENT_USER, (kSettingsKeyPrefix + showName).c_str()); }

// Shown on every monitor (the default) or on the primary alone; the mouse
// that ends the saver moves on the other monitor in the first case and on
// the primary in the second.
class TwoMonitors : public testing::TestWithParam<bool> {};

TEST_P(TwoMonitors, TheSaverCoversBothMonitorsAndShowsOnThePrimaryAndAsAskedOnTheOther) {
    const bool everyMonitor = GetParam();
    const Monitors monitors = FindMonitors();
    ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2) << "the test's X server has two monitors";
    ASSERT_EQ(monitors.count, 2);
    const RECT virtualScreen = VirtualScreen();
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(monitors.primary.left, 0);
    EXPECT_EQ(monitors.primary.top, 0);
    EXPECT_EQ(monitors.primary.right, width);
    EXPECT_EQ(monitors.primary.bottom, height);
    if (g_layout == "right") {
        EXPECT_EQ(monitors.secondary.left, width);
    } else if (g_layout == "left") {
        EXPECT_LT(virtualScreen.left, 0) << "a monitor left of the primary";
        EXPECT_EQ(monitors.secondary.right, 0);
    } else if (g_layout == "above") {
        EXPECT_LT(virtualScreen.top, 0) << "a monitor above the primary";
        EXPECT_EQ(monitors.secondary.bottom, 0);
    } else {
        FAIL() << "unknown layout \"" << g_layout << "\"";
    }

    // A still panel, red in front and blue behind: the other monitor's
    // scene starts turned about, so it shows the back.
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    ShowContent content;
    content.settings.faceCount = 2;
    content.settings.pictureCount = 2;
    content.pictures = {scene_e2e::SolidJpeg(64, 48, red), scene_e2e::SolidJpeg(64, 48, blue)};
    content.banner = "Two monitors";
    const std::string showName = "Monitors Show";
    content.name = showName;
    scene_e2e::ShowFolder show(showName, content);
    ForgetSettings(showName);
    if (!everyMonitor) StoreEveryMonitor(showName, 0);
    e2e::Process process;
    ASSERT_TRUE(process.Start(show.Scr(), "/s"));
    HWND window = e2e::WaitForTopLevelWindow(process, scene_e2e::kSaverClass, scene_e2e::kStartTimeout);
    ASSERT_NE(window, nullptr);
    HWND scene = e2e::WaitForChildWindow(window, scene_e2e::kSceneClass, scene_e2e::kStartTimeout);
    ASSERT_NE(scene, nullptr);
    // The primary's scene is the one at the screen's origin.
    for (HWND child = FindWindowExA(window, nullptr, scene_e2e::kSceneClass, nullptr); child;
         child = FindWindowExA(window, child, scene_e2e::kSceneClass, nullptr)) {
        const RECT r = e2e::ScreenRectOf(child);
        if (r.left == 0 && r.top == 0) scene = child;
    }

    const RECT saverRect = e2e::ScreenRectOf(window);
    EXPECT_EQ(saverRect.left, virtualScreen.left);
    EXPECT_EQ(saverRect.top, virtualScreen.top);
    EXPECT_EQ(saverRect.right, virtualScreen.right);
    EXPECT_EQ(saverRect.bottom, virtualScreen.bottom);
    const RECT sceneRect = e2e::ScreenRectOf(scene);
    EXPECT_EQ(sceneRect.left, 0) << "the scene lies on the primary monitor";
    EXPECT_EQ(sceneRect.top, 0);
    EXPECT_EQ(sceneRect.right, width);
    const int bandHeight = height - sceneRect.bottom;
    EXPECT_GE(bandHeight, 8) << "one line of the default font";
    EXPECT_LE(bandHeight, 40);

    // The banner enters at the primary monitor's right edge: wait until it
    // has come a good way in, on the band's black (until the window is
    // drawn, the capture shows the white root).
    const RECT band{0, sceneRect.bottom, width, height};
    Frame root;
    Census inBand, leftOfText;
    for (int i = 0; i < 60; ++i) {
        e2e::Pump(250);
        root = CaptureRoot(virtualScreen);
        ASSERT_FALSE(root.Empty()) << "the root window could not be read";
        inBand = Count(root, virtualScreen, band);
        if (inBand.leftmostBright <= 0) continue;
        leftOfText = Count(root, virtualScreen, RECT{0, band.top, inBand.leftmostBright, band.bottom});
        if (inBand.leftmostBright < width - 60 && leftOfText.bright + leftOfText.other == 0) break;
    }
    root.SavePng(std::string(FACETRY_E2E_SHOTS) + "/monitors-" + g_layout + ".png");
    EXPECT_GT(inBand.bright, 0) << "the banner shows in the primary monitor's band";
    EXPECT_LT(inBand.leftmostBright, width - 60);
    EXPECT_GT(inBand.leftmostBright, width - 400) << "the text has only just come in from the right edge";
    EXPECT_EQ(leftOfText.bright + leftOfText.other, 0) << "the band is black left of the text";

    // The scene, from the offscreen window that holds its frame: the
    // picture in the middle of the primary monitor's scene area.
    const Frame frame = scene_e2e::CaptureGlWindow(width, sceneRect.bottom);
    ASSERT_FALSE(frame.Empty()) << "the scene's frame could not be read";
    frame.SavePng(std::string(FACETRY_E2E_SHOTS) + "/monitors-scene-" + g_layout + ".png");
    EXPECT_TRUE(scene_e2e::ColorAt(frame, width / 2, sceneRect.bottom / 2, red));
    EXPECT_TRUE(scene_e2e::BlackAt(frame, 8, 8));

    // Without a scene there the root shows the saver window's black, not
    // the desktop. (Over a scene it shows whatever lay there before, as
    // over the primary's: this Wine never copies a GL child to the screen.)
    if (!everyMonitor) {
        const Census second = Count(root, virtualScreen, monitors.secondary);
        EXPECT_EQ(second.bright + second.other, 0) << "the second monitor shows black, not the desktop";
        EXPECT_GT(second.black, 0);
    }

    // The other monitor's scene window covers it whole, and its frame (of
    // that monitor's size) shows the panel's back.
    const int secondWidth = monitors.secondary.right - monitors.secondary.left;
    const int secondHeight = monitors.secondary.bottom - monitors.secondary.top;
    ASSERT_NE(secondWidth * 1000 + secondHeight, width * 1000 + sceneRect.bottom) << "the frames are told by size";
    HWND other = nullptr;
    for (HWND child = FindWindowExA(window, nullptr, scene_e2e::kSceneClass, nullptr); child;
         child = FindWindowExA(window, child, scene_e2e::kSceneClass, nullptr))
        if (child != scene) other = child;
    const Frame secondFrame = scene_e2e::CaptureGlWindow(secondWidth, secondHeight);
    if (everyMonitor) {
        ASSERT_NE(other, nullptr) << "a scene window on the other monitor";
        const RECT otherRect = e2e::ScreenRectOf(other);
        EXPECT_EQ(otherRect.left, monitors.secondary.left);
        EXPECT_EQ(otherRect.top, monitors.secondary.top);
        EXPECT_EQ(otherRect.right, monitors.secondary.right);
        EXPECT_EQ(otherRect.bottom, monitors.secondary.bottom);
        ASSERT_FALSE(secondFrame.Empty()) << "the other monitor's frame could not be read";
        secondFrame.SavePng(std::string(FACETRY_E2E_SHOTS) + "/monitors-second-scene-" + g_layout + ".png");
        EXPECT_TRUE(scene_e2e::ColorAt(secondFrame, secondWidth / 2, secondHeight / 2, blue))
            << "the same show from another point: the panel's back";
        EXPECT_TRUE(scene_e2e::BlackAt(secondFrame, 8, 8));
    } else {
        EXPECT_EQ(other, nullptr) << "no scene on the other monitor";
        EXPECT_TRUE(secondFrame.Empty()) << "no frame of the other monitor's size";
    }

    // The mouse moved on either monitor ends the saver.
    ASSERT_TRUE(process.Running());
    const RECT& moved = everyMonitor ? monitors.secondary : monitors.primary;
    ASSERT_TRUE(MoveMouseTo((moved.left + moved.right) / 2 + 5, (moved.top + moved.bottom) / 2 + 5, virtualScreen));
    EXPECT_TRUE(process.WaitForExit(10000)) << "mouse movement on " << (everyMonitor ? "the second" : "the primary")
                                            << " monitor ends the saver";
    ForgetSettings(showName);
}

INSTANTIATE_TEST_SUITE_P(Shows, TwoMonitors, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "OnEveryMonitor" : "OnThePrimaryOnly"; });

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc == 2) g_layout = argv[1];
    return RUN_ALL_TESTS();
}
