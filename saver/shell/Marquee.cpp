/*
 * Steps a leftward text scroll and finds the strip to clear behind it; the caller keeps the
 * offset.
 */
#include "saver/shell/Marquee.h"

MarqueeTick StepMarquee(std::int32_t marqueeOffset, std::int32_t wrapDistance) {
    const std::int32_t offset = marqueeOffset - kMarqueeStep;
    // With wrapDistance 1000, offset -1000 still stands; the next step, -1004, restarts at 0.
    if (offset < -wrapDistance) return {0, true};
    return {offset, false};
}

BandSpan BandBehindText(std::int32_t marqueeOffset, std::int32_t textWidth) {
    return {marqueeOffset + textWidth, 0};
}
