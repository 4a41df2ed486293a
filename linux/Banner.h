#pragma once
// The show's banner along the bottom of the outer window: one line of
// white text on black, measured once, moved 4 pixels left every 200 ms by
// the saver's marquee arithmetic. Drawn with Xft in DejaVu Sans (found
// through fontconfig).

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <string>

#include "saver/show/ShowFile.h"

class Banner {
public:
    Banner(Display* display, Window window);
    ~Banner();
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    // Takes the show file's banner field (8-bit Windows text) and measures
    // it. False when the banner is empty or no font opens: no band then.
    bool Open(const char (&banner)[layout::kBannerSize]);

    // The band's height: one line of the font; 0 without a banner.
    int Height() const { return height; }

    // The window is bandWidth wide and the band starts at bandTop: where
    // the text wraps, as the saver measures it.
    void Place(int bandWidth, int bandTop);

    // One marquee step: the text moves on, the band is blanked where a
    // pass begins and behind the text.
    void Step();

    // Draws the band as it stands (after an exposure).
    void Redraw();

private:
    void Draw(bool blankBand);

    Display* display;
    Window window;
    XftFont* font = nullptr;
    XftDraw* draw = nullptr;
    Visual* visual = nullptr;
    Colormap colormap = 0;
    XftColor white{}, black{};
    bool colorsAllocated = false;
    std::u32string text;
    int height = 0;
    int textWidth = 0;
    int width = 0, top = 0;
    int wrapDistance = 0;
    int marqueeOffset;
};
