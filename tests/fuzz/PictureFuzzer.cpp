// libFuzzer target over the picture pipeline and the show file as the
// saver reads them. The first byte picks the path, by its value modulo 3:
//   0  the rest is a JPEG stream at offset 0;
//   1  the rest is a bitmap file, loaded and read to its ends;
//   2  the rest is a show file: its head, banner, name and description read
//      by the saver's readers, the first view planned from its picture
//      table, and each picture of that view decoded.
// Every picture goes through both decodes, into a bitmap file loaded back
// and straight into memory (the scene's): they must fail together or give
// the same packed bitmap byte for byte, the bitmap file exactly as its
// header describes it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "saver/picture/BitmapFile.h"
#include "saver/picture/ExtractPicture.h"
#include "saver/show/PictureSequencing.h"
#include "saver/show/ShowFile.h"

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

std::size_t BlockSize(const BitmapInfoHeader* bitmap) { return sizeof(BitmapInfoHeader) + bitmap->biSizeImage; }

void CheckExtracted(const BitmapInfoHeader* bitmap) {
    const std::uint64_t padded = (std::uint64_t{static_cast<std::uint32_t>(bitmap->biWidth)} * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t pixels = padded * static_cast<std::uint32_t>(bitmap->biHeight);
    if (bitmap->biBitCount != 24 || bitmap->biClrUsed != 0 || bitmap->biSizeImage != pixels ||
        BitmapBits(bitmap) != reinterpret_cast<const unsigned char*>(bitmap) + 40 ||
        FileSize(bitmapPath) != static_cast<long>(54 + pixels))
        std::abort();
    // Every pad byte is zero.
    const auto* bits = static_cast<const unsigned char*>(BitmapBits(bitmap));
    const std::uint64_t rowBytes = std::uint64_t{static_cast<std::uint32_t>(bitmap->biWidth)} * 3;
    for (std::uint64_t row = 0; row < static_cast<std::uint32_t>(bitmap->biHeight); ++row)
        for (std::uint64_t i = rowBytes; i < padded; ++i)
            if (bits[row * padded + i] != 0) std::abort();
}

// The picture at offset of the file at path, decoded both ways.
void DecodeBothWays(const char* path, std::int32_t offset) {
    BitmapInfoHeader* packed = ExtractPackedBitmap(path, offset);
    BitmapInfoHeader* loaded = nullptr;
    if (ExtractPicture(path, bitmapPath.c_str(), offset) == 1) {
        loaded = LoadBitmapFile(bitmapPath.c_str());
        if (!loaded) std::abort();
        CheckExtracted(loaded);
    }
    if ((packed == nullptr) != (loaded == nullptr)) std::abort();
    if (packed && (BlockSize(packed) != BlockSize(loaded) || std::memcmp(packed, loaded, BlockSize(packed)) != 0))
        std::abort();
    if (packed) FreeBitmap(packed);
    if (loaded) FreeBitmap(loaded);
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

// As the scene window reads a show at its creation and plans its first view.
void ReadShowAsTheSaver(const char* path) {
    char banner[layout::kBannerSize];
    if (ReadBanner(path, banner) && BannerLength(banner) > layout::kBannerSize) std::abort();
    std::string name, description;
    ReadShowNameAndDescription(path, name, description);
    ShowFile file(path);
    if (!file.IsOpen()) return;
    const ShowHead head = ReadShowHead(file);
    const ShowMode mode = ShowModeOf(head.settings.faceCount);
    if (mode == ShowMode::Unknown) return;
    const int pictureCount = GalleryPictureCount(head.settings.pictureCount);
    PictureOrder order{};
    if (mode == ShowMode::Gallery) ReadPictureOrder(file, head.pictureTableOffset, pictureCount, order);
    const CreationLoads loads = PlanCreationSlots(file, mode, head.pictureTableOffset, order, pictureCount);
    for (const SlotLoad& load : loads)
        if (load.load) DecodeBothWays(path, load.pictureOffset);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string dir = std::getenv("FACETRY_FUZZ_DIR") ? std::getenv("FACETRY_FUZZ_DIR") : "/tmp";
    const std::string stem = dir + "/facetry-fuzz-" + std::to_string(getpid());
    inputPath = stem + ".dat";
    bitmapPath = stem + ".bmp";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || !WriteFile(inputPath, data + 1, size - 1)) return 0;
    switch (data[0] % 3) {
    case 0:
        DecodeBothWays(inputPath.c_str(), 0);
        break;
    case 1:
        if (BitmapInfoHeader* bitmap = LoadBitmapFile(inputPath.c_str())) {
            TouchBitmap(bitmap);
            FreeBitmap(bitmap);
        }
        break;
    default:
        ReadShowAsTheSaver(inputPath.c_str());
        break;
    }
    return 0;
}
