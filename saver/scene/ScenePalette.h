#pragma once
// The scene palette for displays whose pixel format needs one: a ramp per
// colour component as the format lays the index bits out, and on the
// common 3-3-2 layout the twelve system colours written over it.

#include <array>
#include <cstdint>

struct PaletteColor {
    std::uint8_t red = 0, green = 0, blue = 0;
};

// How a pixel format lays a colour index's bits out (as it describes them).
struct ColorLayout {
    int colorBits = 0;
    int redBits = 0, redShift = 0;
    int greenBits = 0, greenShift = 0;
    int blueBits = 0, blueShift = 0;
};

// The 8-bit intensity of a component of bitCount bits at shift in index:
// the integer nearest to v * 255 / (2^bitCount - 1); 0 for bit counts other
// than 1, 2 and 3.
std::uint8_t ComponentRamp(int index, int bitCount, int shift);

// The 256 entries of the scene palette for a format of this layout.
std::array<PaletteColor, 256> ScenePaletteTable(const ColorLayout& layout);
