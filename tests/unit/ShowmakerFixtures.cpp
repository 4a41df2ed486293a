#include "tests/unit/ShowmakerFixtures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/support/TestJpeg.h"

namespace fixtures {

RgbImage Quadrants(int width, int height, Rgb topLeft, Rgb topRight, Rgb bottomLeft, Rgb bottomRight) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const Rgb c = bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft);
            std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
        }
    }
    return image;
}

Rgb QuadrantColour(const RgbImage& image, int quadrant) {
    const int x = (quadrant % 2 == 0 ? 1 : 3) * image.width / 4;
    const int y = (quadrant < 2 ? 1 : 3) * image.height / 4;
    const std::uint8_t* p = image.At(x, y);
    return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Text(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

std::vector<std::uint8_t> Jpeg(const RgbImage& image, int quality) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!EncodeJpeg(image, quality, bytes, error)) std::abort();
    return bytes;
}

std::vector<std::uint8_t> WithOrientation(const std::vector<std::uint8_t>& jpeg, int orientation, bool bigEndian) {
    const auto u16 = [&](std::vector<std::uint8_t>& out, unsigned v) {
        if (bigEndian) out.insert(out.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
        else out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    };
    const auto u32 = [&](std::vector<std::uint8_t>& out, unsigned v) {
        if (bigEndian) { u16(out, v >> 16); u16(out, v & 0xFFFF); }
        else { u16(out, v & 0xFFFF); u16(out, v >> 16); }
    };
    // TIFF header, IFD0 with one entry: tag 0x0112, SHORT, count 1, value.
    std::vector<std::uint8_t> tiff;
    if (bigEndian) tiff.insert(tiff.end(), {'M', 'M'});
    else tiff.insert(tiff.end(), {'I', 'I'});
    u16(tiff, 42);
    u32(tiff, 8);
    u16(tiff, 1);
    u16(tiff, 0x0112);
    u16(tiff, 3);
    u32(tiff, 1);
    u16(tiff, static_cast<unsigned>(orientation));
    u16(tiff, 0);
    u32(tiff, 0);

    std::vector<std::uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    const std::size_t length = app1.size() + 2;
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

std::vector<std::uint8_t> CmykJpeg(int width, int height, bool ycck) {
    // Inverted ink: 255 means none. Red is full magenta and yellow, blue
    // full cyan and magenta, no black anywhere.
    testjpeg::Image image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.components = 4;
    image.samples.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool red = x < width / 2;
            std::uint8_t* p = image.samples.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                                      static_cast<std::size_t>(x)) * 4;
            p[0] = red ? 255 : 0;
            p[1] = 0;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    testjpeg::JpegOptions options;
    options.space = JCS_CMYK;
    options.ycck = ycck;
    options.subsampled = ycck;  // the library's own sampling for each
    options.quality = 95;
    return testjpeg::EncodeJpeg(image, options);
}

Scratch::Scratch() {
    std::random_device device;
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    path = std::filesystem::temp_directory_path() /
           ("showmaker-test-" + std::to_string(device()) + "-" + std::to_string(tick % 1000000));
    std::filesystem::create_directories(path);
}

Scratch::~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fixtures
