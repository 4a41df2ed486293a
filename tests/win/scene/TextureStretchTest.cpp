// The portable stretch against the system's own: for pictures of noise,
// where every pixel tells apart, StretchToSquare gives exactly the texels
// that StretchDIBits with COLORONCOLOR draws onto a 32-bit square.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "saver/scene/TextureStretch.h"

namespace {

// Checks StretchToSquare against GDI by feeding both the same 24-bit noise rows. Each case runs
// through one helper, which makes the picture, has SystemSquare draw the expected square, then
// compares the two texel by texel. Chosen shapes arrive as test parameters, and a sweep of small
// sizes calls the same helper directly.
struct SquareCase {
    int width, height, edge;
};

// GoogleTest finds this by argument-dependent lookup, so a failing parameter reads as sizes
// instead of raw bytes.
void PrintTo(const SquareCase& c, std::ostream* os) { *os << c.width << " x " << c.height << " onto " << c.edge; }

std::vector<std::uint8_t> Noise(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) {
        // Unsigned wrap-around is defined, so a seed gives the same bytes on every run. The byte
        // comes from bits 16 to 23, as the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

// The system's stretch of the picture onto an edge x edge 32-bit section.
std::vector<std::uint32_t> SystemSquare(const std::vector<std::uint8_t>& bits, int width, int height, int edge) {
    BITMAPINFOHEADER source{};
    source.biSize = sizeof source;
    source.biWidth = width;
    // Both heights are positive, so source and target are bottom-up and the first row in memory is
    // the bottom one in each.
    source.biHeight = height;
    source.biPlanes = 1;
    source.biBitCount = 24;
    BITMAPINFOHEADER target = source;
    target.biWidth = edge;
    target.biHeight = edge;
    target.biBitCount = 32;
    void* pixels = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP section =
        CreateDIBSection(memory, reinterpret_cast<const BITMAPINFO*>(&target), DIB_RGB_COLORS, &pixels, nullptr, 0);
    // Stays empty if the section cannot be made; the caller's size check then ends the case.
    std::vector<std::uint32_t> texels;
    if (section) {
        HGDIOBJ previous = SelectObject(memory, section);
        SetStretchBltMode(memory, COLORONCOLOR);
        StretchDIBits(memory, 0, 0, edge, edge, 0, 0, width, height, bits.data(),
                      reinterpret_cast<const BITMAPINFO*>(&source), DIB_RGB_COLORS, SRCCOPY);
        // GDI may batch its drawing, so it must be flushed before the section's memory is read
        // directly.
        GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(pixels);
        texels.assign(first, first + static_cast<std::size_t>(edge) * edge);
        // The section has to leave the device context before it can be deleted, and its pixels go
        // with it, hence the copy first.
        SelectObject(memory, previous);
        DeleteObject(section);
    }
    DeleteDC(memory);
    return texels;
}

void ExpectTheSystemsTexels(const SquareCase& c) {
    // DIB rows are padded to four bytes: width 3 takes 9 bytes, rounded up to 12.
    const std::size_t stride = (static_cast<std::size_t>(c.width) * 3 + 3) / 4 * 4;
    const std::vector<std::uint8_t> bits = Noise(stride * static_cast<std::size_t>(c.height), 7u + c.width * 31u + c.height);
    const std::vector<std::uint32_t> expected = SystemSquare(bits, c.width, c.height, c.edge);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.edge) * c.edge);
    std::vector<std::uint32_t> texels(expected.size());
    StretchToSquare(bits.data(), c.width, c.height, stride, texels.data(), c.edge);
    std::size_t differing = 0, first = expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Only the three colour bytes are compared; the top byte, which GDI gives no colour
        // meaning, is checked separately below.
        if ((expected[i] & 0xFFFFFFu) != (texels[i] & 0xFFFFFFu)) {
            if (differing++ == 0) first = i;
        }
        ASSERT_EQ(texels[i] >> 24, 0xFFu);
    }
    EXPECT_EQ(differing, 0u) << "first at texel " << first % c.edge << "," << first / c.edge;
}

class TextureStretch : public testing::TestWithParam<SquareCase> {};

TEST_P(TextureStretch, GivesTheSystemsTexels) { ExpectTheSystemsTexels(GetParam()); }

// The pictures of the saver's own tables, and shapes that shrink one axis
// while the other grows.
INSTANTIATE_TEST_SUITE_P(Pictures, TextureStretch,
                         testing::Values(SquareCase{2560, 1600, 2048}, SquareCase{641, 479, 512},
                                         SquareCase{800, 100, 256}, SquareCase{3, 5, 4}, SquareCase{1, 1, 1},
                                         SquareCase{1, 1, 64}, SquareCase{4000, 3, 1024}, SquareCase{5, 3000, 256},
                                         SquareCase{1024, 1024, 1024}));

// Every small size against every small edge: each rule of both axes.
TEST(TextureStretchSweep, GivesTheSystemsTexelsForEverySmallSize) {
    for (const int width : {1, 2, 3, 4, 5, 6, 7, 9, 10, 13, 16, 31, 33, 64, 100})
        for (const int height : {1, 2, 3, 5, 6, 9, 10, 17, 32, 65})
            for (const int edge : {1, 2, 4, 8, 16, 32, 64}) {
                // A failed ASSERT leaves only the helper, so the sweep goes on and this trace
                // names the failing size.
                SCOPED_TRACE(testing::Message() << width << " x " << height << " onto " << edge);
                ExpectTheSystemsTexels({width, height, edge});
            }
}

}  // namespace
