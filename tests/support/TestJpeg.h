#pragma once
// The one JPEG encoder of the tests, for every layer (native and under
// Wine): pictures of known samples, so a pixel of what the saver or
// showmaker makes of them tells where it came from.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace testjpeg {

using Bytes = std::vector<std::uint8_t>;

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
    bool ycck = false;              // CMYK only: stored as YCCK, as Adobe programs write it
    bool progressive = false;
    std::uint8_t densityUnit = 0;
    std::uint16_t xDensity = 1;
    std::uint16_t yDensity = 1;
    int quality = 100;
    bool subsampled = false;  // colour at half resolution both ways, as cameras write it
    int restartRows = 0;      // restart markers every that many MCU rows
    // Progressive in exactly this many scans (at least 1 + components, at
    // most 1 + 63 x 11 x components), by a scan script of our own: the DC
    // scan, then each component's AC coefficients in ever narrower bands,
    // then each band in ever more refinement steps.
    int scans = 0;
};

// A valid progressive scan script of `count` scans for `components`
// components; empty when no script has that many.
inline std::vector<jpeg_scan_info> ScanScript(int components, int count) {
    constexpr int kMaxLevels = 10;  // the largest successive-approximation shift
    // Every coefficient must be sent: as many bands as the scans allow, the
    // rest of the scans as refinement steps shared over the bands.
    const int acScans = count - 1;
    const int bandsPerComponent = std::clamp(acScans / components, 1, 63);
    const int bands = components * bandsPerComponent;
    const int levels = acScans - bands;
    if (acScans < components || levels > bands * kMaxLevels) return {};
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
    if (static_cast<int>(script.size()) != count) return {};
    return script;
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
        jpeg_set_colorspace(&cinfo, options.ycck ? JCS_YCCK : JCS_CMYK);
        cinfo.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
    }
    for (int c = 0; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (options.subsampled) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.restart_in_rows = options.restartRows;
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&cinfo);
    const std::vector<jpeg_scan_info> script =
        options.scans > 0 ? ScanScript(cinfo.num_components, options.scans) : std::vector<jpeg_scan_info>{};
    // A fixture that asks for a script no picture can have is a broken test.
    if (options.scans > 0 && script.empty()) std::abort();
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

// A picture of one colour, as the scene's tests build their shows from.
inline Bytes SolidJpeg(std::uint32_t width, std::uint32_t height, std::uint8_t red, std::uint8_t green,
                       std::uint8_t blue, const JpegOptions& options) {
    Image image;
    image.width = width;
    image.height = height;
    image.samples.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < image.samples.size(); i += 3) {
        image.samples[i] = red;
        image.samples[i + 1] = green;
        image.samples[i + 2] = blue;
    }
    return EncodeJpeg(image, options);
}

}  // namespace testjpeg
