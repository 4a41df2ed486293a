/*
 * Builds a 256-entry colour table by cutting each index into its red, green and blue bits and
 * looking each part up in a ramp. ScenePaletteTable fills every entry this way first, then
 * overwrites the system colours if the layout matches exactly.
 */
#include "saver/scene/ScenePalette.h"

namespace {

constexpr std::uint8_t kRamp1[] = {0, 255};
constexpr std::uint8_t kRamp2[] = {0, 85, 170, 255};
constexpr std::uint8_t kRamp3[] = {0, 36, 73, 109, 146, 182, 219, 255};

struct Override {
    int entry;
    PaletteColor color;
};

// The system's static colours, where a 3-3-2 palette would otherwise put
// colours of its own.
constexpr Override kSystemColors[] = {
    {3, {128, 0, 0}},      {24, {0, 128, 0}},     {27, {128, 128, 0}},   {64, {0, 0, 128}},
    {67, {128, 0, 128}},   {88, {0, 128, 128}},   {173, {192, 192, 192}}, {181, {192, 220, 192}},
    {236, {166, 202, 240}}, {247, {255, 251, 240}}, {164, {160, 160, 164}}, {91, {128, 128, 128}},
};

// The override entry numbers fit this bit order only. Entry 173 is binary 10 101 101, blue 2,
// green 5, red 5, so the ramps give (182, 182, 170) before the override makes it (192, 192, 192).
bool IsThreeThreeTwo(const ColorLayout& layout) {
    return layout.colorBits == 8 && layout.redBits == 3 && layout.redShift == 0 && layout.greenBits == 3 &&
           layout.greenShift == 3 && layout.blueBits == 2 && layout.blueShift == 6;
}

}  // namespace

std::uint8_t ComponentRamp(int index, int bitCount, int shift) {
    // A shift outside the index's bits leaves no bits of it.
    const unsigned v = shift >= 0 && shift < 32 ? static_cast<unsigned>(index) >> shift : 0u;
    // The remainder drops the bits of components lying higher in the index: 173 >> 3 is 21, and 21
    // % 8 leaves green 5.
    switch (bitCount) {
    case 1:
        return kRamp1[v % 2];
    case 2:
        return kRamp2[v % 4];
    case 3:
        return kRamp3[v % 8];
    default:
        return 0;
    }
}

std::array<PaletteColor, 256> ScenePaletteTable(const ColorLayout& layout) {
    std::array<PaletteColor, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<std::size_t>(i)] = {ComponentRamp(i, layout.redBits, layout.redShift),
                                              ComponentRamp(i, layout.greenBits, layout.greenShift),
                                              ComponentRamp(i, layout.blueBits, layout.blueShift)};
    }
    if (IsThreeThreeTwo(layout))
        for (const Override& o : kSystemColors) table[static_cast<std::size_t>(o.entry)] = o.color;
    return table;
}
