/*
 * Checks how a picture's width and height become the edge of its square texture: the mean of the
 * two sides, floored to a power of two, then capped. One table tests the flooring alone, one the
 * whole rule with the size limit of the GL, and one the rule that showmaker reports, which takes
 * no such limit. The last test also asks the saver's function with a limit of 32768, so that both
 * functions must agree on each picture in its table.
 */
#include <gtest/gtest.h>

#include "saver/scene/TextureEdge.h"

namespace {

struct FloorCase {
    std::int32_t n;
    std::int32_t power;
};

class Floor : public testing::TestWithParam<FloorCase> {};

TEST_P(Floor, TakesThePowerOfTwoAtOrBelow) { EXPECT_EQ(FloorPowerOfTwo(GetParam().n), GetParam().power); }

// The values 560, 896 and 1750 are the means of 640 x 480, 1024 x 768 and 2000 x 1500, so they tie
// this table to the one for pictures. From 32768 on the result stays at 32768, and negative
// numbers give that too, as they would when read as unsigned.
INSTANTIATE_TEST_SUITE_P(Values, Floor,
                         testing::Values(FloorCase{0, 0}, FloorCase{1, 1}, FloorCase{2, 2}, FloorCase{3, 2},
                                         FloorCase{4, 4}, FloorCase{7, 4}, FloorCase{560, 512},
                                         FloorCase{896, 512}, FloorCase{1750, 1024}, FloorCase{16384, 16384},
                                         FloorCase{32767, 16384}, FloorCase{32768, 32768},
                                         FloorCase{100000, 32768}, FloorCase{INT32_MAX, 32768},
                                         FloorCase{-1, 32768}, FloorCase{INT32_MIN, 32768}));

struct EdgeCase {
    std::int32_t width, height, maxSize, edge;
};

// The cases run with the GL's limit as a third input, and a limit of 0 must give 0.
class Edge : public testing::TestWithParam<EdgeCase> {};

TEST_P(Edge, IsTheMeanOfTheSidesFlooredAndCapped) {
    const EdgeCase& c = GetParam();
    EXPECT_EQ(TextureEdgeFor(c.width, c.height, c.maxSize), c.edge);
}

// The halving drops the remainder: 2 x 1 gives 3 / 2 = 1, and 8190 x 1 gives 4095, which floors to
// 2048, while 8191 x 1 reaches 4096 exactly. A long narrow picture counts by its mean as well: 800
// x 100 gives 450 and so 256.
INSTANTIATE_TEST_SUITE_P(Pictures, Edge,
                         testing::Values(EdgeCase{640, 480, 16384, 512}, EdgeCase{1024, 768, 16384, 512},
                                         EdgeCase{2000, 1500, 16384, 1024}, EdgeCase{2000, 1500, 256, 256},
                                         EdgeCase{2000, 1500, 1024, 1024}, EdgeCase{1, 1, 16384, 1},
                                         EdgeCase{2, 1, 16384, 1}, EdgeCase{800, 100, 16384, 256},
                                         EdgeCase{8000, 6000, 4096, 4096},
                                         // no GL context to ask: no texture
                                         EdgeCase{640, 480, 0, 0},
                                         // never above the square of the largest decoded picture,
                                         // whatever the GL would take
                                         EdgeCase{4096, 4096, 16384, 4096}, EdgeCase{8190, 8190, 16384, 4096},
                                         EdgeCase{16000, 1000, 16384, 4096}, EdgeCase{65500, 256, 16384, 4096},
                                         EdgeCase{16000, 1000, 2048, 2048}, EdgeCase{8191, 1, 16384, 4096},
                                         EdgeCase{8190, 1, 16384, 2048},
                                         // header fields near their limits do not overflow the sum
                                         EdgeCase{INT32_MAX, INT32_MAX, 16384, 4096},
                                         EdgeCase{-1, -1, 16384, 4096}));

// What showmaker reports: the same rule before a GL implementation cuts it.
class PictureEdge : public testing::TestWithParam<EdgeCase> {};

// The maxSize of these cases is 0 and is not read; 32768 stands in for the GL's limit, high enough
// that only the rule's own cap of 4096 can cut.
TEST_P(PictureEdge, IsTheSaversEdgeOnTheLargestGl) {
    const EdgeCase& c = GetParam();
    EXPECT_EQ(PictureTextureEdge(c.width, c.height), c.edge);
    EXPECT_EQ(TextureEdgeFor(c.width, c.height, 32768), c.edge);
}

// 65500 x 256 has the mean 32878, which floors to 32768 and is then capped at 4096; 3000 x 2000
// has the mean 2500 and stays below the cap at 2048.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureEdge,
                         testing::Values(EdgeCase{640, 480, 0, 512}, EdgeCase{1, 1, 0, 1}, EdgeCase{0, 0, 0, 0},
                                         EdgeCase{4096, 4096, 0, 4096}, EdgeCase{16000, 1000, 0, 4096},
                                         EdgeCase{65500, 256, 0, 4096}, EdgeCase{6000, 4000, 0, 4096},
                                         EdgeCase{3000, 2000, 0, 2048}));

}  // namespace
