// Packed bitmaps drawn by GDI as they are: the block is the BITMAPINFO, the
// bits follow its colour table. Three forms of the same "F", red on blue.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "saver/picture/BitmapFile.h"
#include "tests/support/TempPath.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Row 0 is the top of the letter. An F has no mirror symmetry in either direction, so a flipped or
// mirrored drawing changes some pixels: upside down, (1, 0) would be blue instead of red.
const char* const kF[] = {"XXXX..", "X.....", "XXX...", "X.....", "X....."};
constexpr int kWidth = 6, kHeight = 5;

// Appends the low `size` bytes of the value, lowest first, as bitmap files store numbers: 0xF800
// in two bytes becomes 00 F8.
void Put(Bytes& b, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// These 14 bytes come first in each form. `pixelOffset` counts from the start of the file, so it
// must cover this header, the info header and any table or masks. The file size field stays 0.
Bytes FileHeader(std::uint32_t pixelOffset) {
    Bytes b = {'B', 'M'};
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, pixelOffset, 4);
    return b;
}

// The fields add up to the 40 bytes announced in the first one. The height is positive, which
// means bottom-up rows, matching the order `Rows` writes.
Bytes InfoHeader(std::uint16_t bitCount, std::uint32_t compression) {
    Bytes b;
    Put(b, 40, 4);
    Put(b, kWidth, 4);
    Put(b, kHeight, 4);
    Put(b, 1, 2);
    Put(b, bitCount, 2);
    Put(b, compression, 4);
    for (int i = 0; i < 5; ++i) Put(b, 0, 4);
    return b;
}

// Rows bottom-up, each padded to 4 bytes; `pixel` appends one pixel.
template <typename Pixel>
Bytes Rows(int bytesPerPixel, Pixel pixel) {
    Bytes b;
    for (int y = kHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kWidth; ++x) pixel(b, kF[y][x] == 'X');
        // Six pixels of 3 bytes make 18, so 2 bytes of padding follow; at 2 bytes a pixel the row
        // is 12, and the outer remainder turns 4 into 0.
        for (int pad = (4 - kWidth * bytesPerPixel % 4) % 4; pad > 0; --pad) b.push_back(0);
    }
    return b;
}

Bytes TrueColour() {
    Bytes file = FileHeader(54);
    const Bytes header = InfoHeader(24, 0);
    file.insert(file.end(), header.begin(), header.end());
    // A 24-bit pixel is stored blue, green, red.
    const Bytes rows = Rows(3, [](Bytes& b, bool red) { b.insert(b.end(), {std::uint8_t(red ? 0 : 255), 0, std::uint8_t(red ? 255 : 0)}); });
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

// The old 12-byte header with 3-byte entries: 0 is blue, 1 is red, the rest green.
Bytes CorePalette() {
    Bytes file = FileHeader(14 + 12 + 256 * 3);
    Put(file, 12, 4);
    // In this header width and height take two bytes each, not four.
    Put(file, kWidth, 2);
    Put(file, kHeight, 2);
    Put(file, 1, 2);
    Put(file, 8, 2);
    // Green exposes a misread table: taken as 4-byte entries, entry 1 would begin 00 FF 00 and
    // turn the letter green.
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t bgr[3] = {std::uint8_t(i == 0 ? 255 : 0), std::uint8_t(i > 1 ? 255 : 0), std::uint8_t(i == 1 ? 255 : 0)};
        file.insert(file.end(), bgr, bgr + 3);
    }
    const Bytes rows = Rows(1, [](Bytes& b, bool red) { b.push_back(red ? 1 : 0); });
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

Bytes BitFields565() {
    Bytes file = FileHeader(14 + 40 + 12);
    const Bytes header = InfoHeader(16, BI_BITFIELDS);
    file.insert(file.end(), header.begin(), header.end());
    // BI_BITFIELDS needs the red, green and blue masks, in that order, between the header and the
    // pixels; they are the 12 bytes in the offset.
    Put(file, 0xF800, 4);
    Put(file, 0x07E0, 4);
    Put(file, 0x001F, 4);
    const Bytes rows = Rows(2, [](Bytes& b, bool red) { Put(b, red ? 0xF800 : 0x001F, 2); });
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

struct Form {
    const char* name;
    Bytes (*make)();
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

class StretchPackedBitmap : public ::testing::TestWithParam<Form> {};

TEST_P(StretchPackedBitmap, DrawsTheFUprightInItsColours) {
    const std::string path = test_support::TempPath(std::string("stretch-") + GetParam().name + ".bmp").string();
    {
        // The inner scope closes the stream, so the whole file is written before it is loaded.
        const Bytes file = GetParam().make();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    BitmapInfoHeader* bitmap = LoadBitmapFile(path.c_str());
    // Removed ahead of the assertion, which leaves the test on failure.
    std::filesystem::remove(path);
    ASSERT_NE(bitmap, nullptr);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    BITMAPINFO target{};
    target.bmiHeader.biSize = sizeof target.bmiHeader;
    target.bmiHeader.biWidth = kWidth * 2;
    target.bmiHeader.biHeight = kHeight * 2;
    target.bmiHeader.biPlanes = 1;
    target.bmiHeader.biBitCount = 32;
    void* targetBits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &target, DIB_RGB_COLORS, &targetBits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    HGDIOBJ old = SelectObject(dc, section);

    // The result counts source lines, hence 5 and not the 10 drawn. GDI tells the 12-byte header
    // from the 40-byte one by its leading size field.
    const int lines = StretchDIBits(dc, 0, 0, kWidth * 2, kHeight * 2, 0, 0, kWidth, kHeight, BitmapBits(bitmap),
                                    reinterpret_cast<const BITMAPINFO*>(bitmap), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(lines, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Each source pixel fills a 2 x 2 square, and its lower right corner is read: (3, 0)
            // is checked at (7, 1).
            const COLORREF c = GetPixel(dc, x * 2 + 1, y * 2 + 1);
            const bool red = kF[y][x] == 'X';
            EXPECT_GT(red ? GetRValue(c) : GetBValue(c), 200) << "(" << x << ", " << y << ") is " << std::hex << c;
            EXPECT_LT(red ? GetBValue(c) : GetRValue(c), 60) << "(" << x << ", " << y << ") is " << std::hex << c;
            EXPECT_LT(GetGValue(c), 60) << "(" << x << ", " << y << ") is " << std::hex << c;
        }

    // A bitmap cannot be deleted properly while selected into a device context, so the old one
    // goes back first.
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
    FreeBitmap(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Forms, StretchPackedBitmap,
                         ::testing::Values(Form{"TrueColour", TrueColour}, Form{"CorePalette", CorePalette},
                                           Form{"BitFields565", BitFields565}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
