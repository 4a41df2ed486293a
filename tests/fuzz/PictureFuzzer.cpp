// libFuzzer target over the picture pipeline. The first byte picks the
// path: even bytes extract the rest as a JPEG stream and load the bitmap
// file that comes out, odd bytes load the rest as a bitmap file. What the
// extraction writes must be exactly the bitmap its header describes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "saver/picture/BitmapFile.h"
#include "saver/picture/ExtractPicture.h"

namespace {

std::string inputPath;
std::string bitmapPath;

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole;
}

long FileSize(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

void CheckExtracted() {
    BitmapInfoHeader* bitmap = LoadBitmapFile(bitmapPath.c_str());
    if (!bitmap) std::abort();
    const std::uint64_t padded = (std::uint64_t{static_cast<std::uint32_t>(bitmap->biWidth)} * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t pixels = padded * static_cast<std::uint32_t>(bitmap->biHeight);
    if (bitmap->biBitCount != 24 || bitmap->biClrUsed != 0 || bitmap->biSizeImage != pixels ||
        BitmapBits(bitmap) != reinterpret_cast<unsigned char*>(bitmap) + 40 ||
        FileSize(bitmapPath) != static_cast<long>(54 + pixels))
        std::abort();
    // Every pad byte is zero.
    const auto* bits = static_cast<const unsigned char*>(BitmapBits(bitmap));
    const std::uint64_t rowBytes = std::uint64_t{static_cast<std::uint32_t>(bitmap->biWidth)} * 3;
    for (std::uint64_t row = 0; row < static_cast<std::uint32_t>(bitmap->biHeight); ++row)
        for (std::uint64_t i = rowBytes; i < padded; ++i)
            if (bits[row * padded + i] != 0) std::abort();
    FreeBitmap(bitmap);
}

void TouchBitmap(const BitmapInfoHeader* bitmap) {
    // The ends of the table and the pixels, as a drawing call reads them, so
    // the sanitizer sees a block shorter than its header claims.
    const auto* block = reinterpret_cast<const unsigned char*>(bitmap);
    const auto* bits = static_cast<const unsigned char*>(BitmapBits(bitmap));
    volatile unsigned sum = block[39];
    if (bits > block + 40) sum = sum + bits[-1];
    if (bitmap->biSizeImage) sum = sum + bits[0] + bits[bitmap->biSizeImage - 1];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string dir = std::getenv("FACETRY_FUZZ_DIR") ? std::getenv("FACETRY_FUZZ_DIR") : "/tmp";
    const std::string stem = dir + "/facetry-fuzz-" + std::to_string(getpid());
    inputPath = stem + ".dat";
    bitmapPath = stem + ".bmp";
    // libjpeg's memory cap: huge declared dimensions fail cleanly instead of
    // exhausting the fuzzer's memory.
    setenv("JPEGMEM", "64m", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || !WriteFile(inputPath, data + 1, size - 1)) return 0;
    if (data[0] % 2 == 0) {
        if (ExtractPicture(inputPath.c_str(), bitmapPath.c_str(), 0) == 1) CheckExtracted();
    } else if (BitmapInfoHeader* bitmap = LoadBitmapFile(inputPath.c_str())) {
        TouchBitmap(bitmap);
        FreeBitmap(bitmap);
    }
    return 0;
}
