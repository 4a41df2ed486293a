// A frame written as PNG on Linux: a binary PPM beside the file, which
// ImageMagick turns into the PNG.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/FramePixels.h"

namespace scene_e2e {

namespace {

std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

bool Frame::SavePng(const std::string& unixPath) const {
    const std::string ppm = unixPath + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        if (!out) return false;
    }
    const int status = std::system(("convert " + Quoted(ppm) + " " + Quoted(unixPath)).c_str());
    std::remove(ppm.c_str());
    return status == 0;
}

}  // namespace scene_e2e
