/*
 * Works out the rectangle of a window that spans the monitors, and converts rectangles between its
 * coordinates and the screen's. Both conversions shift by the window's top-left corner, taken from
 * the layout that LayOutFullScreen returns.
 */
#include "platform/scrnsave/ScreenLayout.h"

#include <algorithm>

FullScreenLayout LayOutFullScreen(PixelRect virtualScreen, std::int32_t primaryWidth, std::int32_t primaryHeight) {
    const PixelRect primary{0, 0, primaryWidth, primaryHeight};
    PixelRect window = primary;
    if (virtualScreen.Width() > 0 && virtualScreen.Height() > 0) {
        window.left = std::min(virtualScreen.left, primary.left);
        window.top = std::min(virtualScreen.top, primary.top);
        window.right = std::max(virtualScreen.right, primary.right);
        window.bottom = std::max(virtualScreen.bottom, primary.bottom);
    }
    // With a 1280-wide monitor left of a 1920-wide primary, the window runs from -1280 to 1920 and
    // the primary lies at 1280 to 3200 inside it.
    return {window, PixelRect{primary.left - window.left, primary.top - window.top, primary.right - window.left,
                              primary.bottom - window.top}};
}

PixelRect WindowToScreen(const FullScreenLayout& layout, PixelRect inWindow) {
    const std::int32_t dx = layout.windowOnScreen.left, dy = layout.windowOnScreen.top;
    return {inWindow.left + dx, inWindow.top + dy, inWindow.right + dx, inWindow.bottom + dy};
}

PixelRect ScreenToWindow(const FullScreenLayout& layout, PixelRect onScreen) {
    const PixelRect& window = layout.windowOnScreen;
    const PixelRect cut{std::max(onScreen.left, window.left), std::max(onScreen.top, window.top),
                        std::min(onScreen.right, window.right), std::min(onScreen.bottom, window.bottom)};
    // A rectangle outside the window, or just touching its edge, comes back as all zeros, not with
    // a negative size.
    if (cut.left >= cut.right || cut.top >= cut.bottom) return {};
    return {cut.left - window.left, cut.top - window.top, cut.right - window.left, cut.bottom - window.top};
}
