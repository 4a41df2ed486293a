#pragma once
// Fixtures for the picture pipeline's tests: pictures encoded here with
// libjpeg, a plain reference decode of the same stream, scratch files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tests/support/TempPath.h"
#include "tests/support/TestJpeg.h"

namespace picturetest {

using Bytes = std::vector<std::uint8_t>;

// A file of the test's own in the temporary folder, removed at the end.
class ScratchPath {
public:
    explicit ScratchPath(const std::string& suffix) {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path = test_support::TempPath(name + suffix).string();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    ~ScratchPath() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;
    const char* Path() const { return path.c_str(); }

private:
    std::string path;
};

inline void WriteBytes(const char* path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Empty when the file is missing. In one read: bitmaps of 16 Mpixel are 48 MB.
inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline std::uint32_t U32At(const Bytes& b, std::size_t offset) {
    return static_cast<std::uint32_t>(b.at(offset)) | static_cast<std::uint32_t>(b.at(offset + 1)) << 8 |
           static_cast<std::uint32_t>(b.at(offset + 2)) << 16 | static_cast<std::uint32_t>(b.at(offset + 3)) << 24;
}

inline std::uint16_t U16At(const Bytes& b, std::size_t offset) {
    return static_cast<std::uint16_t>(b.at(offset) | b.at(offset + 1) << 8);
}

using testjpeg::EncodeJpeg;
using testjpeg::Image;
using testjpeg::JpegOptions;

// Where the start-of-frame segment of a JPEG stream lies, or 0 when it has
// none; found by walking the stream's segments.
inline std::size_t FrameHeaderAt(const Bytes& jpeg) {
    std::size_t at = 2;
    while (at + 9 < jpeg.size() && jpeg[at] == 0xFF) {
        const std::uint8_t marker = jpeg[at + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return at;
        at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
    return 0;
}

// A stream whose frame header claims width × height: a file of a few
// hundred bytes that the decoder takes for a picture of that size.
inline Bytes ClaimingSize(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
    const std::size_t sof = FrameHeaderAt(jpeg);
    EXPECT_NE(sof, 0u) << "no frame header";
    if (sof == 0) return jpeg;
    jpeg[sof + 5] = static_cast<std::uint8_t>(height >> 8);  // big-endian
    jpeg[sof + 6] = static_cast<std::uint8_t>(height);
    jpeg[sof + 7] = static_cast<std::uint8_t>(width >> 8);
    jpeg[sof + 8] = static_cast<std::uint8_t>(width);
    return jpeg;
}


// The library's own decode with nothing but the output colour space (and,
// for a reduced picture, the scale) set: the oracle for where each pixel
// must land in the bitmap.
inline Image DecodeReference(const Bytes& jpeg, J_COLOR_SPACE space = JCS_RGB, unsigned scaleDenominator = 1) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = space;
    if (scaleDenominator != 1) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = scaleDenominator;
    }
    jpeg_start_decompress(&cinfo);
    Image image;
    image.width = cinfo.output_width;
    image.height = cinfo.output_height;
    image.components = cinfo.output_components;
    image.samples.resize(static_cast<std::size_t>(image.width) * image.height * static_cast<std::size_t>(image.components));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.samples.data() + static_cast<std::size_t>(cinfo.output_scanline) * image.width *
                                                  static_cast<std::size_t>(image.components);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

inline std::uint32_t PaddedRow(std::uint32_t width) { return (width * 3 + 3) & ~3u; }

// The pixel area of a 24-bit bottom-up bitmap against a top-down RGB
// image: blue-green-red, bottom row first, zero pad bytes. Reports the first
// wrong byte only.
inline ::testing::AssertionResult BitsMatch(const std::uint8_t* bits, const Image& rgb) {
    const std::uint32_t padded = PaddedRow(rgb.width);
    for (std::uint32_t y = 0; y < rgb.height; ++y) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(rgb.height - 1 - y) * padded;
        for (std::uint32_t x = 0; x < rgb.width; ++x) {
            const std::uint8_t* want = rgb.At(x, y);
            const int step = rgb.components == 1 ? 0 : 1;
            const std::uint8_t bgr[3] = {want[2 * step], want[step], want[0]};
            for (int c = 0; c < 3; ++c)
                if (row[x * 3 + static_cast<std::uint32_t>(c)] != bgr[c])
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") of the top-down picture, "
                                                         << "sample " << c << ": " << int{row[x * 3 + static_cast<std::uint32_t>(c)]}
                                                         << " instead of " << int{bgr[c]};
        }
        for (std::uint32_t i = rgb.width * 3; i < padded; ++i)
            if (row[i] != 0) return ::testing::AssertionFailure() << "pad byte " << i << " of picture row " << y << " is not zero";
    }
    return ::testing::AssertionSuccess();
}

// A 6 × 5 "F", red on blue: a flip, a mirror or a red/blue swap all show.
inline Image FPicture() {
    static const char* const rows[] = {"XXXX..", "X.....", "XXX...", "X.....", "X....."};
    Image image;
    image.width = 6;
    image.height = 5;
    for (const char* row : rows)
        for (int x = 0; x < 6; ++x) {
            const bool red = row[x] == 'X';
            image.samples.insert(image.samples.end(), {std::uint8_t(red ? 255 : 0), 0, std::uint8_t(red ? 0 : 255)});
        }
    return image;
}

// Smooth ramps in every channel, so a cut stream still has data in each row.
inline Image Gradient(std::uint32_t width, std::uint32_t height, int components = 3) {
    Image image;
    image.width = width;
    image.height = height;
    image.components = components;
    image.samples.reserve(std::size_t{width} * height * static_cast<std::size_t>(components));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                image.samples.push_back(static_cast<std::uint8_t>((x * 7 + y * 3 + static_cast<std::uint32_t>(c) * 50) % 256));
    return image;
}

}  // namespace picturetest
