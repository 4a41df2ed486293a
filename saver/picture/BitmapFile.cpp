/*
 * Turns a bitmap file into one contiguous block of header, colour table and pixel bits.
 * LoadBitmapFile opens the file and has ReadBitmapHeaders bring either header form to the 40-byte
 * one, allocate a block for header and table, and leave the stream at the pixels; it then enlarges
 * the block and reads the pixels in behind the table. BitmapColorTableSize fixes where the pixels
 * begin, for the reading here as for later callers of BitmapBits, so the stored header has to
 * agree with the table that follows it.
 */
#include "saver/picture/BitmapFile.h"

#include <bit>
#include <cstring>
#include <limits>

#include "saver/picture/BitmapMemory.h"

// The block is addressed through the struct, whose fields are the file's
// little-endian fields on both targets.
static_assert(std::endian::native == std::endian::little, "packed bitmaps are little-endian in memory");

namespace {

constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kFileHeaderSize = 14;

std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t I32(const unsigned char* p) { return static_cast<std::int32_t>(U32(p)); }

BitmapInfoHeader ParseInfoHeader(const unsigned char* p) {
    BitmapInfoHeader h;
    h.biSize = U32(p);
    h.biWidth = I32(p + 4);
    h.biHeight = I32(p + 8);
    h.biPlanes = U16(p + 12);
    h.biBitCount = U16(p + 14);
    h.biCompression = U32(p + 16);
    h.biSizeImage = U32(p + 20);
    h.biXPelsPerMeter = I32(p + 24);
    h.biYPelsPerMeter = I32(p + 28);
    h.biClrUsed = U32(p + 32);
    h.biClrImportant = U32(p + 36);
    return h;
}

// The old 12-byte header in the 40-byte form: unsigned 16-bit sizes.
BitmapInfoHeader FromCoreHeader(const unsigned char* p, std::uint16_t colorCount) {
    BitmapInfoHeader h{};
    h.biSize = kInfoHeaderSize;
    h.biWidth = U16(p + 4);
    h.biHeight = U16(p + 6);
    h.biPlanes = U16(p + 8);
    h.biBitCount = U16(p + 10);
    h.biClrUsed = colorCount;
    h.biClrImportant = colorCount;
    return h;
}

// Rows padded to 4 bytes, times the height, in 64-bit arithmetic; -1 when
// the result does not fit the 32-bit image size field.
std::int64_t ComputedImageSize(const BitmapInfoHeader& h) {
    const std::int64_t bits = static_cast<std::int64_t>(h.biBitCount) * h.biWidth;
    if (bits < 0) return -1;
    // Rounds each row up to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) >> 3
    // is 18, and clearing the low two bits gives 16 bytes for 15 bytes of pixels.
    const std::int64_t size = ((bits + 31) >> 3 & ~std::int64_t{3}) * h.biHeight;
    if (size < 0 || size > std::numeric_limits<std::uint32_t>::max()) return -1;
    return size;
}

// A long has 32 bits on Windows, while the start plus a 32-bit pixel offset can be larger, so the
// position arrives in 64 bits and is compared before the cast.
void SeekTo(std::FILE* file, std::int64_t position) {
    // Past what a stream offset can address there is nothing left to read.
    if (position > std::numeric_limits<long>::max())
        std::fseek(file, 0, SEEK_END);
    else
        std::fseek(file, static_cast<long>(position), SEEK_SET);
}

// 3-byte entries (blue, green, red) widened to 4 in place; from the last
// entry down, so no entry is overwritten before it has been moved.
void ExpandCoreColorTable(unsigned char* table, std::size_t count) {
    for (std::size_t i = count; i-- > 0;) {
        // All three bytes are read before any is written, since an entry's old and new places can
        // overlap: entry 1 moves from bytes 3-5 to bytes 4-7. The table needs room for count × 4
        // bytes.
        const unsigned char blue = table[i * 3], green = table[i * 3 + 1], red = table[i * 3 + 2];
        table[i * 4] = blue;
        table[i * 4 + 1] = green;
        table[i * 4 + 2] = red;
        table[i * 4 + 3] = 0;
    }
}

// Owns the stream, so that each early return of LoadBitmapFile closes it. Copying is deleted
// because two owners would close the same stream twice.
class ScopedFile {
public:
    explicit ScopedFile(const char* path) : file(path ? std::fopen(path, "rb") : nullptr) {}
    ~ScopedFile() {
        if (file) std::fclose(file);
    }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    std::FILE* Get() const { return file; }

private:
    std::FILE* file;
};

}  // namespace

// Also takes a header just parsed from a 12-byte form, whose fields are still in the wrong places;
// once converted, its size field is 40 and biClrUsed is consulted instead.
std::uint16_t BitmapColorCount(const BitmapInfoHeader& header) {
    std::uint32_t bitCount = header.biBitCount;
    if (header.biSize == kCoreHeaderSize) {
        // Bytes 10 and 11 of the old header: the top half of biHeight here.
        bitCount = static_cast<std::uint32_t>(header.biHeight) >> 16;
    } else if (header.biClrUsed != 0) {
        return static_cast<std::uint16_t>(header.biClrUsed);
    }
    // Without an explicit count, 8 bits per pixel give 256 entries and 24 bits give none.
    return static_cast<std::uint16_t>(bitCount <= 8 ? 1u << bitCount : 0u);
}

