/*
 * Reads pixels out of a captured frame, judges their colours within a tolerance, and makes the
 * one-colour pictures that the shows are built from. JPEG is lossy, so Near and IsBlack compare
 * channel by channel against a margin instead of asking for equality.
 */
#include "tests/support/FramePixels.h"

#include <cstdlib>

#include "tests/support/TestJpeg.h"

namespace scene_e2e {

Rgb Frame::At(int x, int y) const {
    // Rows are packed without padding, and x and y are not range-checked. At width 320, pixel (2,
    // 1) starts at byte (320 + 2) * 3 = 966.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return Rgb{rgb[at], rgb[at + 1], rgb[at + 2]};
}

std::vector<std::uint8_t> SolidJpeg(int width, int height, Rgb color) {
    testjpeg::JpegOptions options;
    options.quality = 95;
    options.subsampled = true;
    return testjpeg::SolidJpeg(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                               static_cast<std::uint8_t>(color.red), static_cast<std::uint8_t>(color.green),
                               static_cast<std::uint8_t>(color.blue), options);
}

Rgb MeanOfLitPixels(const Frame& frame, int& lit) {
    long long sum[3] = {0, 0, 0};
    lit = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Rgb p = frame.At(x, y);
            // The channel sum decides: (10, 10, 9) is skipped, (30, 0, 0) counts.
            if (p.red + p.green + p.blue < 30) continue;
            ++lit;
            sum[0] += p.red;
            sum[1] += p.green;
            sum[2] += p.blue;
        }
    // With no lit pixel the mean is black, which avoids dividing by zero.
    if (lit == 0) return {};
    return {static_cast<int>(sum[0] / lit), static_cast<int>(sum[1] / lit), static_cast<int>(sum[2] / lit)};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

bool IsBlack(Rgb a, int level) { return a.red <= level && a.green <= level && a.blue <= level; }

}  // namespace scene_e2e
