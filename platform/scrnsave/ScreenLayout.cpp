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
    return {window, PixelRect{primary.left - window.left, primary.top - window.top, primary.right - window.left,
                              primary.bottom - window.top}};
}

PixelRect WindowToScreen(const FullScreenLayout& layout, PixelRect inWindow) {
    const std::int32_t dx = layout.windowOnScreen.left, dy = layout.windowOnScreen.top;
    return {inWindow.left + dx, inWindow.top + dy, inWindow.right + dx, inWindow.bottom + dy};
}
