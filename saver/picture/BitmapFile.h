#pragma once
// Windows bitmap files read into a packed bitmap: one block holding the
// 40-byte info header, the colour table and the pixel bits, in the form the
// device-independent bitmap drawing calls take directly.

#include <cstdint>
#include <cstdio>

// The layout of the Win32 BITMAPINFOHEADER, so the block can be handed to
// StretchDIBits as a BITMAPINFO.
struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the info header is 40 bytes with no padding");

inline constexpr std::uint32_t kBitmapBitFields = 3;

// The packed bitmap of the file at path, or null. Files with and without the
// 14-byte file header, the 40- and the 12-byte info header. Release it with
// FreeBitmap.
BitmapInfoHeader* LoadBitmapFile(const char* path);

// Reads the headers and the colour table from file, positioned at the start
// of the bitmap, and leaves the file at the pixel bits. Returns a block of
// 40 + colour-count × 4 (+ 12 for 16- and 32-bit pictures) bytes, or null.
BitmapInfoHeader* ReadBitmapHeaders(std::FILE* file);

void FreeBitmap(BitmapInfoHeader* bitmap);

// Colour-table entries of a header; a header whose size field is 12 is read
// as the 12-byte form (bits per pixel at byte 10). Low 16 bits only.
std::uint16_t BitmapColorCount(const BitmapInfoHeader& header);

// Bytes of colour table (and bit-field masks) behind the 40-byte header.
// Low 16 bits only.
std::uint16_t BitmapColorTableSize(const BitmapInfoHeader& header);

// The pixel bits: 40 + BitmapColorTableSize bytes into the block.
const void* BitmapBits(const BitmapInfoHeader* bitmap);
