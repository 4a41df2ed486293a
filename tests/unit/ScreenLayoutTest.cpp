#include <gtest/gtest.h>

#include <ostream>

#include "platform/scrnsave/ScreenLayout.h"

// Found by GoogleTest beside the type, for readable failures.
void PrintTo(const PixelRect& r, std::ostream* out) {
    *out << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}

namespace {

struct Case {
    const char* layout;
    PixelRect virtualScreen;  // as the system metrics report it
    std::int32_t primaryWidth, primaryHeight;
    PixelRect window;   // expected, screen coordinates
    PixelRect primary;  // expected, saver window's client coordinates
};

class ScreenLayoutTest : public testing::TestWithParam<Case> {};

TEST_P(ScreenLayoutTest, CoversEveryMonitorAndFindsThePrimaryInside) {
    const Case& c = GetParam();
    const FullScreenLayout layout = LayOutFullScreen(c.virtualScreen, c.primaryWidth, c.primaryHeight);
    EXPECT_EQ(layout.windowOnScreen, c.window) << c.layout;
    EXPECT_EQ(layout.primaryInWindow, c.primary) << c.layout;
    // Back on the screen the primary monitor is where screen coordinates
    // put it: at the origin.
    EXPECT_EQ(WindowToScreen(layout, layout.primaryInWindow), (PixelRect{0, 0, c.primaryWidth, c.primaryHeight}))
        << c.layout;
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, ScreenLayoutTest,
    testing::Values(
        Case{"one monitor", {0, 0, 1024, 768}, 1024, 768, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
        Case{"a second monitor to the right", {0, 0, 1440, 600}, 800, 600, {0, 0, 1440, 600}, {0, 0, 800, 600}},
        Case{"a second monitor to the left", {-640, 0, 800, 600}, 800, 600, {-640, 0, 800, 600},
             {640, 0, 1440, 600}},
        Case{"a second monitor above", {0, -480, 800, 600}, 800, 600, {0, -480, 800, 600}, {0, 480, 800, 1080}},
        Case{"a taller monitor left of the primary, its top higher", {-1200, -300, 1920, 1080}, 1920, 1080,
             {-1200, -300, 1920, 1080}, {1200, 300, 3120, 1380}},
        Case{"monitors on both sides, the virtual screen reported short of the primary", {-1280, 0, 3200, 1024}, 1920, 1080, {-1280, 0, 3200, 1080},
             {1280, 0, 3200, 1080}},
        // Systems before multiple monitors report no virtual screen.
        Case{"no virtual screen reported", {0, 0, 0, 0}, 640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}}));

// Another monitor's scene goes where that monitor lies inside the window.
TEST(ScreenToWindow, PlacesEachMonitorInsideTheSaverWindow) {
    struct MonitorCase {
        const char* layout;
        PixelRect virtualScreen;
        PixelRect monitor;   // screen coordinates
        PixelRect inWindow;  // expected
    } const cases[] = {
        {"right of the primary", {0, 0, 1440, 600}, {800, 0, 1440, 480}, {800, 0, 1440, 480}},
        {"left of the primary", {-640, 0, 800, 600}, {-640, 0, 0, 480}, {0, 0, 640, 480}},
        {"above the primary", {0, -480, 800, 600}, {0, -480, 640, 0}, {0, 0, 640, 480}},
        {"the primary itself", {-640, 0, 800, 600}, {0, 0, 800, 600}, {640, 0, 1440, 600}},
        {"reaching past the virtual screen: cut", {0, 0, 1440, 600}, {800, -20, 1500, 480}, {800, 0, 1440, 480}},
        {"outside the window: nothing", {0, 0, 1440, 600}, {2000, 0, 2640, 480}, {}},
    };
    for (const MonitorCase& c : cases) {
        const FullScreenLayout layout = LayOutFullScreen(c.virtualScreen, 800, 600);
        EXPECT_EQ(ScreenToWindow(layout, c.monitor), c.inWindow) << c.layout;
    }
}

}  // namespace
