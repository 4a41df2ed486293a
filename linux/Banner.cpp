/*
 * Scrolls one line of white text leftward over a black band, drawn with Xft on a window it is
 * given. Open loads the font, colours and text and measures them, Place turns those measures into
 * the wrap distance, and Step and Redraw both paint through Draw at the current offset. Place must
 * follow a successful Open. Until it has set a wrap distance, Step and Redraw do nothing.
 */
#include "linux/Banner.h"

#include "saver/shell/Marquee.h"
#include "tools/showmaker/WindowsText.h"

namespace {

// About the height of the Windows desktop's default font.
constexpr char kFontPattern[] = "DejaVu Sans:pixelsize=13";

}  // namespace

Banner::Banner(Display* connection, Window outer)
    : display(connection), window(outer), marqueeOffset(kMarqueeStart) {}

Banner::~Banner() {
    // The flag is set only once both colours exist, so a half-finished Open leaves nothing here to
    // free twice.
    if (colorsAllocated) {
        XftColorFree(display, visual, colormap, &white);
        XftColorFree(display, visual, colormap, &black);
    }
    if (draw) XftDrawDestroy(draw);
    if (font) XftFontClose(display, font);
}

bool Banner::Open(const char (&banner)[layout::kBannerSize]) {
    const std::size_t length = BannerLength(banner);
    if (length == 0) return false;
    // Each byte becomes one 32-bit code point, the form that the Xft calls with 32 in their names
    // take.
    for (std::size_t i = 0; i < length; ++i) text += Windows1252CodePoint(static_cast<unsigned char>(banner[i]));

    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    const int screen = XScreenNumberOfScreen(attributes.screen);
    font = XftFontOpenName(display, screen, kFontPattern);
    if (!font) return false;
    // The window's own visual and colormap: it may be another client's.
    visual = attributes.visual;
    colormap = attributes.colormap;
    draw = XftDrawCreate(display, window, visual, colormap);
    if (!draw) return false;
    const XRenderColor whiteColor{0xffff, 0xffff, 0xffff, 0xffff}, blackColor{0, 0, 0, 0xffff};
    if (!XftColorAllocValue(display, visual, colormap, &whiteColor, &white)) return false;
    if (!XftColorAllocValue(display, visual, colormap, &blackColor, &black)) {
        // The flag is still false here, so the destructor would not free white.
        XftColorFree(display, visual, colormap, &white);
        return false;
    }
    colorsAllocated = true;

    XGlyphInfo extents{};
    XftTextExtents32(display, font, reinterpret_cast<const FcChar32*>(text.data()), static_cast<int>(text.size()),
                     &extents);
    // xOff is the advance, not the inked width, so spaces at the ends count too.
    textWidth = extents.xOff;
    height = font->ascent + font->descent;
    return true;
}

void Banner::Place(int bandWidth, int bandTop) {
    width = bandWidth;
    top = bandTop;
    // The text travels the band's width plus its own: a band of 800 and a text of 300 wrap after
    // 1100 pixels. Height is set last in Open, so a failed Open leaves 0 here and Draw is not
    // reached without a font.
    wrapDistance = height > 0 ? width + textWidth : 0;
}

void Banner::Step() {
    if (wrapDistance == 0) return;
    const MarqueeTick tick = StepMarquee(marqueeOffset, wrapDistance);
    marqueeOffset = tick.offset;
    Draw(tick.blankBand);
}

void Banner::Redraw() {
    if (wrapDistance != 0) Draw(true);
}

void Banner::Draw(bool blankBand) {
    if (blankBand) XftDrawRect(draw, &black, 0, top, static_cast<unsigned>(width), static_cast<unsigned>(height));
    const BandSpan behind = BandBehindText(marqueeOffset, textWidth);
    if (behind.left < behind.right)
        XftDrawRect(draw, &black, width + behind.left, top, static_cast<unsigned>(behind.right - behind.left),
                    static_cast<unsigned>(height));
    // White on an opaque black: the text's own width is painted first.
    const int x = width + marqueeOffset;
    // Offset 0 puts the text just past the right edge; with a width of 800, offset -100 starts it
    // at x 700.
    if (textWidth > 0) XftDrawRect(draw, &black, x, top, static_cast<unsigned>(textWidth), static_cast<unsigned>(height));
    XftDrawString32(draw, &white, font, x, top + font->ascent, reinterpret_cast<const FcChar32*>(text.data()),
                    static_cast<int>(text.size()));
    XFlush(display);
}
