/*
 * Pins down the numbers behind the scene's view: two distance tables read by index, and the ratio
 * of width to height.
 */
#include <gtest/gtest.h>

#include "saver/scene/FrameMath.h"

namespace {

TEST(Distances, FollowTheTablesAndHoldOutOfRangeIndexesAtTheirEnds) {
    const double shapes[] = {-12.0, -22.0, -26.0, -32.0};
    const double galleries[] = {-8.0, -10.0, -14.0, -18.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(ShapeDistance(i), shapes[i]);
        EXPECT_DOUBLE_EQ(GalleryDistance(i), galleries[i]);
    }
    // Any index below 0 takes the first entry, any above 3 the last, out to -128 and 127.
    EXPECT_DOUBLE_EQ(ShapeDistance(-1), -12.0);
    EXPECT_DOUBLE_EQ(ShapeDistance(-128), -12.0);
    EXPECT_DOUBLE_EQ(ShapeDistance(4), -32.0);
    EXPECT_DOUBLE_EQ(ShapeDistance(127), -32.0);
    EXPECT_DOUBLE_EQ(GalleryDistance(9), -18.0);
    EXPECT_DOUBLE_EQ(GalleryDistance(-9), -8.0);
}

TEST(AspectRatio, IsWidthOverHeightAndSurvivesAHeightOfZero) {
    EXPECT_NEAR(AspectRatio(1024, 768), 4.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(AspectRatio(768, 1024), 0.75);
    // A height of 0 counts as 1, which avoids a division by zero.
    EXPECT_DOUBLE_EQ(AspectRatio(640, 0), 640.0);
    EXPECT_DOUBLE_EQ(AspectRatio(0, 0), 0.0);
}

}  // namespace
