// The portable stretch of a picture onto its texture square: the positions
// it picks are those that the system's COLORONCOLOR stretch was seen to pick
// (the Windows tests compare the two texel for texel), and the square comes
// out upright, in blue-green-red order, with every fourth byte 255.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "saver/scene/TextureStretch.h"

namespace {

struct PickCase {
    int from, to;
    std::vector<int> columns, rows;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.from << " to " << c.to; }

class StretchPicks : public testing::TestWithParam<PickCase> {};

TEST_P(StretchPicks, TakeThePositionsTheSystemTakes) {
    EXPECT_EQ(StretchColumns(GetParam().from, GetParam().to), GetParam().columns);
    EXPECT_EQ(StretchRows(GetParam().from, GetParam().to), GetParam().rows);
}

// Read off the system's stretch of a picture whose every column (and row)
// holds its own index; rows count from the bottom, as in memory.
INSTANTIATE_TEST_SUITE_P(Sizes, StretchPicks,
                         testing::Values(PickCase{1, 1, {0}, {0}}, PickCase{4, 4, {0, 1, 2, 3}, {0, 1, 2, 3}},
                                         PickCase{5, 1, {4}, {4}}, PickCase{3, 2, {1, 2}, {0, 2}},
                                         PickCase{5, 3, {1, 2, 4}, {1, 2, 4}}, PickCase{4, 3, {0, 2, 3}, {0, 2, 3}},
                                         PickCase{6, 4, {1, 2, 4, 5}, {0, 2, 3, 5}},
                                         PickCase{10, 4, {2, 4, 7, 9}, {1, 4, 6, 9}},
                                         PickCase{2, 3, {0, 0, 1}, {0, 1, 1}},
                                         PickCase{3, 7, {0, 0, 1, 1, 1, 2, 2}, {0, 0, 1, 1, 1, 2, 2}},
                                         PickCase{1, 3, {0, 0, 0}, {0, 0, 0}}));

// An "F", red on blue, 6 x 5, onto a 12-texel square: each pixel becomes a
// 2 x 2 block for columns and a taller one for rows, never mirrored.
TEST(StretchToSquare, KeepsThePictureUprightAndItsColoursInPlace) {
    const char* const f[] = {"XXXX..", "X.....", "XXX...", "X.....", "X....."};  // top row first
    constexpr int width = 6, height = 5, edge = 12;
    constexpr std::size_t stride = 20;  // 18 bytes padded to 4
    std::vector<std::uint8_t> bits(stride * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &bits[static_cast<std::size_t>(height - 1 - y) * stride + x * 3];
            const bool red = f[y][x] == 'X';
            pixel[0] = red ? 0 : 255;  // blue
            pixel[1] = 0;
            pixel[2] = red ? 255 : 0;  // red
        }
    }
    std::vector<std::uint32_t> square(edge * edge);
    StretchToSquare(bits.data(), width, height, stride, square.data(), edge);
    const std::vector<int> columns = StretchColumns(width, edge), rows = StretchRows(height, edge);
    for (int y = 0; y < edge; ++y) {
        for (int x = 0; x < edge; ++x) {
            const int top = height - 1 - rows[static_cast<std::size_t>(y)];
            const bool red = f[top][columns[static_cast<std::size_t>(x)]] == 'X';
            EXPECT_EQ(square[static_cast<std::size_t>(y * edge + x)], red ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;
        }
    }
    EXPECT_EQ(square[0], 0xFFFF0000u) << "bottom left: the stem of the F, red";
    EXPECT_EQ(square[edge * edge - 1], 0xFF0000FFu) << "top right: blue";
    EXPECT_EQ(square[(edge - 1) * edge], 0xFFFF0000u) << "top left: red";
}

}  // namespace
