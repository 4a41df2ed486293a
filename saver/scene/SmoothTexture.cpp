/*
 * Sizes a texture for the window and fills it by averaging. ScreenTextureEdge rounds the pixel
 * size from LargestFacePixels up to a power of two; AreaFilterToSquare then filters a picture to a
 * square of a given edge, first across and then down, with the integer weights Spans makes for
 * each axis. HalveLevel takes such a square and gives the next smaller one, so calling it on its
 * own results yields the whole chain. No state outlives a call.
 */
#include "saver/scene/SmoothTexture.h"

#include <algorithm>
#include <cmath>

#include "saver/scene/FrameMath.h"

namespace {

constexpr double kFaceSide = 4.0;
constexpr double kShapeNearFace = 2.0;
constexpr double kOrbitRadius = 7.0;
constexpr double kTiltedPageNearer = 1.0;
// Pixels across a unit one unit ahead, per pixel of the window's height:
// the projection sees 55 degrees from top to bottom.
const double kHalfViewTangent = std::tan(27.5 * 3.14159265358979323846 / 180.0);

// The picture pixels [j * to, (j + 1) * to) that fall into the texel
// [i * from, (i + 1) * from), in units of 1 / to of a pixel (1 / from of a
// texel): every texel's weights add up to from.
struct Span {
    int first;
    std::vector<int> weights;
};

// From 3 pixels to 2 texels, texel 0 covers units 0 to 3 and gets weights 2, 1 from pixel 0 on;
// texel 1 covers 3 to 6 and gets 1, 2 from pixel 1 on. Both share the middle pixel. The products
// are 64-bit because position times size can pass the int range.
std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        const long long begin = static_cast<long long>(i) * from, end = begin + from;
        Span& span = spans[static_cast<std::size_t>(i)];
        span.first = static_cast<int>(begin / to);
        for (long long j = span.first; j * to < end && j < from; ++j) {
            const long long lo = std::max(begin, j * to), hi = std::min(end, (j + 1) * to);
            span.weights.push_back(static_cast<int>(hi - lo));
        }
    }
    return spans;
}

// Each byte is averaged by itself, with 2 added to round halves up: 0, 0, 1, 1 gives (2 + 2) / 4 =
// 1. A mean never exceeds 255, so nothing carries into the next channel, and four alphas of 255
// stay 255.
std::uint32_t MeanOfFour(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t texel = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                                  ((d >> shift) & 0xFF);
        texel |= ((sum + 2) / 4) << shift;
    }
    return texel;
}

}  // namespace

double LargestFacePixels(ShowMode mode, int distanceIndex, bool orbitOn, int extraCopies, int width, int height) {
    // The distance from the eye to the nearest point, which must end above 0 because it divides
    // below. The distances are therefore expected negative: with the orbit or a copy,
    // ShapeDistance has to lie below -9.
    double nearest = 0;
    if (mode == ShowMode::Gallery) {
        nearest = -GalleryDistance(distanceIndex) - kTiltedPageNearer;
    } else {
        nearest = -ShapeDistance(distanceIndex) - kShapeNearFace;
        if (orbitOn || extraCopies > 0) nearest -= kOrbitRadius;
    }
    // A height of 0 or less counts as 1. At height 768 and nearest 8, 384 / 0.5206 is about 738,
    // and 4 / 8 of that makes a face of about 369 pixels.
    const double pixelsPerTangent = (height > 0 ? height : 1) / 2.0 / kHalfViewTangent;
    (void)width;  // pixels are square: the height alone sets the scale
    return kFaceSide / nearest * pixelsPerTangent;
}

std::int32_t ScreenTextureEdge(ShowMode mode, int distanceIndex, bool orbitOn, int extraCopies, int width,
                               int height) {
    const double pixels = LargestFacePixels(mode, distanceIndex, orbitOn, extraCopies, width, height);
    // Doubling stops at the first power that covers the size: 369 pixels give 512, while exactly
    // 256 give 256.
    std::int32_t edge = 1;
    while (edge < 32768 && edge < pixels) edge *= 2;
    return edge;
}

