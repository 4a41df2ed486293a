#pragma once
// Where the full-screen saver goes when the desktop spans several monitors.
// Screen coordinates put the primary monitor's top-left corner at (0, 0);
// a monitor left of or above it gives the virtual screen (the bounding
// rectangle of all monitors) a negative origin. The saver window covers
// the virtual screen; the show keeps to the primary monitor inside it.

#include <cstdint>

struct PixelRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct FullScreenLayout {
    PixelRect windowOnScreen;   // the saver window, in screen coordinates
    PixelRect primaryInWindow;  // the primary monitor, in the saver window's client coordinates
};

// virtualScreen: SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN, SM_CXVIRTUALSCREEN and
// SM_CYVIRTUALSCREEN as a rectangle; primaryWidth, primaryHeight:
// SM_CXSCREEN and SM_CYSCREEN. A system without several monitors reports
// an empty virtual screen: the window then covers the primary monitor. The
// window always covers the primary monitor whole.
FullScreenLayout LayOutFullScreen(PixelRect virtualScreen, std::int32_t primaryWidth, std::int32_t primaryHeight);

// A rectangle of the saver window's client coordinates in screen
// coordinates, for drawing on the screen's device context.
PixelRect WindowToScreen(const FullScreenLayout& layout, PixelRect inWindow);

// A monitor's rectangle of screen coordinates in the saver window's client
// coordinates, cut to the window: where that monitor's scene goes.
PixelRect ScreenToWindow(const FullScreenLayout& layout, PixelRect onScreen);
