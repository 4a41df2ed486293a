#include <gtest/gtest.h>

#include "saver/scene/ScenePalette.h"

namespace {

struct RampCase {
    int bits;
    std::vector<int> intensities;
};

class Ramp : public testing::TestWithParam<RampCase> {};

TEST_P(Ramp, SpreadsTheComponentEvenlyFromBlackToFull) {
    const RampCase& c = GetParam();
    for (std::size_t v = 0; v < c.intensities.size(); ++v) {
        // The component sits at shift 2 with other bits on either side.
        const int index = static_cast<int>(v << 2) | 0x3 | (0xE0 & ~(((1 << c.bits) - 1) << 2));
        EXPECT_EQ(ComponentRamp(index, c.bits, 2), c.intensities[v]) << "value " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Bits, Ramp,
                         testing::Values(RampCase{1, {0, 255}}, RampCase{2, {0, 85, 170, 255}},
                                         RampCase{3, {0, 36, 73, 109, 146, 182, 219, 255}}));

TEST(Ramp, OtherBitCountsGiveNothing) {
    for (int bits : {0, 4, 5, 8, -1})
        for (int index : {0, 1, 127, 255}) EXPECT_EQ(ComponentRamp(index, bits, 0), 0) << bits << " " << index;
}

TEST(Ramp, TheComponentWrapsAtItsBitCount) {
    // Bits above the component belong to the others.
    EXPECT_EQ(ComponentRamp(0xFF, 2, 6), 255);
    EXPECT_EQ(ComponentRamp(0x40, 2, 6), 85);
    EXPECT_EQ(ComponentRamp(0x09, 3, 0), 36);
}

constexpr ColorLayout kThreeThreeTwo{8, 3, 0, 3, 3, 2, 6};

void ExpectColor(const PaletteColor& color, int red, int green, int blue) {
    EXPECT_EQ(color.red, red);
    EXPECT_EQ(color.green, green);
    EXPECT_EQ(color.blue, blue);
}

TEST(ScenePalette, TheCommonLayoutCarriesTheSystemColours) {
    const auto table = ScenePaletteTable(kThreeThreeTwo);
    ExpectColor(table[0], 0, 0, 0);
    ExpectColor(table[3], 128, 0, 0);
    ExpectColor(table[91], 128, 128, 128);
    ExpectColor(table[255], 255, 255, 255);
    ExpectColor(table[173], 192, 192, 192);
    ExpectColor(table[247], 255, 251, 240);
    // Elsewhere the ramp: 0b10'011'101 is blue 2, green 3, red 5.
    ExpectColor(table[0x9D], 182, 109, 170);
}

TEST(ScenePalette, AnotherLayoutGetsTheRampAlone) {
    // Blue in the low bits: the same eight bits, another layout.
    const ColorLayout bgr{8, 3, 5, 3, 2, 2, 0};
    const auto table = ScenePaletteTable(bgr);
    // 3 = blue 3, nothing else: no system colour written over it.
    ExpectColor(table[3], 0, 0, 255);
    ExpectColor(table[91], 73, 219, 255);  // 010 110 11

    const ColorLayout fourBits{8, 4, 0, 2, 4, 2, 6};
    const auto noRed = ScenePaletteTable(fourBits);
    for (const PaletteColor& color : noRed) EXPECT_EQ(color.red, 0);
    ExpectColor(noRed[0xFF], 0, 255, 255);
}

}  // namespace