std::uint16_t BitmapColorTableSize(const BitmapInfoHeader& header) {
    const std::uint32_t count = BitmapColorCount(header);
    if (header.biSize == kCoreHeaderSize) return static_cast<std::uint16_t>(count * 3);
    // The extra 12 bytes are the three 32-bit colour masks, which lie between the header and the
    // pixels.
    if (header.biCompression == kBitmapBitFields) return static_cast<std::uint16_t>(count * 4 + 12);
    return static_cast<std::uint16_t>(count * 4);
}

const void* BitmapBits(const BitmapInfoHeader* bitmap) {
    return reinterpret_cast<const unsigned char*>(bitmap) + kInfoHeaderSize + BitmapColorTableSize(*bitmap);
}

BitmapInfoHeader* ReadBitmapHeaders(std::FILE* file) {
    const long start = std::ftell(file);
    if (start < 0) return nullptr;

    unsigned char fileHeader[kFileHeaderSize] = {};
    std::uint32_t pixelOffset = 0;
    if (std::fread(fileHeader, 1, sizeof fileHeader, file) == sizeof fileHeader && fileHeader[0] == 'B' &&
        fileHeader[1] == 'M') {
        pixelOffset = U32(fileHeader + 10);
    } else {
        // Without the "BM" signature the bytes just read belong to the info header, so they are
        // read again. The pixel offset stays 0, and the pixels are then expected right behind the
        // table.
        std::fseek(file, start, SEEK_SET);
    }

    unsigned char raw[kInfoHeaderSize] = {};
    if (std::fread(raw, 1, sizeof raw, file) < sizeof raw) return nullptr;
    BitmapInfoHeader header = ParseInfoHeader(raw);
    // Counted before the conversion below, because FromCoreHeader needs the count and
    // BitmapColorCount can still recognise the raw 12-byte form.
    const std::uint16_t colorCount = BitmapColorCount(header);
    const bool coreHeader = header.biSize == kCoreHeaderSize;
    if (coreHeader) {
        header = FromCoreHeader(raw, colorCount);
        // Forty bytes were read but the old header has only 12; stepping back 28 puts the stream
        // at its colour table.
        std::fseek(file, -static_cast<long>(kInfoHeaderSize - kCoreHeaderSize), SEEK_CUR);
    } else if (header.biSize != kInfoHeaderSize) {
        return nullptr;
    }
    // Top-down bitmaps are not read: their rows would land upside down.
    if (header.biHeight < 0) return nullptr;

    // A size given by the file is kept as it is; only a zero is replaced, since LoadBitmapFile
    // allocates and reads exactly this many bytes.
    if (header.biSizeImage == 0) {
        const std::int64_t size = ComputedImageSize(header);
        if (size < 0) return nullptr;
        header.biSizeImage = static_cast<std::uint32_t>(size);
    }
    if (header.biClrUsed == 0) header.biClrUsed = BitmapColorCount(header);

    const std::size_t maskBytes = header.biBitCount == 16 || header.biBitCount == 32 ? 12 : 0;
    // Four bytes are reserved for each entry even when the file holds three, as the table is
    // widened in place. An 8-bit picture with 256 colours takes 40 + 1024 bytes, a 32-bit one
    // without a table 40 + 12.
    auto* block = static_cast<unsigned char*>(AllocateBitmapBlock(kInfoHeaderSize + colorCount * std::size_t{4} + maskBytes));
    if (!block) return nullptr;
    std::memcpy(block, &header, sizeof header);

    unsigned char* table = block + kInfoHeaderSize;
    // Short reads leave the zeros of the fresh block in place.
    if (colorCount != 0 && coreHeader) {
        std::fread(table, 3, colorCount, file);
        ExpandCoreColorTable(table, colorCount);
    } else if (colorCount != 0) {
        std::fread(table, 4, colorCount, file);
    } else if (maskBytes != 0) {
        std::fread(table, 1, maskBytes, file);
    }

    // The offset counts from where the bitmap starts, not from the start of the file, so a bitmap
    // inside a larger file is read correctly too.
    if (pixelOffset != 0) SeekTo(file, std::int64_t{start} + pixelOffset);
    return reinterpret_cast<BitmapInfoHeader*>(block);
}

BitmapInfoHeader* LoadBitmapFile(const char* path) {
    ScopedFile file(path);
    if (!file.Get()) return nullptr;
    BitmapInfoHeader* headers = ReadBitmapHeaders(file.Get());
    if (!headers) return nullptr;

    const std::uint32_t imageSize = headers->biSizeImage;
    // Summed in 64 bits, so that a huge image size is caught by the check below instead of
    // wrapping round to a small block.
    const std::uint64_t blockSize = kInfoHeaderSize + std::uint64_t{BitmapColorTableSize(*headers)} + imageSize;
    if (blockSize > std::numeric_limits<std::uint32_t>::max() || blockSize > std::numeric_limits<std::size_t>::max()) {
        FreeBitmap(headers);
        return nullptr;
    }
    void* block = ResizeBitmapBlock(headers, static_cast<std::size_t>(blockSize));
    if (!block) {
        // A failed resize leaves the old block allocated, so it is released here. After a
        // successful one the block may have moved, and headers must not be used again.
        FreeBitmap(headers);
        return nullptr;
    }
    auto* bitmap = static_cast<BitmapInfoHeader*>(block);
    // A file that ends early keeps the block's zeros in the missing bytes.
    std::fread(const_cast<void*>(BitmapBits(bitmap)), 1, imageSize, file.Get());
    return bitmap;
}

// Goes through the block functions rather than free, because the native block's address lies
// behind a size prefix and is not the one the heap returned.
void FreeBitmap(BitmapInfoHeader* bitmap) { ReleaseBitmapBlock(bitmap); }
