#pragma once
// A frame as the tests read it back from the X server, for every layer
// (the Windows saver under Wine and the Linux host), and the solid-colour
// pictures that the shows under test are made of.

#include <cstdint>
#include <string>
#include <vector>

namespace scene_e2e {

struct Rgb {
    int red = 0, green = 0, blue = 0;
};

// One solid colour per picture entry, so a pixel tells which picture is where.
inline const Rgb kEntryColors[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top row first, 3 bytes a pixel
    bool Empty() const { return rgb.empty(); }
    Rgb At(int x, int y) const;
    // Written through ImageMagick; each layer has its own way to start it.
    bool SavePng(const std::string& unixPath) const;
};

// A baseline JPEG of one colour.
std::vector<std::uint8_t> SolidJpeg(int width, int height, Rgb color);

// The mean colour of the pixels that are not black, and how many they are:
// a still shape's front face alone.
Rgb MeanOfLitPixels(const Frame& frame, int& lit);

bool Near(Rgb a, Rgb b, int tolerance = 40);
bool IsBlack(Rgb a, int level = 24);

}  // namespace scene_e2e
