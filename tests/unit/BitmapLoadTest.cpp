/*
 * Builds small bitmap files byte by byte, loads them from a scratch file and checks the packed
 * block that comes back: a 40-byte header, then the colour table or masks, then the pixels. The
 * byte builders at the top feed a table of cases, and one parameterised test runs each case as
 * either a load or a refusal. Further tests cover a missing file, a bitmap that starts inside a
 * larger file, and the colour count and table size worked out from a header alone. The last test
 * goes the whole way from a JPEG through extraction to the loaded block. Blocks from the loader
 * are handed back with FreeBitmap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "saver/picture/BitmapFile.h"
#include "saver/picture/ExtractPicture.h"
#include "tests/unit/PictureTestSupport.h"

using namespace picturetest;

namespace {

// Appends the low `size` bytes of the value, lowest byte first, as bitmap headers store numbers:
// 54 in 4 bytes becomes 36 00 00 00 in hex.
void Put(Bytes& b, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Gives 14 bytes. The pixel offset counts from the first of them, so pixels right after a 40-byte
// header and no table start at 54.
Bytes FileHeader(std::uint32_t pixelOffset) {
    Bytes b = {'B', 'M'};
    Put(b, 0, 4);  // file size: not used by the loader
    Put(b, 0, 4);
    Put(b, pixelOffset, 4);
    return b;
}

// The cases fill this by position, as in {40, 3, 2, 24} for size, width, height and bits, so the
// order of the fields must stay. What a case leaves out describes a 1 × 1 picture of 24 bits.
struct Info {
    std::uint32_t size = 40;
    std::int32_t width = 1, height = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0, sizeImage = 0, clrUsed = 0, clrImportant = 0;
};

// Writes 40 bytes whatever h.size says; a case that states a longer header must add the remaining
// bytes itself. A negative width or height goes out as its two's complement bits.
Bytes InfoHeader(const Info& h) {
    Bytes b;
    Put(b, h.size, 4);
    Put(b, static_cast<std::uint32_t>(h.width), 4);
    Put(b, static_cast<std::uint32_t>(h.height), 4);
    Put(b, 1, 2);
    Put(b, h.bitCount, 2);
    Put(b, h.compression, 4);
    Put(b, h.sizeImage, 4);
    Put(b, 3780, 4);
    Put(b, 2835, 4);
    Put(b, h.clrUsed, 4);
    Put(b, h.clrImportant, 4);
    return b;
}

// The old header holds 16-bit dimensions and no colour counts, 12 bytes in all, so its bit count
// lies at bytes 10 and 11.
Bytes CoreHeader(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount) {
    Bytes b;
    Put(b, 12, 4);
    Put(b, width, 2);
    Put(b, height, 2);
    Put(b, 1, 2);
    Put(b, bitCount, 2);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Rising bytes make a shifted or swapped copy visible. Tables start at another value than the
// pixels (100 or 50 against 1), so one cannot pass for the other. Values wrap after 255.
Bytes Sequence(std::size_t count, std::uint8_t first = 1) {
    Bytes b(count);
    for (std::size_t i = 0; i < count; ++i) b[i] = static_cast<std::uint8_t>(first + i);
    return b;
}

// Also filled by position. The fields after `loads` are what the loaded block must hold; a refused
// case leaves them at their defaults, and they are not looked at.
struct LoadCase {
    const char* name;
    Bytes file;
    bool loads = true;
    std::int32_t width = 0, height = 0;
    std::uint32_t sizeImage = 0, clrUsed = 0, clrImportant = 0;
    Bytes table;  // the block's bytes from 40 to the pixels
    Bytes bits;
};

// GoogleTest finds this by the argument's namespace and prints the short name instead of dumping
// the bytes of the case.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadBitmap : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadBitmap, GivesThePackedBitmap) {
    const LoadCase& c = GetParam();
    ScratchPath path(".bmp");
    WriteBytes(path.Path(), c.file);
    BitmapInfoHeader* bitmap = LoadBitmapFile(path.Path());
    if (!c.loads) {
        EXPECT_EQ(bitmap, nullptr);
        // A failed EXPECT does not end the test, so a block that was loaded against expectation is
        // still released here.
        FreeBitmap(bitmap);
        return;
    }
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->biSize, 40u);
    EXPECT_EQ(bitmap->biWidth, c.width);
    EXPECT_EQ(bitmap->biHeight, c.height);
    EXPECT_EQ(bitmap->biSizeImage, c.sizeImage);
    EXPECT_EQ(bitmap->biClrUsed, c.clrUsed);
    EXPECT_EQ(bitmap->biClrImportant, c.clrImportant);
    const auto* block = reinterpret_cast<const std::uint8_t*>(bitmap);
    // Must stop the test on failure: the comparisons below read as many table bytes from the block
    // as the case expects.
    ASSERT_EQ(BitmapColorTableSize(*bitmap), c.table.size());
    EXPECT_EQ(BitmapBits(bitmap), block + 40 + c.table.size());
    EXPECT_EQ(Bytes(block + 40, block + 40 + c.table.size()), c.table);
    // Checks the case itself: its expected pixels must be as long as its stated image size, since
    // that length decides how much of the block is read next.
    ASSERT_EQ(c.bits.size(), c.sizeImage);
    EXPECT_EQ(Bytes(block + 40 + c.table.size(), block + 40 + c.table.size() + c.bits.size()), c.bits);
    FreeBitmap(bitmap);
}

Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

LoadCase Refused(const char* name, Bytes file) {
    LoadCase c;
    c.name = name;
    c.file = std::move(file);
    c.loads = false;
    return c;
}

// Pixel rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, stored as 12,
// so two rows make 24. Each case works out its offsets and sizes by this rule. In the last refused
// case the stated size plus 40 + 1024 bytes of headers would wrap to 1048 in 32 bits.
std::vector<LoadCase> LoadCases() {
    std::vector<LoadCase> cases;
    // What the extraction writes for a 3 × 2 picture: a 64-byte block.
    cases.push_back({"Extracted3x2", Cat({FileHeader(54), InfoHeader({40, 3, 2, 24}), Sequence(24)}), true, 3, 2, 24, 0, 0,
                     {}, Sequence(24)});
    // No file header: the pixels follow the colour table.
    cases.push_back({"NoFileHeader", Cat({InfoHeader({40, 2, 2, 8, 0, 0, 2, 0}), Sequence(8, 100), Sequence(8)}), true, 2,
                     2, 8, 2, 0, Sequence(8, 100), Sequence(8)});
    {
        // The 12-byte header: 3-byte entries widened to blue, green, red, 0.
        Bytes table3, table4;
        // The three parts of an entry differ, so a swapped colour shows: entry 1 is 1, 84, 254.
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t entry[3] = {std::uint8_t(i), std::uint8_t(i ^ 0x55), std::uint8_t(255 - i)};
            table3.insert(table3.end(), entry, entry + 3);
            table4.insert(table4.end(), {entry[0], entry[1], entry[2], 0});
        }
        // The file stores 256 × 3 = 768 table bytes, the block 256 × 4 = 1024. The old header has
        // no colour counts, yet the loaded one must state 256 for both.
        cases.push_back({"CoreHeader8Bit", Cat({FileHeader(14 + 12 + 768), CoreHeader(4, 2, 8), table3, Sequence(8)}), true,
                         4, 2, 8, 256, 256, table4, Sequence(8)});
    }
    {
        // Three 4-byte masks stand where a colour table would, which puts the pixels at 14 + 40 +
        // 12 = 66. They count towards the table size while the number of colours used stays 0.
        Bytes masks;
        Put(masks, 0xF800, 4);
        Put(masks, 0x07E0, 4);
        Put(masks, 0x001F, 4);
        cases.push_back({"BitFields16Bit", Cat({FileHeader(66), InfoHeader({40, 2, 2, 16, kBitmapBitFields}), masks, Sequence(8)}),
                         true, 2, 2, 8, 0, 0, masks, Sequence(8)});
    }
    // With 5 colours stated, the table is 5 × 4 = 20 bytes and not the 1024 of a full 8-bit table.
    cases.push_back({"ColoursUsed5", Cat({FileHeader(14 + 40 + 20), InfoHeader({40, 3, 1, 8, 0, 0, 5, 0}), Sequence(20, 50),
                                          Sequence(4)}),
                     true, 3, 1, 4, 5, 0, Sequence(20, 50), Sequence(4)});
    // The headers end at 54 and the pixels start at 60. The 6 bytes between must not reach the
    // block, so the expected table is empty.
    cases.push_back({"PixelOffsetPastAGap", Cat({FileHeader(60), InfoHeader({40, 1, 1, 24}), Bytes(6, 0xEE), Sequence(4)}),
                     true, 1, 1, 4, 0, 0, {}, Sequence(4)});
    // The dimensions alone would give 4 bytes, but a stated size of 6 is kept and 6 bytes are
    // read.
    cases.push_back({"ImageSizeFromTheFile", Cat({FileHeader(54), InfoHeader({40, 1, 1, 24, 0, 6}), Sequence(6)}), true, 1,
                     1, 6, 0, 0, {}, Sequence(6)});
    // Files that end early load; what was not there reads as zero.
    cases.push_back({"EndsInsideTheColourTable", Cat({InfoHeader({40, 1, 1, 8, 0, 0, 4, 0}), Sequence(6, 9)}), true, 1, 1, 4,
                     4, 0, Cat({Sequence(6, 9), Zeros(10)}), Zeros(4)});
    // Four rows of 12 bytes need 48; the file has 20, so 28 zeros follow.
    cases.push_back({"EndsInsideThePixels", Cat({FileHeader(54), InfoHeader({40, 4, 4, 24}), Sequence(20)}), true, 4, 4, 48,
                     0, 0, {}, Cat({Sequence(20), Zeros(28)})});
    // Refused.
    cases.push_back(Refused("Header108", Cat({FileHeader(14 + 108), InfoHeader({108, 1, 1, 24}), Zeros(72)})));
    // 40 + 88 bytes make the full 124-byte header and one 4-byte row, so this file is refused
    // although nothing in it is cut short.
    cases.push_back(Refused("Header124", Cat({InfoHeader({124, 1, 1, 24}), Zeros(88)})));
    {
        // Unlike a cut table or cut pixels, a cut header is not filled up with zeros: one missing
        // byte refuses the file.
        Bytes shortFile = Cat({FileHeader(54), InfoHeader({})});
        shortFile.pop_back();  // 39 bytes of info header
        cases.push_back(Refused("ShortInfoHeader", shortFile));
    }
    cases.push_back(Refused("EmptyFile", {}));
    // A negative height means rows stored from the top down. It is refused with the image size
    // left at 0 and, in the next case, with the correct 16 bytes stated.
    cases.push_back(Refused("TopRowFirst", Cat({FileHeader(54), InfoHeader({40, 2, -2, 24}), Zeros(16)})));
    cases.push_back(Refused("TopRowFirstWithImageSize", Cat({FileHeader(54), InfoHeader({40, 2, -2, 24, 0, 16}), Zeros(16)})));
    cases.push_back(Refused("NegativeWidth", Cat({FileHeader(54), InfoHeader({40, -5, 2, 24}), Zeros(32)})));
    // 65536 × 65536 at 32 bits is 16 GiB of pixels: it wraps to 0 in 32 bits.
    cases.push_back(Refused("PixelsBeyond32Bits", Cat({FileHeader(54), InfoHeader({40, 65536, 65536, 32}), Zeros(16)})));
    // One row alone is 0x7FFFFFFF × 3 = 6,442,450,941 bytes, past 32 bits even before the height
    // is multiplied in.
    cases.push_back(Refused("RowBytesTimesHeightBeyond32Bits", Cat({FileHeader(54), InfoHeader({40, 0x7FFFFFFF, 3, 24}), Zeros(16)})));
    // A stated image size that leaves no room for the headers in 32 bits.
    cases.push_back(
        Refused("BlockBeyond32Bits", Cat({FileHeader(14 + 40 + 1024), InfoHeader({40, 1, 1, 8, 0, 0xFFFFFFF0u}), Zeros(1028)})));
    return cases;
}

// Case names become parts of test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, LoadBitmap, ::testing::ValuesIn(LoadCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LoadBitmapFile, AMissingFileGivesNull) {
    ScratchPath path(".bmp");
    EXPECT_EQ(LoadBitmapFile(path.Path()), nullptr);
}

TEST(ReadBitmapHeaders, StartsWhereTheFileStandsAndLeavesItAtThePixels) {
    // A bitmap inside a larger file: the pixel offset counts from its start.
    ScratchPath path(".bin");
    // The bitmap starts at byte 10 and its headers end 54 bytes later; 4 filler bytes bring the
    // pixels to 58 from its start, or 68 in the file. A reader counting from the start of the file
    // would stop at 58, still inside the info header.
    WriteBytes(path.Path(), Cat({Bytes(10, 0xAA), FileHeader(58), InfoHeader({40, 1, 1, 24}), Bytes(4, 0xEE), Sequence(4)}));
    std::FILE* file = std::fopen(path.Path(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 10, SEEK_SET);
    BitmapInfoHeader* headers = ReadBitmapHeaders(file);
    ASSERT_NE(headers, nullptr);
    // The header states 0 here, so the 4 is worked out: 3 bytes of pixel padded to a full row.
    EXPECT_EQ(headers->biSizeImage, 4u);
    EXPECT_EQ(std::ftell(file), 10 + 58);
    FreeBitmap(headers);
    std::fclose(file);
}

// ---- Colour counts and table sizes

struct CountCase {
    std::uint32_t size;
    std::uint16_t bitCount;  // for size 12, stored where the old header keeps it
    std::uint32_t compression, clrUsed;
    std::uint16_t count, tableSize;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << "size " << c.size << ", " << c.bitCount << " bits, compression " << c.compression << ", colours used " << c.clrUsed;
}

class ColourTable : public ::testing::TestWithParam<CountCase> {};

TEST_P(ColourTable, CountAndSize) {
    const CountCase& c = GetParam();
    // Starts from zeros, so that what a case does not set cannot affect the result.
    BitmapInfoHeader h{};
    h.biSize = c.size;
    // The old layout lies under the fields of the new one: its plane count and bit count share the
    // four bytes of biHeight. For 8 bits the value is 0x00080001, the low half being one plane.
    if (c.size == 12)
        h.biHeight = static_cast<std::int32_t>(std::uint32_t{c.bitCount} << 16 | 1);  // bytes 10-11 of the old header
    else
        h.biBitCount = c.bitCount;
    h.biCompression = c.compression;
    h.biClrUsed = c.clrUsed;
    EXPECT_EQ(BitmapColorCount(h), c.count);
    EXPECT_EQ(BitmapColorTableSize(h), c.tableSize);
}

// Size is colours × 4, or × 3 for the old header, plus 12 for masks: 8 bits with compression 3
// gives 256 × 4 + 12 = 1036. A stated colour count replaces the one from the bits, except in the
// old header, where 99 is ignored. Zero bits count as one colour.
INSTANTIATE_TEST_SUITE_P(Headers, ColourTable,
                         ::testing::Values(CountCase{40, 1, 0, 0, 2, 8}, CountCase{40, 4, 0, 0, 16, 64},
                                           CountCase{40, 8, 0, 0, 256, 1024}, CountCase{40, 0, 0, 0, 1, 4},
                                           CountCase{40, 24, 0, 0, 0, 0}, CountCase{40, 8, 0, 5, 5, 20},
                                           CountCase{40, 24, 0, 7, 7, 28}, CountCase{40, 16, 3, 0, 0, 12},
                                           CountCase{40, 8, 3, 0, 256, 1036}, CountCase{12, 8, 0, 0, 256, 768},
                                           CountCase{12, 24, 0, 99, 0, 0},
                                           // Low 16 bits only.
                                           CountCase{40, 8, 0, 0x12345, 0x2345, static_cast<std::uint16_t>(0x2345 * 4)}));

// ---- JPEG to bitmap file to packed bitmap

TEST(PicturePipeline, TheDecodedPixelsLandInTheirPlaces) {
    // JPEG loses detail, so the result is compared with a reference decoding of the same bytes,
    // not with the picture that was encoded.
    const Bytes jpeg = EncodeJpeg(FPicture());
    ScratchPath showPath(".dat"), bitmapPath(".bmp");
    WriteBytes(showPath.Path(), jpeg);
    ASSERT_EQ(ExtractPicture(showPath.Path(), bitmapPath.Path(), 0), 1);
    BitmapInfoHeader* bitmap = LoadBitmapFile(bitmapPath.Path());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->biWidth, 6);
    EXPECT_EQ(bitmap->biHeight, 5);
    EXPECT_EQ(bitmap->biPlanes, 1);
    EXPECT_EQ(bitmap->biBitCount, 24);
    EXPECT_EQ(bitmap->biCompression, 0u);
    // Six pixels take 18 bytes, padded to 20, in each of 5 rows.
    EXPECT_EQ(bitmap->biSizeImage, 20u * 5);
    EXPECT_EQ(bitmap->biClrUsed, 0u);
    EXPECT_EQ(BitmapBits(bitmap), reinterpret_cast<std::uint8_t*>(bitmap) + 40);
    EXPECT_TRUE(BitsMatch(static_cast<const std::uint8_t*>(BitmapBits(bitmap)), DecodeReference(jpeg)));
    FreeBitmap(bitmap);
}

}  // namespace
