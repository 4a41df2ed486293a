#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "saver/picture/DecodeScale.h"

namespace {

struct ScaleCase {
    std::uint32_t width, height;
    std::uint32_t denominator;  // 0: not decoded at all
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.width << " × " << c.height; }

class DecodeScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DecodeScale, IsTheSmallestReductionWithinTheBound) {
    EXPECT_EQ(DecodeScaleDenominator(GetParam().width, GetParam().height), GetParam().denominator);
}

constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;

INSTANTIATE_TEST_SUITE_P(
    Sizes, DecodeScale,
    ::testing::Values(ScaleCase{1, 1, 1}, ScaleCase{4096, 4096, 1},  // exactly 16 Mpixel: as it is
                      ScaleCase{16777216, 1, 1},                     // the bound as one row
                      ScaleCase{16777217, 1, 2},                     // one pixel above
                      ScaleCase{4097, 4096, 2}, ScaleCase{6000, 4000, 2},
                      ScaleCase{8192, 8192, 2},  // exactly the bound at a half
                      ScaleCase{8193, 8192, 4},  // a half rounds up to 4097 × 4096
                      ScaleCase{16384, 16384, 4}, ScaleCase{16385, 16384, 8}, ScaleCase{30000, 30000, 8},
                      ScaleCase{32768, 32768, 8},   // exactly the bound at an eighth
                      ScaleCase{32769, 32768, 0},   // an eighth rounds up to 4097 × 4096
                      ScaleCase{1, 134217728, 8},   // one column stays one column
                      ScaleCase{1, 134217729, 0}, ScaleCase{40000, 40000, 0}, ScaleCase{65535, 65535, 0},
                      ScaleCase{kMax32, 1, 0},
                      ScaleCase{kMax32, kMax32, 0}));  // a product past 63 bits

struct DimensionCase {
    std::uint32_t size, denominator;
    std::uint64_t scaled;
};

void PrintTo(const DimensionCase& c, std::ostream* os) { *os << c.size << " / " << c.denominator; }

class ScaledSize : public ::testing::TestWithParam<DimensionCase> {};

// The decoder rounds a reduced dimension up: no pixel of the picture is lost.
TEST_P(ScaledSize, RoundsUp) { EXPECT_EQ(ScaledDimension(GetParam().size, GetParam().denominator), GetParam().scaled); }

INSTANTIATE_TEST_SUITE_P(Dimensions, ScaledSize,
                         ::testing::Values(DimensionCase{6000, 2, 3000}, DimensionCase{4001, 2, 2001},
                                           DimensionCase{1, 8, 1}, DimensionCase{9, 8, 2}, DimensionCase{7, 4, 2},
                                           DimensionCase{kMax32, 1, kMax32}, DimensionCase{kMax32, 8, 536870912}));

}  // namespace
