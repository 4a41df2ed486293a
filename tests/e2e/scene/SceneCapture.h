#pragma once
// What the scene window shows, read from the X server, and solid-colour
// JPEG pictures to build shows from.
//
// Wine 8 renders an OpenGL child window into an offscreen X window (parked
// under a 1 × 1 window at -1, -1) and does not copy it into the saver
// window on this X server, so neither GDI nor a capture of the root window
// sees the frame. The offscreen window holds exactly the frame the scene
// window draws; the tests read it with ImageMagick's import, started as a
// Unix program from the Wine process.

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
    bool SavePng(const std::string& unixPath) const;
};

// The frame of the (single) GL window of width × height; empty when there
// is none or it cannot be read.
Frame CaptureGlWindow(int width, int height);

// Runs a shell command line as a Unix program; true when it exits with 0.
bool RunUnixShell(const std::string& script);

// A baseline JPEG of one colour.
std::vector<std::uint8_t> SolidJpeg(int width, int height, Rgb color);

// The mean colour of the pixels that are not black, and how many they are:
// a still shape's front face alone.
Rgb MeanOfLitPixels(const Frame& frame, int& lit);

// A photo's mean colour, as ImageMagick averages it; false when it cannot.
bool MeanOfPhoto(const std::string& unixPhoto, Rgb& mean);

bool Near(Rgb a, Rgb b, int tolerance = 40);
bool IsBlack(Rgb a, int level = 24);

std::string UnixTempPath(const std::string& name);  // under /tmp, unique to this process
std::string WindowsPathOfUnix(const std::string& unixPath);

}  // namespace scene_e2e
