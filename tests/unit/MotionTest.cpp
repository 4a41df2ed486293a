/*
 * Checks the angle and timer arithmetic of the scene's motion by stepping it tick by tick. Shape
 * angles are held to their range of 0 to 359. Page turns are run by TicksToLand until a tick
 * reports a landing, and the angles shown on the way are inspected. A table of steps fixes the
 * tick of landing, both for a turn from angle 0 and for one that starts at PageAngleAfterRest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "saver/scene/Motion.h"

namespace {

TEST(ShapeAngle, RunsDownThroughZeroAndWrapsUpAt360) {
    std::uint32_t x = 0;
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(x);
        // The angle is unsigned, so a step down from 0 has to wrap by a full turn: 0 - 3 gives
        // 357.
        x = StepShapeAngle(x, -3);
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 357, 354, 351}));
    EXPECT_EQ(StepShapeAngle(300, 127), 67u);
    EXPECT_EQ(StepShapeAngle(359, 1), 0u);
    EXPECT_EQ(StepShapeAngle(0, -128), 232u);
    EXPECT_EQ(StepShapeAngle(45, 0), 45u);
}

TEST(ShapeAngle, StaysWithin0To359InBothDirections) {
    for (const std::int8_t step : {std::int8_t{-128}, std::int8_t{-7}, std::int8_t{13}, std::int8_t{127}}) {
        std::uint32_t angle = 0;
        for (int i = 0; i < 1000; ++i) {
            angle = StepShapeAngle(angle, step);
            ASSERT_LT(angle, 360u) << int{step} << " tick " << i;
        }
    }
}

// Ticks a page from start until it lands (at most limit ticks); 0 when it
// never does. Every angle shown is kept.
int TicksToLand(std::uint32_t start, std::int8_t step, std::vector<std::uint32_t>& shown, int limit = 5000) {
    std::uint32_t angle = start;
    for (int tick = 1; tick <= limit; ++tick) {
        const PageTick t = StepPageAngle(angle, step);
        angle = t.yAngle;
        shown.push_back(angle);
        if (t.landed) return tick;
    }
    return 0;
}

struct PageCase {
    int step;
    int firstLanding;   // tick of the first turn from creation (angle 0); 0: never
    int secondLanding;  // tick of the turn after a rest; 0: never
};

class PageTurnTest : public testing::TestWithParam<PageCase> {};

TEST_P(PageTurnTest, LandsOnTheTickOfTheTable) {
    const PageCase& c = GetParam();
    const auto step = static_cast<std::int8_t>(c.step);
    std::vector<std::uint32_t> first;
    // A step of -5 covers the half turn from 0 down to 180 in 36 ticks; -1 takes 179 and not 180,
    // because 270 is skipped.
    EXPECT_EQ(TicksToLand(0, step, first), c.firstLanding);
    EXPECT_EQ(std::count(first.begin(), first.end(), 270u), 0) << "270 is never shown";
    // A page that does not land has no rest to start from, so its second column is not checked.
    if (c.firstLanding == 0) return;
    std::vector<std::uint32_t> second;
    EXPECT_EQ(TicksToLand(PageAngleAfterRest(step), step, second), c.secondLanding);
}

INSTANTIATE_TEST_SUITE_P(Steps, PageTurnTest,
                         testing::Values(PageCase{-5, 36, 35}, PageCase{-1, 179, 178}, PageCase{-10, 18, 17},
                                         PageCase{-7, 0, 0}, PageCase{5, 36, 0}, PageCase{0, 0, 0}));

TEST(PageAngle, ShowsTheAnglesOfAFallingTurn) {
    std::vector<std::uint32_t> shown;
    ASSERT_EQ(TicksToLand(0, -5, shown), 36);
    const std::vector<std::uint32_t> start(shown.begin(), shown.begin() + 3);
    EXPECT_EQ(start, (std::vector<std::uint32_t>{355, 350, 345}));
    // ..., 275, 271, 265, ...: 271 stands where 270 would.
    const auto at = std::find(shown.begin(), shown.end(), 275u);
    ASSERT_NE(at, shown.end());
    // 275 comes on tick 17 of 36, so the two angles after it exist.
    EXPECT_EQ(*(at + 1), 271u);
    EXPECT_EQ(*(at + 2), 265u);
    EXPECT_EQ(shown.back(), 180u);

    // TicksToLand appends, so the first run's angles must go before 271 is searched for.
    shown.clear();
    ASSERT_EQ(TicksToLand(0, -1, shown), 179);
    const auto at271 = std::find(shown.begin(), shown.end(), 271u);
    ASSERT_NE(at271, shown.end());
    EXPECT_EQ(*(at271 + 1), 269u) << "a step of -1 goes from 271 straight to 269";
}

TEST(Periods, FollowTheShowSettings) {
    EXPECT_EQ(MotionPeriod(false), 25u);
    EXPECT_EQ(MotionPeriod(true), 1200u);
    EXPECT_EQ(RestPeriod(3), 3000u);
    EXPECT_EQ(RestPeriod(0), 0u);
    // 200 as written, not -56 seconds (a period of about 49 days as unsigned).
    EXPECT_EQ(RestPeriod(static_cast<std::int8_t>(200)), 200000u);
}

}  // namespace
