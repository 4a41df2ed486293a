/*
 * Turns a show file into two 24-bit bitmap files, one in the tall frame and one square.
 * WriteSidePictures drives the work: FirstShownPicture walks the picture table until an entry
 * loads, SidePicture cuts and scales that one image for each frame, and BitmapFileBytes lays the
 * result out as a file. Between these steps the pixels are top row first in red-green-blue order;
 * RgbOf and BitmapFileBytes convert from and to the order of bitmaps. A show in which no picture
 * loads travels as an empty image and ends as black frames, so false is left for a show that
 * cannot be read or a file that cannot be written.
 */
#include "tools/showmaker/SetupPicture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <tuple>

#include "saver/picture/BitmapFile.h"
#include "saver/picture/ExtractPicture.h"
#include "saver/show/PictureSequencing.h"
#include "saver/show/ShowFile.h"
#include "tools/showmaker/HostPaths.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

struct BitmapRelease {
    void operator()(BitmapInfoHeader* bitmap) const { FreeBitmap(bitmap); }
};
using PackedBitmap = std::unique_ptr<BitmapInfoHeader, BitmapRelease>;

// Bitmap rows are padded to whole 32-bit words.
std::size_t PaddedRowBytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

// The saver's packed bitmap (24-bit, blue-green-red, bottom row first unless
// its height is negative) as red-green-blue pixels, top row first.
RgbImage RgbOf(const BitmapInfoHeader& bitmap) {
    RgbImage image;
    // An unexpected format gives the empty image, which FirstShownPicture treats like a picture
    // that did not load and passes over.
    if (bitmap.biBitCount != 24 || bitmap.biWidth <= 0 || bitmap.biHeight == 0) return image;
    image.width = bitmap.biWidth;
    image.height = bitmap.biHeight < 0 ? -bitmap.biHeight : bitmap.biHeight;
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    const auto* bits = static_cast<const std::uint8_t*>(BitmapBits(&bitmap));
    // Rows lie a stride apart, not width * 3: 5 pixels take 15 bytes, but the next row begins
    // after 16.
    const std::size_t stride = PaddedRowBytes(image.width);
    for (int y = 0; y < image.height; ++y) {
        // With 3 rows stored bottom-up, y = 0 reads stored row 2 and y = 2 reads stored row 0.
        const int row = bitmap.biHeight < 0 ? y : image.height - 1 - y;
        const std::uint8_t* from = bits + static_cast<std::size_t>(row) * stride;
        std::uint8_t* to = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3;
        for (int x = 0; x < image.width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return image;
}

// Low byte first, as bitmap files store numbers, whatever the byte order of the machine that runs
// this.
void Put2(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put4(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put2(out, value & 0xFFFFu);
    Put2(out, value >> 16);
}

}  // namespace

bool FirstShownPicture(const std::string& showPath, RgbImage& picture, std::string& error) {
    // Cleared first, so that a picture the caller passed in does not survive a failure or a show
    // without pictures.
    picture = RgbImage{};
    std::string path;
    if (!SaverCallsPath(showPath, path, error)) return false;
    ShowFile file(path.c_str());
    if (!file.IsOpen()) {
        error = showPath + ": cannot be opened";
        return false;
    }
    const ShowHead head = ReadShowHead(file);
    const ShowMode mode = ShowModeOf(head.settings.faceCount);
    // Only a gallery's count comes from the stored pictureCount; a shape's follows from its mode.
    const int entries =
        mode == ShowMode::Gallery ? GalleryPictureCount(head.settings.pictureCount) : ShapeFaceCount(mode);
    for (int k = 0; k < entries; ++k) {
        // A face of offset 0 has no picture of its own; one that does not
        // load stays empty in the saver too.
        const std::int32_t offset = ReadPictureOffset(file, head.pictureTableOffset, k);
        if (offset == 0) continue;
        const PackedBitmap bitmap(ExtractPackedBitmap(path.c_str(), offset));
        if (!bitmap) continue;
        picture = RgbOf(*bitmap);
        if (picture.width > 0) return true;
    }
    // Still true with an empty picture: the show could be read, and SidePicture has an answer for
    // it.
    return true;
}

RgbImage SidePicture(const RgbImage& picture, int frameW, int frameH) {
    if (picture.width <= 0 || picture.height <= 0) {
        RgbImage plain;
        plain.width = frameW;
        plain.height = frameH;
        plain.pixels.assign(static_cast<std::size_t>(frameW) * static_cast<std::size_t>(frameH) * 3, 0);
        return plain;
    }
    // The largest part of the frame's proportions, rounded to whole pixels.
    const std::int64_t w = picture.width, h = picture.height;
    std::int64_t cropW = w, cropH = h;
    // Compares w / h with frameW / frameH by cross-multiplying, in 64 bits and without fractions.
    // For 1000 x 1000 and a 164 x 314 frame, 314000 > 164000, so the sides are cut: cropW =
    // (164000 + 157) / 314 = 522, cropH stays 1000 and left becomes 239.
    if (w * frameH > h * frameW)
        cropW = (h * frameW + frameH / 2) / frameH;
    else
        cropH = (w * frameH + frameW / 2) / frameW;
    // Rounding can reach 0 in a narrow frame: a picture 1 pixel high for a 1 x 4 frame gives (1 +
    // 2) / 4 = 0 columns, and the part must have at least one.
    cropW = std::clamp<std::int64_t>(cropW, 1, w);
    cropH = std::clamp<std::int64_t>(cropH, 1, h);
    const std::int64_t left = (w - cropW) / 2, top = (h - cropH) / 2;

    RgbImage part;
    part.width = static_cast<int>(cropW);
    part.height = static_cast<int>(cropH);
    part.pixels.resize(static_cast<std::size_t>(cropW) * static_cast<std::size_t>(cropH) * 3);
    for (int y = 0; y < part.height; ++y)
        std::memcpy(part.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cropW) * 3,
                    picture.At(static_cast<int>(left), static_cast<int>(top) + y), static_cast<std::size_t>(cropW) * 3);
    return ScaleDown(part, frameW, frameH);
}

std::vector<std::uint8_t> BitmapFileBytes(const RgbImage& image) {
    const std::size_t stride = PaddedRowBytes(image.width);
    const auto imageSize = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(image.height));
    std::vector<std::uint8_t> out;
    out.reserve(kFileHeaderSize + kInfoHeaderSize + imageSize);
    out.push_back('B');
    out.push_back('M');
    // The size of the whole file: for 164 x 314 the rows take 492 * 314 = 154488 bytes, and the
    // two headers of 14 and 40 bytes make it 154542.
    Put4(out, kFileHeaderSize + kInfoHeaderSize + imageSize);
    Put4(out, 0);  // reserved
    Put4(out, kFileHeaderSize + kInfoHeaderSize);
    Put4(out, kInfoHeaderSize);
    Put4(out, static_cast<std::uint32_t>(image.width));
    Put4(out, static_cast<std::uint32_t>(image.height));  // positive: bottom row first
    Put2(out, 1);                                         // planes
    Put2(out, 24);                                        // bits per pixel
    Put4(out, 0);                                         // BI_RGB
    Put4(out, imageSize);
    Put4(out, 0);  // pixels per metre, both ways: unspecified
    Put4(out, 0);
    Put4(out, 0);  // no colour table
    Put4(out, 0);
    // BMP rows are bottom-up and blue-green-red.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            out.insert(out.end(), {p[2], p[1], p[0]});
        }
        // Zeros fill the row up to the stride: 1 byte after 5 pixels, none after 164, whose 492
        // bytes are whole words already.
        out.resize(out.size() + stride - static_cast<std::size_t>(image.width) * 3, 0);
    }
    return out;
}

bool WriteSidePictures(const std::string& showPath, const std::string& bmpPath, const std::string& squareBmpPath,
                       std::string& error) {
    RgbImage first;
    if (!FirstShownPicture(showPath, first, error)) return false;
    for (const auto& [path, width, height] : {std::tuple{&bmpPath, kSidePictureWidth, kSidePictureHeight},
                                              std::tuple{&squareBmpPath, kSideSquareSize, kSideSquareSize}}) {
        const std::vector<std::uint8_t> bytes = BitmapFileBytes(SidePicture(first, width, height));
        std::ofstream file(PathOf(*path), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        // Tested after close, which flushes, so one test covers a failed open, write and flush.
        if (!file) {
            error = "cannot write " + *path;
            return false;
        }
    }
    return true;
}
