#pragma once
// Pictures and folders for the showmaker tests: JPEGs made here with
// libjpeg (solid regions whose colours tell where each part went), EXIF
// blocks written byte by byte, and scratch folders.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/showmaker/PictureMaker.h"

namespace fixtures {

struct Rgb {
    int r, g, b;
};

inline constexpr Rgb kRed{230, 20, 20};
inline constexpr Rgb kGreen{20, 210, 20};
inline constexpr Rgb kBlue{20, 20, 230};
inline constexpr Rgb kWhite{245, 245, 245};

// A picture of four quadrants: top-left, top-right, bottom-left, bottom-right.
RgbImage Quadrants(int width, int height, Rgb topLeft, Rgb topRight, Rgb bottomLeft, Rgb bottomRight);

// The colour at the centre of a quadrant (0 top-left, 1 top-right, 2
// bottom-left, 3 bottom-right).
Rgb QuadrantColour(const RgbImage& image, int quadrant);

bool Near(Rgb a, Rgb b, int tolerance = 40);
std::string Text(Rgb c);

std::vector<std::uint8_t> Jpeg(const RgbImage& image, int quality = 95);

// The stream with an APP1 EXIF block, holding only the orientation tag,
// inserted behind its start-of-image marker.
std::vector<std::uint8_t> WithOrientation(const std::vector<std::uint8_t>& jpeg, int orientation, bool bigEndian);

// A four-component JPEG stored as CMYK or YCCK, with the inverted samples
// and the Adobe marker that photo editors write: left half red, right half blue.
std::vector<std::uint8_t> CmykJpeg(int width, int height, bool ycck);

// How the stream reaches the decoder: read from a file as the saver reads
// it, or all of it in memory at once, where libjpeg-turbo's fast path
// decodes a bad Huffman code as nothing, without a warning.
enum class Source { kFile, kMemory };

// The code of the first warning that libjpeg gives for a whole decode of
// the stream at 1/reduction (1, 2, 4 or 8), 0 when it gives none, -1 when
// the decode fails outright.
int FirstWarning(const std::vector<std::uint8_t>& jpeg, int reduction = 1, Source source = Source::kFile);

// Pictures that showmaker refuses, and what its one line then says. A
// landscape picture with a photo's worth of detail, damaged so that libjpeg
// decodes it garbled behind one warning:
// - one bit of its entropy-coded data flipped, the first flip (in a fixed
//   order) after which the decode ends early, leaving extraneous bytes;
// - one code of a Huffman table moved one bit longer (the table stays well
//   formed, but the data no longer fits it), the first move after which the
//   decode from a file meets a bad code and the decode in memory does not.
// Empty when no such damage is found.
std::vector<std::uint8_t> WithFlippedDataBit();
inline constexpr char kFlippedDataBitSays[] = "the picture is damaged (Corrupt JPEG data: ";
std::vector<std::uint8_t> WithDamagedHuffmanTable();
inline constexpr char kDamagedHuffmanTableSays[] = "the picture is damaged (Corrupt JPEG data: bad Huffman code)";
// Valid streams that would hold a decoder for seconds or gigabytes: 320 x
// 200 in 883 scans, and a small progressive picture claiming 30000 x 30000.
std::vector<std::uint8_t> In883Scans();
inline constexpr char kTooManyScansSays[] = "JPEG stream has more than 100 scans, more than any encoder writes";
std::vector<std::uint8_t> ProgressiveClaimOf30000Square();
inline constexpr char kTooMuchMemorySays[] = "the decoder would need more than 512 MB to hold this 30000x30000 picture";

// A fresh empty folder, removed with its contents at the end.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// The small disk (a tmpfs of 4 MB) that CTest mounts around these tests,
// named by FACETRY_SMALL_DISK; under Wine the same folder through drive Z:.
// Its ballast file is removed at the end.
class SmallDisk {
public:
    SmallDisk();
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    // Empty when no disk is named: run the tests through ctest.
    const std::filesystem::path& Path() const { return path; }
    // Fills the disk with the ballast until room bytes are left; false, with
    // the reason, when the disk would not leave that much or take that much.
    bool LeaveRoom(std::uintmax_t room, std::string& problem);
    void RemoveBallast();

private:
    std::filesystem::path path;
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

}  // namespace fixtures