void AreaFilterToSquare(const std::uint8_t* bits, int width, int height, std::size_t stride, std::uint32_t* square,
                        int edge) {
    // Must precede Spans, which sizes its vector by the edge and divides by it. The square is left
    // unwritten here.
    if (width <= 0 || height <= 0 || edge <= 0) return;
    const std::vector<Span> columns = Spans(width, edge), rows = Spans(height, edge);
    const std::size_t across = static_cast<std::size_t>(edge) * 3;
    // A picture row filtered across, kept with 8 bits of fraction. A texel
    // row's span begins where the one before ended, so the last two such
    // rows are all that is ever asked for again.
    std::vector<std::uint32_t> filtered[2] = {std::vector<std::uint32_t>(across), std::vector<std::uint32_t>(across)};
    // -1 matches no picture row, so both buffers start out as unfilled.
    int filteredRow[2] = {-1, -1};
    // Index of the buffer to overwrite next; it flips after each fill, so the row filtered last
    // always survives one more.
    int older = 0;
    // Returns picture row y filtered to the edge's width, from a buffer if it is still there. The
    // pointer holds only until that buffer is refilled. The weights add up to width, hence the
    // division: values 10 and 40 with weights 2 and 1 of width 3 sum to 60, stored as 20 * 256 =
    // 5120.
    auto acrossRow = [&](int y) -> const std::uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (filteredRow[k] == y) return filtered[k].data();
        std::uint32_t* out = filtered[older].data();
        filteredRow[older] = y;
        older ^= 1;
        const std::uint8_t* row = bits + stride * static_cast<std::size_t>(y);
        for (int i = 0; i < edge; ++i) {
            const Span& span = columns[static_cast<std::size_t>(i)];
            std::uint64_t sum[3] = {0, 0, 0};
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const std::uint8_t* pixel = row + static_cast<std::size_t>(span.first + static_cast<int>(k)) * 3;
                for (int c = 0; c < 3; ++c) sum[c] += std::uint64_t{pixel[c]} * static_cast<std::uint64_t>(span.weights[k]);
            }
            for (int c = 0; c < 3; ++c)
                out[i * 3 + c] = static_cast<std::uint32_t>((sum[c] * 256 + static_cast<std::uint64_t>(width) / 2) /
                                                            static_cast<std::uint64_t>(width));
        }
        return out;
    };
    // The row weights add up to height and the filtered values carry a factor of 256, so this one
    // divisor removes both. Rounding to whole bytes thus waits until the very end.
    const std::uint64_t whole = static_cast<std::uint64_t>(height) * 256;
    std::vector<std::uint64_t> sum(across);
    for (int t = 0; t < edge; ++t) {
        const Span& span = rows[static_cast<std::size_t>(t)];
        std::fill(sum.begin(), sum.end(), 0);
        for (std::size_t k = 0; k < span.weights.size(); ++k) {
            const std::uint32_t* in = acrossRow(span.first + static_cast<int>(k));
            const auto weight = static_cast<std::uint64_t>(span.weights[k]);
            for (std::size_t n = 0; n < across; ++n) sum[n] += in[n] * weight;
        }
        std::uint32_t* out = square + static_cast<std::size_t>(t) * static_cast<std::size_t>(edge);
        for (int i = 0; i < edge; ++i) {
            std::uint32_t texel = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                texel |= static_cast<std::uint32_t>((sum[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(c)] +
                                                     whole / 2) / whole)
                         << (8 * c);
            out[i] = texel;
        }
    }
}

// Reads rows 2y and 2y + 1 in pairs of columns, so an odd edge would lose its last row and column,
// and an edge of 1 gives an empty vector.
std::vector<std::uint32_t> HalveLevel(const std::uint32_t* level, int edge) {
    const int half = edge / 2;
    std::vector<std::uint32_t> next(static_cast<std::size_t>(half) * static_cast<std::size_t>(half));
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x) {
            const std::uint32_t* top = level + static_cast<std::size_t>(2 * y) * static_cast<std::size_t>(edge) + 2 * x;
            const std::uint32_t* bottom = top + edge;
            next[static_cast<std::size_t>(y) * static_cast<std::size_t>(half) + static_cast<std::size_t>(x)] =
                MeanOfFour(top[0], top[1], bottom[0], bottom[1]);
        }
    return next;
}
