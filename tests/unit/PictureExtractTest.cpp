/*
 * Checks how a JPEG stream inside a show file becomes a 24-bit bitmap, either written to a file or
 * decoded into memory. Most tests build a stream and pass it to Extract, which runs both routes,
 * compares them, and checks that the files are closed again. The expected pixels come from
 * DecodeReference, at the same reduction where the picture is too large. The groups cover headers
 * and padding, the stream's position, failures, the size bound, streams that end early, colour
 * spaces, scan counts and real pictures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "saver/picture/ExtractPicture.h"
#include "tests/unit/PictureTestSupport.h"

#ifndef _WIN32
#include <dirent.h>
#endif

using namespace picturetest;

namespace {

#ifndef _WIN32
// The count includes the directory's own entries and the descriptor that reads it. These are the
// same each time, so only the difference between two counts means anything.
int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}
#endif

// Both files must be closed again: natively no descriptor is left behind,
// under Windows an open file could not be deleted.
void ExpectReleased(int descriptorsBefore, const char* showPath, const char* bitmapPath) {
#ifndef _WIN32
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
#else
    (void)descriptorsBefore;
#endif
    // With an error_code, remove reports a missing file as no error, so a failed extraction that
    // made no bitmap passes too. Both files are gone afterwards: whatever a test wants from them
    // must be read first.
    std::error_code error;
    std::filesystem::remove(showPath, error);
    EXPECT_FALSE(error) << "show file still open: " << error.message();
    std::filesystem::remove(bitmapPath, error);
    EXPECT_FALSE(error) << "bitmap file still open: " << error.message();
}

// Gives callers one form on both platforms. Under Windows the 0 is ignored and the deletion in
// ExpectReleased does the checking.
int Descriptors() {
#ifndef _WIN32
    return OpenDescriptors();
#else
    return 0;
#endif
}

// Extracts `show` at `offset` and returns the bitmap file's bytes, empty
// when the extraction failed.
struct Extraction {
    // Starts at neither 0 nor 1, the two results the tests expect of ExtractPicture.
    std::int32_t result = -1;
    Bytes file;
};

// Copies the header and the pixels that follow it directly, as a 24-bit bitmap has no palette. The
// length comes from biSizeImage, so pixels are compared only as far as that field counts them.
Bytes BlockBytes(const BitmapInfoHeader* bitmap) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(bitmap);
    return Bytes(bytes, bytes + sizeof(BitmapInfoHeader) + bitmap->biSizeImage);
}

// The scene decodes into memory instead: the same packed bitmap as the
// file loaded back, and no picture where the file route fails.
void ExpectPackedAsLoaded(const Extraction& e, const char* showPath, std::int32_t offset, const char* bitmapPath) {
    const int before = Descriptors();
    BitmapInfoHeader* packed = ExtractPackedBitmap(showPath, offset);
#ifndef _WIN32
    EXPECT_EQ(OpenDescriptors(), before) << "show file left open by the packed route";
#else
    (void)before;
#endif
    // The routes must agree on failure as well. An unexpected bitmap is still freed, so that one
    // failed check does not also leak.
    if (e.result != 1) {
        EXPECT_EQ(packed, nullptr);
        if (packed) FreeBitmap(packed);
        return;
    }
    // A fatal assertion leaves only this helper; Extract goes on to ExpectReleased and still
    // removes the files.
    ASSERT_NE(packed, nullptr);
    BitmapInfoHeader* loaded = LoadBitmapFile(bitmapPath);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(BlockBytes(packed), BlockBytes(loaded));
    FreeBitmap(loaded);
    FreeBitmap(packed);
}

// The order matters. Descriptors are counted after the show is written and before the extraction;
// the bitmap file is read and then loaded again by ExpectPackedAsLoaded; ExpectReleased comes last
// because it deletes both files.
Extraction Extract(const Bytes& show, std::int32_t offset = 0) {
    ScratchPath showPath(".dat"), bitmapPath(".bmp");
    WriteBytes(showPath.Path(), show);
    const int before = Descriptors();
    Extraction e;
    e.result = ExtractPicture(showPath.Path(), bitmapPath.Path(), offset);
    e.file = ReadBytes(bitmapPath.Path());
    ExpectPackedAsLoaded(e, showPath.Path(), offset, bitmapPath.Path());
    ExpectReleased(before, showPath.Path(), bitmapPath.Path());
    return e;
}

std::string TestImage(const char* name) { return std::string(FACETRY_TESTIMAGES) + "/" + name; }

// ---- Sizes and headers

struct WidthCase {
    std::uint32_t width;
    std::uint32_t fileSize;  // for two rows
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.width << " wide"; }

class ExtractWidth : public ::testing::TestWithParam<WidthCase> {};

// The file is 14 + 40 bytes of headers and then the rows. For 5 wide a row has 15 bytes, padded to
// 16, so two rows give 54 + 32 = 86. Offsets 2, 18 and 22 hold the file size, width and height;
// the positive height means the bottom row comes first.
TEST_P(ExtractWidth, RowsArePaddedToFourBytesWithZeros) {
    const Bytes jpeg = EncodeJpeg(Gradient(GetParam().width, 2));
    const Extraction e = Extract(jpeg);
    ASSERT_EQ(e.result, 1);
    ASSERT_EQ(e.file.size(), GetParam().fileSize);
    EXPECT_EQ(U32At(e.file, 2), GetParam().fileSize);
    EXPECT_EQ(U32At(e.file, 18), GetParam().width);
    EXPECT_EQ(U32At(e.file, 22), 2u);
    EXPECT_TRUE(BitsMatch(e.file.data() + 54, DecodeReference(jpeg)));
}

// 1 wide: 3 bytes and one pad byte; 4 wide: none.
INSTANTIATE_TEST_SUITE_P(Widths, ExtractWidth,
                         ::testing::Values(WidthCase{1, 54 + 4 * 2}, WidthCase{2, 54 + 8 * 2}, WidthCase{3, 54 + 12 * 2},
                                           WidthCase{4, 54 + 12 * 2}, WidthCase{5, 54 + 16 * 2}));

TEST(ExtractPicture, ThreeByTwoIsThe78ByteFile) {
    const Bytes jpeg = EncodeJpeg(Gradient(3, 2));
    const Extraction e = Extract(jpeg);
    ASSERT_EQ(e.result, 1);
    const Image rgb = DecodeReference(jpeg);
    // The size is 54 + 2 rows of 12 = 78. The image size at offset 34 is expected to be 0, which
    // the format allows for uncompressed bitmaps.
    Bytes expected = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::uint32_t y : {1u, 0u}) {  // bottom row at 54, top row at 66
        // Bitmaps store blue, green, red, so the reference's components are taken in reverse. Nine
        // bytes of pixels then need three of padding.
        for (std::uint32_t x = 0; x < 3; ++x) expected.insert(expected.end(), {rgb.At(x, y)[2], rgb.At(x, y)[1], rgb.At(x, y)[0]});
        expected.insert(expected.end(), 3, 0);
    }
    EXPECT_EQ(e.file, expected);
}

TEST(ExtractPicture, TheFIsUprightRedOnBlue) {
    const Extraction e = Extract(EncodeJpeg(FPicture()));
    ASSERT_EQ(e.result, 1);
    ASSERT_EQ(e.file.size(), 54u + 20 * 5);
    const Image f = FPicture();
    for (std::uint32_t y = 0; y < 5; ++y)
        for (std::uint32_t x = 0; x < 6; ++x) {
            // A row is 6 × 3 = 18 bytes, padded to 20. Picture row 0 lies last, at 54 + 80, hence
            // 4 - y.
            const std::uint8_t* bgr = e.file.data() + 54 + (4 - y) * 20 + x * 3;
            const bool red = f.At(x, y)[0] == 255;
            // Red must be strong at index 2 and blue at index 0, so swapped channels fail on every
            // pixel. The wide margins leave room for JPEG loss.
            EXPECT_GT(bgr[red ? 2 : 0], 200) << "(" << x << ", " << y << ")";
            EXPECT_LT(bgr[red ? 0 : 2], 60) << "(" << x << ", " << y << ")";
            EXPECT_LT(bgr[1], 60) << "(" << x << ", " << y << ")";
        }
}

struct DensityCase {
    std::uint8_t unit;
    std::uint16_t x, y;
    std::uint32_t xPelsPerMetre, yPelsPerMetre;
};

void PrintTo(const DensityCase& c, std::ostream* os) { *os << "unit " << int{c.unit} << ", " << c.x << " × " << c.y; }

class ExtractDensity : public ::testing::TestWithParam<DensityCase> {};

// Unit 2 is dots per centimetre, so 28 becomes 2800 per metre. Inches (1) and a bare aspect ratio
// (0) leave both fields at 0. The case of 65535 gives 6553500, which no longer fits in the 16 bits
// the density came in.
TEST_P(ExtractDensity, OnlyDotsPerCentimetreBecomePixelsPerMetre) {
    JpegOptions options;
    options.densityUnit = GetParam().unit;
    options.xDensity = GetParam().x;
    options.yDensity = GetParam().y;
    const Extraction e = Extract(EncodeJpeg(Gradient(4, 4), options));
    ASSERT_EQ(e.result, 1);
    EXPECT_EQ(U32At(e.file, 38), GetParam().xPelsPerMetre);
    EXPECT_EQ(U32At(e.file, 42), GetParam().yPelsPerMetre);
}

INSTANTIATE_TEST_SUITE_P(Units, ExtractDensity,
                         ::testing::Values(DensityCase{2, 28, 40, 2800, 4000}, DensityCase{1, 28, 40, 0, 0},
                                           DensityCase{0, 1, 1, 0, 0}, DensityCase{2, 65535, 1, 6553500, 100}));

// ---- Where the stream lies

TEST(ExtractPicture, ReadsTheStreamAtItsOffsetAndStopsAtItsEnd) {
    const Bytes jpeg = EncodeJpeg(Gradient(9, 7));
    // Something before the stream, and the next picture or anything else after it.
    Bytes show(777 + jpeg.size() + 500, 0xFF);
    std::fill(show.begin(), show.begin() + 777, std::uint8_t{0x5A});
    std::copy(jpeg.begin(), jpeg.end(), show.begin() + 777);
    const Extraction e = Extract(show, 777);
    ASSERT_EQ(e.result, 1);
    ASSERT_EQ(e.file.size(), 54u + PaddedRow(9) * 7);
    EXPECT_TRUE(BitsMatch(e.file.data() + 54, DecodeReference(jpeg)));
}

TEST(ExtractPicture, AStreamCutBeforeItsEndIsCompleted) {
    const Bytes jpeg = EncodeJpeg(Gradient(64, 64));
    // Keeps the first 60 percent of the bytes. The header is intact, so the bitmap still has its
    // full 64 rows of 192 bytes.
    const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 6 / 10));
    const Extraction e = Extract(cut);
    ASSERT_EQ(e.result, 1);
    ASSERT_EQ(e.file.size(), 54u + 192 * 64);
    EXPECT_EQ(U32At(e.file, 2), 54u + 192 * 64);
    // The rows that had data are the picture's: the top row is stored last.
    const Image rgb = DecodeReference(jpeg);
    // Only the top row is compared, since the reference comes from the whole stream and the rows
    // after the cut must differ from it. Being the top row, it is found after the 63 others.
    Image topRow = rgb;
    topRow.height = 1;
    topRow.samples.resize(64 * 3);
    EXPECT_TRUE(BitsMatch(e.file.data() + 54 + 192 * 63, topRow));
}

// ---- Failures

struct FailureCase {
    const char* name;
    Bytes show;
    std::int32_t offset;
    const char* testImage = nullptr;  // the show is this image of libjpeg-turbo's instead
    int precision = 8;                // that image's sample precision
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ExtractFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ExtractFailure, ReturnsZeroAndWritesNothing) {
    Bytes show = GetParam().show;
    if (GetParam().testImage) {
        // Without its image the case would fail to extract for the wrong reason.
        show = ReadBytes(TestImage(GetParam().testImage));
        ASSERT_FALSE(show.empty()) << GetParam().testImage << " is missing: scripts/setup.sh provides it";
        // FrameHeaderAt gives the position of the frame marker, or 0 for none. Two bytes of marker
        // and two of length come before the sample precision, hence + 4. The check makes sure that
        // the case fails because of its 12-bit samples and not because of some other image.
        const std::size_t sof = FrameHeaderAt(show);
        ASSERT_NE(sof, 0u) << GetParam().testImage << " has no frame header";
        ASSERT_EQ(show[sof + 4], GetParam().precision) << GetParam().testImage << " is not the image expected";
    }
    const Extraction e = Extract(show, GetParam().offset);
    EXPECT_EQ(e.result, 0);
    EXPECT_TRUE(e.file.empty()) << e.file.size() << " bytes written";
}

// The data is that of a 16 × 16 picture; only the claimed size is large. For 30000 × 30000,
// subsampled colour has 1.5 samples per pixel at two bytes a coefficient: 900 million × 1.5 × 2 =
// 2.7 GB.
Bytes ProgressiveClaim(std::uint16_t width, std::uint16_t height) {
    JpegOptions options;
    options.progressive = true;
    options.subsampled = true;
    return ClaimingSize(EncodeJpeg(Gradient(16, 16), options), width, height);
}

// Built when the tests are registered, before a test body runs. The 12-bit image is therefore only
// named here and read in the test, where its absence can be reported. Offset 2 skips the start
// marker, and 20 bytes are too few to reach a frame header.
std::vector<FailureCase> FailureCases() {
    const Bytes jpeg = EncodeJpeg(Gradient(8, 8));
    const auto size = static_cast<std::int32_t>(jpeg.size());
    return {
        {"OffsetAtTheEnd", jpeg, size},
        {"OffsetPastTheEnd", jpeg, size + 4096},
        {"OffsetInsideTheStream", jpeg, 2},
        {"NotJpeg", Bytes(2000, 'x'), 0},
        {"EmptyFile", Bytes{}, 0},
        {"HeaderOnly", Bytes(jpeg.begin(), jpeg.begin() + 20), 0},
        {"TwelveBitSamples", Bytes{}, 0, "testorig12.jpg", 12},
        // A progressive picture is held whole, as coefficients, at any
        // reduction: 2.7 GB for this one.
        {"ProgressiveClaimOf30000Square", ProgressiveClaim(30000, 30000), 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Streams, ExtractFailure, ::testing::ValuesIn(FailureCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// 40000 × 40000 pixels would make a file of 4.8 GB, and even an eighth of
// it is 25 Mpixel: refused before anything is allocated or decoded.
TEST(ExtractPicture, APictureBeyondA32BitFileIsRefused) {
    // 40000 × 40000 × 3 is 4.8 GB, beyond the 32-bit size field. An eighth is 5000 × 5000, still
    // above the 4096 × 4096 pixels that ExtractLarge shows as the bound.
    const Extraction e = Extract(ClaimingSize(EncodeJpeg(Gradient(8, 8)), 40000, 40000));
    EXPECT_EQ(e.result, 0);
    EXPECT_TRUE(e.file.empty());
}

// ---- Pictures beyond the decoded size bound

// Nearest-neighbour enlargement: a photo stays a photo, at any size.
Image Enlarged(const Image& image, std::uint32_t width, std::uint32_t height) {
    Image out;
    out.width = width;
    out.height = height;
    out.components = image.components;
    out.samples.resize(std::size_t{width} * height * static_cast<std::size_t>(image.components));
    std::uint8_t* to = out.samples.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        // The product is formed in 64 bits so that it cannot overflow, and as y is below height
        // the result stays below image.height. Three rows enlarged to six are taken as 0, 0, 1, 1,
        // 2, 2.
        const std::uint32_t fromY = static_cast<std::uint32_t>(std::uint64_t{y} * image.height / height);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* from = image.At(static_cast<std::uint32_t>(std::uint64_t{x} * image.width / width), fromY);
            to = std::copy(from, from + image.components, to);
        }
    }
    return out;
}

struct LargeCase {
    const char* name;
    // A function and not an image, so that each large picture exists only while its own test runs.
    Image (*picture)();
    std::uint32_t width, height;  // of the bitmap
    unsigned scaleDenominator;
    bool progressive = false;
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class ExtractLarge : public ::testing::TestWithParam<LargeCase> {};

// The bitmap holds exactly what the decoder gives at the reduction.
TEST_P(ExtractLarge, IsDecodedAtTheSmallestReductionWithinTheBound) {
    const Image picture = GetParam().picture();
    ASSERT_GT(picture.width, 0u) << "the photo is missing: mate-backgrounds holds it";
    JpegOptions options;
    options.quality = 90;
    options.progressive = GetParam().progressive;
    const Bytes jpeg = EncodeJpeg(picture, options);
    const Extraction e = Extract(jpeg);
    ASSERT_EQ(e.result, 1);
    ASSERT_EQ(U32At(e.file, 18), GetParam().width);
    ASSERT_EQ(U32At(e.file, 22), GetParam().height);
    ASSERT_EQ(e.file.size(), 54u + std::size_t{PaddedRow(GetParam().width)} * GetParam().height);
    EXPECT_EQ(U32At(e.file, 2), e.file.size());
    EXPECT_TRUE(BitsMatch(e.file.data() + 54, DecodeReference(jpeg, JCS_RGB, GetParam().scaleDenominator)));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ExtractLarge,
    ::testing::Values(LargeCase{"ExactlyTheBound", [] { return Gradient(4096, 4096); }, 4096, 4096, 1},
                      LargeCase{"OneRowAbove", [] { return Gradient(4096, 4097); }, 2048, 2049, 2},
                      LargeCase{"ProgressiveAtTheBound", [] { return Gradient(4096, 4096); }, 4096, 4096, 1, true},
                      LargeCase{"PhotoOf6000x4000",
                                [] {
                                    const Bytes photo = ReadBytes(std::string(FACETRY_PHOTOS) + "/nature/Garden.jpg");
                                    // A missing photo yields an empty Image, which the width check
                                    // in the test reports.
                                    if (photo.empty()) return Image{};
                                    return Enlarged(DecodeReference(photo), 6000, 4000);
                                },
                                3000, 2000, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// For a texture made for the screen: the largest reduction at which the
// picture still covers the texture's edge, never larger than the bound
// allows, and exactly what the decoder gives at it.
TEST(ExtractPackedBitmap, WithACoverEdgeDecodesAtTheLargestReductionThatStillCoversIt) {
    struct CoverCase {
        std::int32_t coverEdge;
        std::uint32_t width, height;
        unsigned scaleDenominator;
    } const cases[] = {{0, 1600, 1200, 1}, {2048, 1600, 1200, 1}, {512, 800, 600, 2},
                       {256, 400, 300, 4}, {128, 200, 150, 8},    {1, 200, 150, 8}};
    JpegOptions options;
    options.quality = 90;
    const Bytes jpeg = EncodeJpeg(Gradient(1600, 1200), options);
    ScratchPath showPath(".dat");
    WriteBytes(showPath.Path(), jpeg);
    for (const CoverCase& c : cases) {
        BitmapInfoHeader* packed = ExtractPackedBitmap(showPath.Path(), 0, c.coverEdge);
        ASSERT_NE(packed, nullptr) << c.coverEdge;
        EXPECT_EQ(static_cast<std::uint32_t>(packed->biWidth), c.width) << c.coverEdge;
        EXPECT_EQ(static_cast<std::uint32_t>(packed->biHeight), c.height) << c.coverEdge;
        EXPECT_TRUE(BitsMatch(static_cast<const std::uint8_t*>(BitmapBits(packed)),
                              DecodeReference(jpeg, JCS_RGB, c.scaleDenominator)))
            << c.coverEdge;
        FreeBitmap(packed);
    }
    // Past the bound the bound's reduction holds, whatever the edge asks.
    const Bytes tall = EncodeJpeg(Gradient(4096, 4097), options);
    WriteBytes(showPath.Path(), tall);
    // An edge of 4096 would call for the full 4096 × 4097, which is over the bound, so the width
    // is halved to 2048.
    BitmapInfoHeader* bounded = ExtractPackedBitmap(showPath.Path(), 0, 4096);
    ASSERT_NE(bounded, nullptr);
    EXPECT_EQ(bounded->biWidth, 2048);
    FreeBitmap(bounded);
}

// Streams whose data ends long before the size they claim, as a header of
// a few hundred bytes can claim 30000 × 30000 pixels: reduced like any
// large picture, and where the data has ended exactly the decoder's fill.
struct ShortCase {
    const char* name;
    Bytes (*stream)();
    std::uint32_t width, height;  // of the bitmap
    unsigned scaleDenominator;
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

class ExtractShort : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ExtractShort, IsReducedAndCompletedAsTheDecoderCompletesIt) {
    // The whole bitmap is compared, including rows for which the stream has no data. The reference
    // must therefore decode the same short stream, not a complete one.
    const Bytes stream = GetParam().stream();
    const Extraction e = Extract(stream);
    ASSERT_EQ(e.result, 1);
    ASSERT_EQ(U32At(e.file, 18), GetParam().width);
    ASSERT_EQ(U32At(e.file, 22), GetParam().height);
    ASSERT_EQ(e.file.size(), 54u + std::size_t{PaddedRow(GetParam().width)} * GetParam().height);
    EXPECT_TRUE(BitsMatch(e.file.data() + 54, DecodeReference(stream, JCS_RGB, GetParam().scaleDenominator)));
}

// Encodes a real picture of 40 × 24 and has the stream claim another size. With one component the
// colour space must be set to greyscale to match the samples.
Bytes Claim(std::uint16_t width, std::uint16_t height, JpegOptions options = {}, int components = 3) {
    if (components == 1) options.space = JCS_GRAYSCALE;
    return ClaimingSize(EncodeJpeg(Gradient(40, 24, components), options), width, height);
}

JpegOptions Subsampled() {
    JpegOptions options;
    options.subsampled = true;
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ExtractShort,
    ::testing::Values(
        ShortCase{"Claim30000Square", [] { return Claim(30000, 30000, Subsampled()); }, 3750, 3750, 8},
        ShortCase{"Claim30000SquareFullColour", [] { return Claim(30000, 30000); }, 3750, 3750, 8},
        ShortCase{"Claim9000SquareGrey", [] { return Claim(9000, 9000, {}, 1); }, 2250, 2250, 4},
        ShortCase{"Claim5000x4000", [] { return Claim(5000, 4000, Subsampled()); }, 2500, 2000, 2},
        // In a show file the next picture follows: its markers end the data.
        ShortCase{"ClaimFollowedByAPicture",
                  [] {
                      Bytes show = Claim(20000, 12000, Subsampled());
                      const Bytes next = EncodeJpeg(Gradient(64, 64));
                      show.insert(show.end(), next.begin(), next.end());
                      return show;
                  },
                  5000, 3000, 4},
        // Restart markers could take up the data again after a marker.
        ShortCase{"ClaimWithRestartMarkers",
                  [] {
                      JpegOptions options = Subsampled();
                      options.restartRows = 1;
                      return Claim(9000, 9000, options);
                  },
                  2250, 2250, 4},
        ShortCase{"PictureCutInTheMiddle",
                  [] {
                      JpegOptions options = Subsampled();
                      options.quality = 75;
                      // 4200 × 4100 is 17.2 million pixels, just over the bound, so this stream is
                      // both cut and reduced by two.
                      const Bytes jpeg = EncodeJpeg(Gradient(4200, 4100), options);
                      return Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
                  },
                  2100, 2050, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// A show that cannot be opened must leave nothing at the bitmap path, and the packed route answers
// with a null pointer.
TEST(ExtractPicture, AMissingShowFileCreatesNoBitmapFile) {
    ScratchPath showPath(".dat"), bitmapPath(".bmp");
    EXPECT_EQ(ExtractPicture(showPath.Path(), bitmapPath.Path(), 0), 0);
    EXPECT_FALSE(std::filesystem::exists(bitmapPath.Path()));
    EXPECT_EQ(ExtractPackedBitmap(showPath.Path(), 0), nullptr);
}

TEST(ExtractPicture, AnUnwritableBitmapPathFailsAndReleasesTheShowFile) {
    // The folder is only named and not created here, so no file can be opened inside it. The show
    // file is open or readable by then and must still be released.
    ScratchPath showPath(".dat"), folder(".missing");
    WriteBytes(showPath.Path(), EncodeJpeg(Gradient(4, 4)));
    const std::string bitmapPath = std::string(folder.Path()) + "/picture.bmp";
    const int before = Descriptors();
    EXPECT_EQ(ExtractPicture(showPath.Path(), bitmapPath.c_str(), 0), 0);
    ExpectReleased(before, showPath.Path(), bitmapPath.c_str());
}

TEST(ExtractPicture, TheCallerMayHoldTheShowFileOpen) {
    ScratchPath showPath(".dat"), bitmapPath(".bmp");
    WriteBytes(showPath.Path(), EncodeJpeg(Gradient(5, 3)));
    // Held for reading across the call: the extraction must be able to open the file a second
    // time, which under Windows depends on how it is shared.
    std::FILE* held = std::fopen(showPath.Path(), "rb");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(ExtractPicture(showPath.Path(), bitmapPath.Path(), 0), 1);
    std::fclose(held);
    EXPECT_EQ(ReadBytes(bitmapPath.Path()).size(), 54u + 16 * 3);
}

TEST(ExtractPicture, ABitmapFileIsTruncatedByTheNextPicture) {
    ScratchPath showPath(".dat"), bitmapPath(".bmp");
    // The old file is far longer than the 70 bytes of the new one. Without truncation its size
    // would stay at 100000 and old bytes would follow the picture.
    WriteBytes(bitmapPath.Path(), Bytes(100000, 0xEE));
    WriteBytes(showPath.Path(), EncodeJpeg(Gradient(2, 2)));
    ASSERT_EQ(ExtractPicture(showPath.Path(), bitmapPath.Path(), 0), 1);
    EXPECT_EQ(ReadBytes(bitmapPath.Path()).size(), 54u + 8 * 2);
}

// ---- Colour spaces and codings

TEST(ExtractPicture, GreyscaleBecomesEqualBlueGreenRed) {
    Image grey = Gradient(7, 3, 1);
    JpegOptions options;
    options.space = JCS_GRAYSCALE;
    const Bytes jpeg = EncodeJpeg(grey, options);
    const Extraction e = Extract(jpeg);
    ASSERT_EQ(e.result, 1);
    ASSERT_EQ(e.file.size(), 54u + PaddedRow(7) * 3);
    // Offset 28 is the bit count: grey pictures are written as 24-bit too, without a palette.
    // Seven pixels take 21 bytes, padded to 24.
    EXPECT_EQ(e.file[28], 24);
    EXPECT_TRUE(BitsMatch(e.file.data() + 54, DecodeReference(jpeg, JCS_GRAYSCALE)));
}

class ExtractCmyk : public ::testing::TestWithParam<bool> {};

// Three patches: red ink, blue ink, half black. Files with the Adobe marker
// hold inverted samples (255 = no ink), as Adobe applications write them.
TEST_P(ExtractCmyk, InksBecomeTheirColours) {
    const bool adobe = GetParam();
    // Cyan, magenta, yellow, black, with 255 for full ink. Magenta with yellow gives red, cyan
    // with magenta gives blue, and black at 128 leaves 255 - 128 = 127 in each channel.
    const std::uint8_t inks[3][4] = {{0, 255, 255, 0}, {255, 255, 0, 0}, {0, 0, 0, 128}};
    const std::uint8_t rgb[3][3] = {{255, 0, 0}, {0, 0, 255}, {127, 127, 127}};
    Image cmyk;
    cmyk.width = 24;
    cmyk.height = 8;
    cmyk.components = 4;
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 24; ++x)
            for (int c = 0; c < 4; ++c) {
                // Each patch is 8 × 8, one JPEG block, so the sharp edges fall between blocks and
                // do not disturb the colours.
                const std::uint8_t ink = inks[x / 8][c];
                cmyk.samples.push_back(adobe ? std::uint8_t(255 - ink) : ink);
            }
    JpegOptions options;
    options.space = JCS_CMYK;
    options.adobeMarker = adobe;
    const Extraction e = Extract(EncodeJpeg(cmyk, options));
    ASSERT_EQ(e.result, 1);
    ASSERT_EQ(e.file.size(), 54u + 72 * 8);
    for (std::uint32_t patch = 0; patch < 3; ++patch) {
        // Looks at a pixel in the middle of the patch. For patch 1 that is pixel 12, byte 36 of a
        // 72-byte row. The tolerance of 6 covers the coding loss.
        const std::uint8_t* bgr = e.file.data() + 54 + 72 * 4 + (patch * 8 + 4) * 3;
        EXPECT_NEAR(bgr[2], rgb[patch][0], 6) << "patch " << patch;
        EXPECT_NEAR(bgr[1], rgb[patch][1], 6) << "patch " << patch;
        EXPECT_NEAR(bgr[0], rgb[patch][2], 6) << "patch " << patch;
    }
}

INSTANTIATE_TEST_SUITE_P(AdobeMarker, ExtractCmyk, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "WithAdobeMarker" : "WithoutAdobeMarker"; });

TEST(ExtractPicture, ProgressiveDecodes) {
    JpegOptions options;
    options.progressive = true;
    const Bytes jpeg = EncodeJpeg(Gradient(33, 17), options);
    const Extraction e = Extract(jpeg);
    ASSERT_EQ(e.result, 1);
    // 33 pixels take 99 bytes, padded to 100, in 17 rows.
    ASSERT_EQ(e.file.size(), 54u + PaddedRow(33) * 17);
    EXPECT_TRUE(BitsMatch(e.file.data() + 54, DecodeReference(jpeg)));
}

// ---- Scans

// Each scan is one more pass over all of a progressive picture's
// coefficients: a stream of more scans than any encoder writes is refused
// before any row is decoded, however small it is; one at the limit is a
// picture like any other.
struct ScanCase {
    const char* name;
    J_COLOR_SPACE space;
    int components;
    int scans;
    bool decodes;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

// The accepted number depends on the components: 34 scans for one, 100 for three, 134 for four.
// Changing the limit in the extractor means changing these rows.
const ScanCase kScanCases[] = {
    {"ColourInTheLibrarysOwnTenScans", JCS_RGB, 3, 10, true},
    {"ColourAtTheLimit", JCS_RGB, 3, 100, true},
    {"ColourOnePastTheLimit", JCS_RGB, 3, 101, false},
    {"ColourIn883Scans", JCS_RGB, 3, 883, false},
    {"GreyAtTheLimit", JCS_GRAYSCALE, 1, 34, true},
    {"GreyOnePastTheLimit", JCS_GRAYSCALE, 1, 35, false},
    {"CmykAtTheLimit", JCS_CMYK, 4, 134, true},
    {"CmykIn600Scans", JCS_CMYK, 4, 600, false},
};

class ExtractScans : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ExtractScans, MoreThanAnyEncoderWritesAreRefused) {
    const ScanCase& c = GetParam();
    JpegOptions options;
    options.space = c.space;
    options.scans = c.scans;
    const Bytes jpeg = EncodeJpeg(Gradient(40, 24, c.components), options);
    const Extraction e = Extract(jpeg);
    // Refusal must look like any other failure, with result 0 and no bytes in the bitmap file.
    EXPECT_EQ(e.result, c.decodes ? 1 : 0);
    if (!c.decodes) {
        EXPECT_TRUE(e.file.empty()) << e.file.size() << " bytes written";
        return;
    }
    ASSERT_EQ(e.file.size(), 54u + PaddedRow(40) * 24);
    // CMYK pictures are checked only for their size here, since the reference would hold inks and
    // not colours; ExtractCmyk checks the conversion.
    if (c.space != JCS_CMYK) {
        EXPECT_TRUE(BitsMatch(e.file.data() + 54, DecodeReference(jpeg, c.space)));
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ExtractScans, ::testing::ValuesIn(kScanCases),
                         [](const auto& p) { return std::string(p.param.name); });

// libjpeg-turbo's own test images (sequential, integer DCT, arithmetic
// coded) and real photos, baseline and progressive.
class ExtractFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ExtractFile, DecodesToThePicture) {
    const Bytes jpeg = ReadBytes(GetParam());
    ASSERT_FALSE(jpeg.empty()) << GetParam() << " is missing: scripts/setup.sh installs it";
    const Extraction e = Extract(jpeg);
    ASSERT_EQ(e.result, 1);
    // The reference is decoded at full size, so an image added to the list must lie within the
    // 4096 × 4096 pixel bound, or the sizes below will differ.
    const Image rgb = DecodeReference(jpeg);
    ASSERT_EQ(U32At(e.file, 18), rgb.width);
    ASSERT_EQ(U32At(e.file, 22), rgb.height);
    ASSERT_EQ(e.file.size(), 54u + std::size_t{PaddedRow(rgb.width)} * rgb.height);
    EXPECT_TRUE(BitsMatch(e.file.data() + 54, rgb));
}

INSTANTIATE_TEST_SUITE_P(Pictures, ExtractFile,
                         ::testing::Values(TestImage("testorig.jpg"), TestImage("testimgint.jpg"), TestImage("testimgari.jpg"),
                                           std::string(FACETRY_PHOTOS) + "/nature/Dune.jpg",
                                           std::string(FACETRY_PHOTOS) + "/nature/GreenMeadow.jpg"),
                         [](const auto& p) {
                             std::string name = std::filesystem::path(p.param).stem().string();
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite. The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
