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

namespace picturetest {

using Bytes = std::vector<std::uint8_t>;

// A file of the test's own in the temporary folder, removed at the end.
class ScratchPath {
public:
    explicit ScratchPath(const std::string& suffix) {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path = (std::filesystem::temp_directory_path() / ("facetry-" + name + suffix)).string();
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

// Top row first, `components` samples per pixel.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int components = 3;
    Bytes samples;
    const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const {
        return samples.data() + (static_cast<std::size_t>(y) * width + x) * static_cast<std::size_t>(components);
    }
};

struct JpegOptions {
    J_COLOR_SPACE space = JCS_RGB;  // of the samples given: JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
    bool adobeMarker = true;        // CMYK only: written by default for CMYK
    bool progressive = false;
    std::uint8_t densityUnit = 0;
    std::uint16_t xDensity = 1;
    std::uint16_t yDensity = 1;
    int quality = 100;
    bool subsampled = false;  // colour at half resolution both ways, as cameras write it
    int restartRows = 0;      // restart markers every that many MCU rows
    // Progressive in exactly this many scans (at least 1 + components, at
    // most 1 + 63 × 11 × components), by a scan script of our own: the DC
    // scan, then each component's AC coefficients in ever narrower bands,
    // then each band in ever more refinement steps.
    int scans = 0;
};

// A valid progressive scan script of `count` scans for `components` components.
inline std::vector<jpeg_scan_info> ScanScript(int components, int count) {
    constexpr int kMaxLevels = 10;  // the largest successive-approximation shift
    // Every coefficient must be sent: as many bands as the scans allow, the
    // rest of the scans as refinement steps shared over the bands.
    const int acScans = count - 1;
    const int bandsPerComponent = std::clamp(acScans / components, 1, 63);
    const int bands = components * bandsPerComponent;
    const int levels = acScans - bands;
    EXPECT_GE(acScans, components) << "too few scans for a script";
    EXPECT_LE(levels, bands * kMaxLevels) << "too many scans for a script";
    std::vector<jpeg_scan_info> script;
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c) dc.component_index[c] = c;
    script.push_back(dc);
    for (int b = 0; b < bands; ++b) {
        const int component = b % components;
        const int band = b / components;
        // Coefficients 1 to 63 shared out over the component's bands.
        const int first = 1 + band * 63 / bandsPerComponent;
        const int last = (band + 1) * 63 / bandsPerComponent;
        const int steps = levels / bands + (b < levels % bands ? 1 : 0);
        jpeg_scan_info scan{};
        scan.comps_in_scan = 1;
        scan.component_index[0] = component;
        scan.Ss = first;
        scan.Se = last;
        scan.Al = steps;
        script.push_back(scan);
        for (int al = steps; al-- > 0;) {
            scan.Ah = al + 1;
            scan.Al = al;
            script.push_back(scan);
        }
    }
    EXPECT_EQ(static_cast<int>(script.size()), count);
    return script;
}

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

// Every component at full resolution and quality 100, so colours and edges
// survive closely enough for a pixel to tell red from blue.
inline Bytes EncodeJpeg(const Image& image, const JpegOptions& options = {}) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    cinfo.input_components = image.components;
    cinfo.in_color_space = options.space;
    jpeg_set_defaults(&cinfo);
    if (options.space == JCS_CMYK) {
        jpeg_set_colorspace(&cinfo, JCS_CMYK);
        cinfo.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
    }
    for (int c = 0; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (options.subsampled) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.restart_in_rows = options.restartRows;
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&cinfo);
    const std::vector<jpeg_scan_info> script =
        options.scans > 0 ? ScanScript(cinfo.num_components, options.scans) : std::vector<jpeg_scan_info>{};
    if (!script.empty()) {
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
        cinfo.progressive_mode = TRUE;
    }
    cinfo.density_unit = options.densityUnit;
    cinfo.X_density = options.xDensity;
    cinfo.Y_density = options.yDensity;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(image.At(0, cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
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
