#pragma once
// The banner's scroll arithmetic: 4 pixels left per tick; a pass ends when
// the text's left edge is more than wrapDistance left of the right edge.

#include <cstdint>

inline constexpr std::int32_t kMarqueeStart = -30000;
inline constexpr std::int32_t kMarqueeStep = 4;

struct MarqueeTick {
    std::int32_t offset;  // new marqueeOffset, relative to the saver's right edge
    bool blankBand;       // a new pass starts: the band is filled with black first
};

MarqueeTick StepMarquee(std::int32_t marqueeOffset, std::int32_t wrapDistance);

// A stretch of the band, in pixels relative to the saver's right edge;
// empty when left >= right.
struct BandSpan {
    std::int32_t left;
    std::int32_t right;
};

// The text's opaque background covers only its own width, so each step
// left leaves the previous drawing's right end behind: the band from the
// text's end to the band's right edge is cleared with each drawing.
BandSpan BandBehindText(std::int32_t marqueeOffset, std::int32_t textWidth);
