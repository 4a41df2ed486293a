#include <gtest/gtest.h>

#include <algorithm>

#include "saver/shell/Marquee.h"

namespace {

TEST(Marquee, FirstTickBlanksTheBandAndStartsJustOffScreen) {
    const MarqueeTick first = StepMarquee(kMarqueeStart, 1024 + 300);
    EXPECT_TRUE(first.blankBand);
    EXPECT_EQ(first.offset, 0);
    const MarqueeTick second = StepMarquee(first.offset, 1024 + 300);
    EXPECT_FALSE(second.blankBand);
    EXPECT_EQ(second.offset, -4);
}

TEST(Marquee, AVeryWideBannerContinuesFromTheStartOffset) {
    const MarqueeTick tick = StepMarquee(kMarqueeStart, 30004);
    EXPECT_FALSE(tick.blankBand);
    EXPECT_EQ(tick.offset, kMarqueeStart - 4);
}

// A pass lasts wrapDistance / 4 + 1 ticks, counted from the tick that blanks.
TEST(Marquee, APassLastsAQuarterOfTheWrapDistancePlusOne) {
    for (const std::int32_t wrap : {1024 + 1, 1024 + 3000, 640 + 6, 800 + 2048 * 7}) {
        MarqueeTick tick = StepMarquee(kMarqueeStart, wrap);
        ASSERT_TRUE(tick.blankBand);
        int ticks = 1;
        do {
            tick = StepMarquee(tick.offset, wrap);
            ++ticks;
        } while (!tick.blankBand);
        EXPECT_EQ(ticks - 1, wrap / 4 + 1) << wrap;
    }
}

// On a screen 1024 wide, each drawing (its own opaque background plus the
// band cleared behind it) covers every pixel of the band that the drawing
// before it lit, so nothing of it trails behind the text.
TEST(Marquee, EachDrawingLeavesNothingOfThePreviousOneBehindTheText) {
    constexpr std::int32_t kWidth = 1024;
    for (const std::int32_t text : {1, 3, 4, 5, 83, 1500}) {
        const std::int32_t wrap = kWidth + text;
        MarqueeTick tick = StepMarquee(kMarqueeStart, wrap);
        for (int i = 0; i < wrap / 4; ++i) {
            const std::int32_t before = tick.offset;
            tick = StepMarquee(before, wrap);
            ASSERT_FALSE(tick.blankBand) << text << " at " << i;
            const BandSpan behind = BandBehindText(tick.offset, text);
            for (std::int32_t x = std::max(before, -kWidth); x < std::min(before + text, 0); ++x) {
                const bool drawn = x >= tick.offset && x < tick.offset + text;
                const bool cleared = x >= behind.left && x < behind.right;
                ASSERT_TRUE(drawn || cleared) << "text " << text << " at offset " << tick.offset << ", x " << x;
            }
        }
    }
}

}  // namespace
