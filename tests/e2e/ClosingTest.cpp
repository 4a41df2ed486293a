// What ends the full-screen saver, with real input from the X server
// (xdotool): mouse jitter of a few pixels leaves it running; a move beyond
// the threshold, a mouse button and a key end it, and so does the loss of
// activation to another program's window.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/e2e/scene/SceneCapture.h"
#include "tests/e2e/support/E2E.h"
#include "tests/e2e/support/SaverFolder.h"

namespace {

constexpr char kSaverClass[] = "WindowsScreenSaverClass";
constexpr char kSceneClass[] = "3DOpenGLWnd";
constexpr DWORD kStartTimeout = 15000;

struct Case {
    const char* what;
    std::string input;  // xdotool commands, run as a shell script once the saver runs
    bool ends;
    bool activateOther = false;  // then another window of this process is brought to the front
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class ClosingTest : public testing::TestWithParam<Case> {};

// A window of this process, which the loss-of-activation case brings to the
// front.
HWND OtherWindow() {
    static HWND window = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = "FacetryClosingTestWindow";
        RegisterClassA(&wc);
        return CreateWindowExA(0, wc.lpszClassName, "Facetry closing test: another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 120,
                               nullptr, nullptr, wc.hInstance, nullptr);
    }();
    return window;
}

TEST_P(ClosingTest, EndsTheSaverOrNot) {
    const Case& c = GetParam();
    ASSERT_NE(OtherWindow(), nullptr);
    e2e::SaverFolder saver("Closing Show", FACETRY_SCR);
    saver.WriteShow(e2e::SaverFolder::PanelShow("Closing Show"));
    // The pointer rests in the middle of the screen when the saver starts.
    ASSERT_TRUE(scene_e2e::RunUnixShell("xdotool mousemove 512 384"));
    e2e::Pump(300);

    e2e::Process process;
    ASSERT_TRUE(process.Start(saver.Scr(), "/s"));
    HWND window = e2e::WaitForTopLevelWindow(process, kSaverClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout), nullptr);
    e2e::Pump(1000);
    ASSERT_TRUE(process.Running()) << "the saver runs before any input";

    if (!c.input.empty()) {
        ASSERT_TRUE(scene_e2e::RunUnixShell(c.input)) << c.what << ": " << c.input;
    }
    if (c.activateOther) {
        ASSERT_TRUE(SetForegroundWindow(OtherWindow()));
    }
    if (c.ends) {
        EXPECT_TRUE(process.WaitForExit(5000)) << c.what << " ends the saver";
        EXPECT_EQ(process.ExitCode(), 0u) << c.what;
    } else {
        EXPECT_FALSE(process.WaitForExit(2000)) << c.what << " leaves the saver running";
        PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_TRUE(process.WaitForExit(10000));
    }
}

// The pointer starts at (512, 384); the threshold is more than 4 pixels
// along either axis from there. Absolute moves, so that no pointer
// acceleration changes the distances.
INSTANTIATE_TEST_SUITE_P(
    Input, ClosingTest,
    testing::Values(
        Case{"mouse jitter within 4 pixels",
             "for at in '515 384' '511 380' '516 388' '508 384' '512 383' '516 380' '512 384'; do\n"
             "  xdotool mousemove $at; sleep 0.1\n"
             "done",
             false},
        Case{"a move of 5 pixels to the right", "xdotool mousemove 517 384", true},
        Case{"a move of 5 pixels up", "xdotool mousemove 512 379", true},
        Case{"a wide move", "xdotool mousemove 900 700", true},
        Case{"the left button", "xdotool click 1", true},
        Case{"the right button", "xdotool click 3", true},
        Case{"a key", "xdotool key space", true},
        Case{"a key with Alt", "xdotool key alt+x", true},
        // Without a window manager, an X focus change does not move Wine's
        // activation; another program bringing its window to the front does.
        Case{"another program's window coming to the front", "", true, true}));

}  // namespace
