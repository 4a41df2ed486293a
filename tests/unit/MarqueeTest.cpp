#include <gtest/gtest.h>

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

}  // namespace
