/*
 * Shrinks or grows a picture by picking pixels, never mixing them. StretchToSquare asks
 * StretchColumns and StretchRows once each for the source index of every column and row, then
 * copies pixel by pixel through those two tables.
 */
#include "saver/scene/TextureStretch.h"

std::vector<int> StretchColumns(int from, int to) {
    // An error term walks the longer axis; when shrinking, each texel keeps
    // the last pixel of its run.
    std::vector<int> picked(static_cast<std::size_t>(to > 0 ? to : 0));
    if (from <= 0 || to <= 0) return picked;
    if (from > to) {
        // From 5 to 2 the error runs -4, 0, 4, -2, 2: pixels 0, 1, 2 overwrite texel 0 in turn and
        // 3, 4 texel 1, so the picks are 2 and 4. After the last texel is done, at may equal the
        // size, hence the check before writing.
        long long error = 3LL * to - 2LL * from;
        std::size_t at = 0;
        for (int source = 0; source < from; ++source) {
            if (at < picked.size()) picked[at] = source;
            if (error > 0) {
                ++at;
                error += 2LL * (to - from);
            } else {
                error += 2LL * to;
            }
        }
    } else {
        // From 2 to 5 the picks are 0, 0, 0, 1, 1. With equal sizes the error stays positive and
        // unchanged, so every step advances and each pixel is picked once.
        long long error = 3LL * from - 2LL * to;
        int source = 0;
        for (int& pick : picked) {
            pick = source < from ? source : from - 1;
            if (error > 0) {
                ++source;
                error += 2LL * (from - to);
            } else {
                error += 2LL * from;
            }
        }
    }
    return picked;
}

std::vector<int> StretchRows(int from, int to) {
    // Rows take the centre of each texel row when growing, and a pixel just
    // below the end of its run when shrinking.
    std::vector<int> picked(static_cast<std::size_t>(to > 0 ? to : 0));
    if (from <= 0 || to <= 0) return picked;
    for (int row = 0; row < to; ++row) {
        // From 5 to 2 this gives 7 / 4 = 1 and 17 / 4 = 4, where the columns pick 2 and 4; from 2
        // to 5 it gives 0, 0, 1, 1, 1. The two rules are not interchangeable.
        const long long twice = 2LL * row * from;
        long long source = from > to ? (twice + 2LL * from - to - 1) / (2LL * to)
                           : from < to ? (twice + from) / (2LL * to)
                                       : row;
        if (source < 0) source = 0;
        if (source > from - 1) source = from - 1;
        picked[static_cast<std::size_t>(row)] = static_cast<int>(source);
    }
    return picked;
}

void StretchToSquare(const std::uint8_t* bits, int width, int height, std::size_t stride, std::uint32_t* square,
                     int edge) {
    // Width and height must be at least 1: for an empty side the picks are all 0, which still
    // addresses a pixel.
    const std::vector<int> columns = StretchColumns(width, edge), rows = StretchRows(height, edge);
    for (int y = 0; y < edge; ++y) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(rows[static_cast<std::size_t>(y)]) * stride;
        std::uint32_t* out = square + static_cast<std::size_t>(y) * static_cast<std::size_t>(edge);
        for (int x = 0; x < edge; ++x) {
            const std::uint8_t* pixel = row + static_cast<std::size_t>(columns[static_cast<std::size_t>(x)]) * 3;
            out[x] = 0xFF000000u | static_cast<std::uint32_t>(pixel[2]) << 16 | static_cast<std::uint32_t>(pixel[1]) << 8 |
                     pixel[0];
        }
    }
}
