// Pictures made ready by showmaker: upright, red-green-blue, square as the
// fit asks, not larger than the maximum edge, and refused when broken.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/unit/ShowmakerFixtures.h"
#include "tools/showmaker/PictureMaker.h"

namespace {

using fixtures::kBlue;
using fixtures::kGreen;
using fixtures::kRed;
using fixtures::kWhite;
using fixtures::Rgb;

// The upright picture is 64 x 32: red, green over blue, white.
constexpr int kUprightWidth = 64, kUprightHeight = 32;

// One way to store the same upright picture. The four colours differ, so each of the eight
// orientations has its own arrangement and a wrong turn or mirroring cannot pass for the right
// one.
struct OrientationCase {
    int orientation;
    bool bigEndian;
    // How a camera stores the upright picture for this orientation: the
    // quadrant colours of the stored pixels and whether its edges swap.
    Rgb storedTopLeft, storedTopRight, storedBottomLeft, storedBottomRight;
    // True for orientations 5 to 8, where stored rows are upright columns and the stored picture
    // is 32 x 64.
    bool swapped;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter in its output, so it must stay in the namespace of the type.
void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << "orientation " << c.orientation << (c.bigEndian ? " (big-endian)" : "");
}

// Orientation 6 as an example: stored green, white over red, blue. A quarter turn clockwise brings
// the left column, read from the bottom, to the top row: red, green; the right column becomes
// blue, white. The last two rows repeat 6 and 8 with the other byte order, so that both ways of
// reading the tag are covered.
const OrientationCase kOrientations[] = {
    {1, false, kRed, kGreen, kBlue, kWhite, false},
    {2, false, kGreen, kRed, kWhite, kBlue, false},   // mirrored left to right
    {3, false, kWhite, kBlue, kGreen, kRed, false},   // upside down
    {4, false, kBlue, kWhite, kRed, kGreen, false},   // mirrored top to bottom
    {5, false, kRed, kBlue, kGreen, kWhite, true},    // rows are the upright columns
    {6, false, kGreen, kWhite, kRed, kBlue, true},    // the camera was turned right
    {7, false, kWhite, kGreen, kBlue, kRed, true},
    {8, false, kBlue, kRed, kWhite, kGreen, true},    // the camera was turned left
    {6, true, kGreen, kWhite, kRed, kBlue, true},
    {8, true, kBlue, kRed, kWhite, kGreen, true},
};

class Orientation : public testing::TestWithParam<OrientationCase> {};

// Stores the picture as a camera would, prepares it, decodes the result and compares the quadrants
// with the upright order.
TEST_P(Orientation, EveryStoredFormComesOutUpright) {
    const OrientationCase& c = GetParam();
    const int w = c.swapped ? kUprightHeight : kUprightWidth;
    const int h = c.swapped ? kUprightWidth : kUprightHeight;
    const auto stored = fixtures::WithOrientation(
        fixtures::Jpeg(fixtures::Quadrants(w, h, c.storedTopLeft, c.storedTopRight, c.storedBottomLeft, c.storedBottomRight)),
        c.orientation, c.bigEndian);
    // Checks the fixture first: if the tag were not readable, the failures below would point at
    // the turning instead.
    ASSERT_EQ(ReadOrientation(stored), c.orientation);

    PreparedPicture prepared;
    std::string error;
    ASSERT_TRUE(PreparePicture(stored, PrepareOptions{}, prepared, error)) << error;
    EXPECT_EQ(prepared.turned, c.orientation != 1);
    RgbImage upright;
    ASSERT_TRUE(DecodeJpeg(prepared.jpeg, upright, error)) << error;
    // The upright picture is not square, so a missed quarter turn already shows in the size.
    ASSERT_EQ(upright.width, kUprightWidth);
    ASSERT_EQ(upright.height, kUprightHeight);
    const Rgb expected[] = {kRed, kGreen, kBlue, kWhite};
    for (int q = 0; q < 4; ++q) {
        const Rgb got = fixtures::QuadrantColour(upright, q);
        EXPECT_TRUE(fixtures::Near(got, expected[q])) << "quadrant " << q << " is " << fixtures::Text(got);
    }
    // Turned once, here: nothing may turn it again.
    EXPECT_EQ(ReadOrientation(prepared.jpeg), 1);
}

INSTANTIATE_TEST_SUITE_P(AllEight, Orientation, testing::ValuesIn(kOrientations));

// A plain TEST can share the name of the parameterised suite, because GoogleTest registers that
// one with its prefix, as AllEight/Orientation.
TEST(Orientation, SwitchedOffTheStreamIsStoredAsGiven) {
    const auto stored = fixtures::WithOrientation(
        fixtures::Jpeg(fixtures::Quadrants(32, 64, kGreen, kWhite, kRed, kBlue)), 6, false);
    PrepareOptions options;
    options.orient = false;
    PreparedPicture prepared;
    std::string error;
    ASSERT_TRUE(PreparePicture(stored, options, prepared, error)) << error;
    // Compares whole streams, so the EXIF block with its orientation 6 has to survive as well.
    EXPECT_EQ(prepared.jpeg, stored);
}

// The parameter is the `ycck` argument of CmykJpeg: false stores CMYK, true YCCK.
class FourComponents : public testing::TestWithParam<bool> {};

TEST_P(FourComponents, ComeOutRedGreenBlue) {
    const auto cmyk = fixtures::CmykJpeg(64, 32, GetParam());
    JpegFacts facts;
    std::string error;
    ASSERT_TRUE(ReadJpegFacts(cmyk.data(), cmyk.size(), facts, error)) << error;
    // Makes sure that the fixture really has the colour space under test before its conversion is
    // judged.
    ASSERT_EQ(facts.colorSpace, GetParam() ? "YCCK" : "CMYK");

    PreparedPicture prepared;
    ASSERT_TRUE(PreparePicture(cmyk, PrepareOptions{}, prepared, error)) << error;
    EXPECT_TRUE(prepared.converted);
    ASSERT_TRUE(ReadJpegFacts(prepared.jpeg.data(), prepared.jpeg.size(), facts, error)) << error;
    EXPECT_EQ(facts.colorSpace, "YCbCr");
    EXPECT_EQ(facts.components, 3);
    RgbImage image;
    ASSERT_TRUE(DecodeJpeg(prepared.jpeg, image, error)) << error;
    // The two upper quadrant centres, x = 16 and x = 48 of 64, give one sample from each half.
    const Rgb left = fixtures::QuadrantColour(image, 0), right = fixtures::QuadrantColour(image, 1);
    // Full inks give pure red and blue, not the softer kRed and kBlue; the default tolerance of 40
    // per channel absorbs what JPEG and the conversion change.
    EXPECT_TRUE(fixtures::Near(left, {255, 0, 0})) << fixtures::Text(left);
    EXPECT_TRUE(fixtures::Near(right, {0, 0, 255})) << fixtures::Text(right);
}

INSTANTIATE_TEST_SUITE_P(CmykAndYcck, FourComponents, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "YCCK" : "CMYK"; });

// A prepared picture of the stored size and, unless it was stored as given,
// upright: red, green over blue, white. Returns it decoded (nothing when it
// was stored as given or does not decode).
RgbImage ExpectStored(const PreparedPicture& prepared, const std::vector<std::uint8_t>& input, int width, int height,
                      bool asGiven) {
    RgbImage image;
    std::string error;
    JpegFacts facts;
    // ASSERT macros need a function that returns void, so failures here are added by hand and
    // followed by a return. Callers must expect an empty image.
    if (!ReadJpegFacts(prepared.jpeg.data(), prepared.jpeg.size(), facts, error)) {
        ADD_FAILURE() << error;
        return image;
    }
    EXPECT_EQ(facts.width, width);
    EXPECT_EQ(facts.height, height);
    // Works in both directions: a picture that should have been changed fails when its bytes come
    // back untouched.
    EXPECT_EQ(prepared.jpeg == input, asGiven);
    // Identical bytes hold identical pixels, so there are no colours left to check.
    if (asGiven) return image;
    if (!DecodeJpeg(prepared.jpeg, image, error)) {
        ADD_FAILURE() << error;
        // Returns a new image, because the failed decode may have left something in `image`.
        return RgbImage{};
    }
    const Rgb expected[] = {kRed, kGreen, kBlue, kWhite};
    for (int q = 0; q < 4; ++q) {
        const Rgb got = fixtures::QuadrantColour(image, q);
        EXPECT_TRUE(fixtures::Near(got, expected[q])) << "quadrant " << q << " is " << fixtures::Text(got);
    }
    return image;
}

// `width` and `height` describe the input, `storedWidth` and `storedHeight` the expected result
// once the longer edge is held to `maxEdge`.
struct SizeCase {
    int width, height, maxEdge;
    int storedWidth, storedHeight;
    bool asGiven;  // byte for byte
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " at max edge " << c.maxEdge;
}

// The shorter edge follows in proportion and is rounded: 3172 x 2048 / 5640 = 1151.8 gives 1152,
// and 40 x 2048 / 2049 = 39.98 stays 40. The rows at 2049 and 2048 pin both sides of the limit.
const SizeCase kSizes[] = {
    {5640, 3172, 2048, 2048, 1152, false},  // a phone photo
    {3172, 5640, 2048, 1152, 2048, false},  // the same, upright
    {2049, 40, 2048, 2048, 40, false},      // one pixel over: no DCT scale fits, averaged down
    {2048, 1536, 2048, 2048, 1536, true},   // exactly at the edge
    {640, 480, 2048, 640, 480, true},       // small pictures are never enlarged
    {640, 480, 256, 256, 192, false},
};

class Size : public testing::TestWithParam<SizeCase> {};

TEST_P(Size, LargePicturesAreStoredAtTheMaximumEdge) {
    const SizeCase& c = GetParam();
    const auto input = fixtures::Jpeg(fixtures::Quadrants(c.width, c.height, kRed, kGreen, kBlue, kWhite), 85);
    PrepareOptions options;
    options.maxEdge = c.maxEdge;
    PreparedPicture prepared;
    std::string error;
    ASSERT_TRUE(PreparePicture(input, options, prepared, error)) << error;
    ExpectStored(prepared, input, c.storedWidth, c.storedHeight, c.asGiven);
}

// No name generator here, so the cases are numbered and PrintTo tells which sizes a number stands
// for.
INSTANTIATE_TEST_SUITE_P(Edges, Size, testing::ValuesIn(kSizes));

TEST(Size, SwitchedOffALargePictureKeepsItsSize) {
    // 2600 lies above the default maximum edge of 2048, so equal bytes show that the switch, not
    // the size, kept the picture as it was.
    const auto input = fixtures::Jpeg(fixtures::Quadrants(2600, 100, kRed, kGreen, kBlue, kWhite), 85);
    PrepareOptions options;
    options.shrink = false;
    PreparedPicture prepared;
    std::string error;
    ASSERT_TRUE(PreparePicture(input, options, prepared, error)) << error;
    EXPECT_EQ(prepared.jpeg, input);
}

// `lossless` and `asGiven` tell three outcomes apart: cut without encoding again (lossless),
// passed through byte for byte (asGiven), or encoded again (neither). No row sets both.
struct FitCase {
    const char* name;
    Fit fit;
    int width, height;   // as stored in the input
    int orientation;
    int maxEdge;
    int storedWidth, storedHeight;
    bool lossless;
    bool asGiven;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// The maximum applies to the square, not to the input: 2400 x 1600 at 2048 is cut to 1600 and
// needs no scaling, while 3000 x 2000 at 1024 yields a square of 2000 that must be scaled down.
// Padding takes the longer edge instead, so 320 x 200 becomes 320 x 320 with bars of 60 rows.
const FitCase kFits[] = {
    {"CropLandscape", Fit::kCrop, 320, 200, 1, 2048, 200, 200, true, false},
    {"CropPortrait", Fit::kCrop, 200, 320, 1, 2048, 200, 200, true, false},
    {"CropSquareAsGiven", Fit::kCrop, 256, 256, 1, 2048, 256, 256, false, true},
    {"CropLongEdgeAboveTheMaximum", Fit::kCrop, 2400, 1600, 1, 2048, 1600, 1600, true, false},
    {"CropTurnedIsEncodedAgain", Fit::kCrop, 200, 320, 6, 2048, 200, 200, false, false},
    {"CropLargeIsStoredSmaller", Fit::kCrop, 3000, 2000, 1, 1024, 1024, 1024, false, false},
    {"PadLandscape", Fit::kPad, 320, 200, 1, 2048, 320, 320, false, false},
    {"PadPortraitStoredSmaller", Fit::kPad, 2000, 3000, 1, 1024, 1024, 1024, false, false},
    {"StretchAsGiven", Fit::kStretch, 320, 200, 1, 2048, 320, 200, false, true},
};

class FitTo : public testing::TestWithParam<FitCase> {};

TEST_P(FitTo, StoresTheSquareTheFitAsks) {
    const FitCase& c = GetParam();
    // Upright: red, green over blue, white; orientation 6 is stored turned left.
    const bool turned = c.orientation == 6;
    auto input = turned ? fixtures::Jpeg(fixtures::Quadrants(c.width, c.height, kGreen, kWhite, kRed, kBlue))
                        : fixtures::Jpeg(fixtures::Quadrants(c.width, c.height, kRed, kGreen, kBlue, kWhite));
    if (turned) input = fixtures::WithOrientation(input, c.orientation, false);
    PrepareOptions options;
    options.fit = c.fit;
    options.maxEdge = c.maxEdge;
    PreparedPicture prepared;
    std::string error;
    ASSERT_TRUE(PreparePicture(input, options, prepared, error)) << error;
    EXPECT_EQ(prepared.lossless, c.lossless);
    // The quadrant check also holds for cut and padded squares. With bars of 60 rows, the centres
    // at y = 80 and 240 of 320 still lie inside the picture, which covers rows 60 to 259.
    const RgbImage image = ExpectStored(prepared, input, c.storedWidth, c.storedHeight, c.asGiven);
    // An empty image means that ExpectStored had nothing to decode or failed, and At must not be
    // called on it.
    if (c.fit == Fit::kPad && !image.pixels.empty()) {
        // The bars lie across the shorter edge.
        const bool landscape = c.width > c.height;
        // Two pixels from the outer edge and halfway along it is deep inside the bar, away from
        // the picture, which allows the tighter tolerance of 12.
        const std::uint8_t* bar = landscape ? image.At(image.width / 2, 2) : image.At(2, image.height / 2);
        EXPECT_TRUE(fixtures::Near({bar[0], bar[1], bar[2]}, {0, 0, 0}, 12)) << "a black bar";
    }
}

INSTANTIATE_TEST_SUITE_P(Fits, FitTo, testing::ValuesIn(kFits),
                         [](const testing::TestParamInfo<FitCase>& p) { return std::string(p.param.name); });

// Fine detail shows any loss of encoding again: the cut square decodes to
// the very pixels of the picture's centre, its left edge on the 16-pixel
// block boundary nearest the centred position (60 for 320 x 200).
TEST(FitTo, TheCropOfAPictureThatNeedsNothingElseIsLossless) {
    RgbImage noise;
    noise.width = 320;
    noise.height = 200;
    noise.pixels.resize(320 * 200 * 3);
    std::uint32_t state = 12345;
    for (auto& byte : noise.pixels) {
        // The top byte of the generator spans the full 0 to 255, so neighbouring pixels are
        // unrelated and a second encoding would change many of them.
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    const auto input = fixtures::Jpeg(noise, 90);
    PrepareOptions options;
    options.fit = Fit::kCrop;
    PreparedPicture prepared;
    std::string error;
    ASSERT_TRUE(PreparePicture(input, options, prepared, error)) << error;
    RgbImage whole, square;
    ASSERT_TRUE(DecodeJpeg(input, whole, error)) << error;
    ASSERT_TRUE(DecodeJpeg(prepared.jpeg, square, error)) << error;
    ASSERT_EQ(square.width, 200);
    ASSERT_EQ(square.height, 200);
    // Colour is smoothed across block edges, so the cut's own edges differ.
    int differing = 0;
    // Leaves out a 16-pixel margin on each side. The centred cut would start at (320 - 200) / 2 =
    // 60, and the nearest multiple of 16 is 64, hence the shift in x; the full height is kept, so
    // y needs none. Differences are counted to give one failure rather than thousands.
    for (int y = 16; y < 184; ++y)
        for (int x = 16; x < 184; ++x)
            if (std::memcmp(square.At(x, y), whole.At(64 + x, y), 3) != 0) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST(FitTo, APaddedSquareTooLargeToHoldIsRefused) {
    // Only 16 rows high, so the input is small, yet its padded square has 16000 x 16000 pixels,
    // 768 MB at three bytes each.
    const auto input = fixtures::Jpeg(fixtures::Quadrants(16000, 16, kRed, kGreen, kBlue, kWhite), 50);
    PrepareOptions options;
    options.fit = Fit::kPad;
    options.shrink = false;
    PreparedPicture prepared;
    std::string error;
    EXPECT_FALSE(PreparePicture(input, options, prepared, error));
    EXPECT_NE(error.find("16000x16000"), std::string::npos) << error;
    // The same input is accepted once shrinking is on, which shows that the refusal depends on the
    // size of the result.
    options.shrink = true;
    ASSERT_TRUE(PreparePicture(input, options, prepared, error)) << error;
    EXPECT_EQ(prepared.width, 2048);
}

// Plain reduction is not enough: 1920 x 1200 reduces to 8:5 but is shown as 16:10, and 1850 x 1000
// would be 37:20 but becomes 1.85:1, with the shorter side as 1.
TEST(Proportions, AreShownAsPeopleReadThem) {
    EXPECT_EQ(Proportions(1920, 1080), "16:9");
    EXPECT_EQ(Proportions(1920, 1200), "16:10");
    EXPECT_EQ(Proportions(3000, 4000), "3:4");
    EXPECT_EQ(Proportions(512, 512), "1:1");
    EXPECT_EQ(Proportions(1850, 1000), "1.85:1");
    EXPECT_EQ(Proportions(1000, 2390), "1:2.39");
}

// `make` is a function pointer, so an input is built when its test runs and not during static
// initialisation; the searches for damage decode many candidates. `says` is a part of the expected
// message, not all of it.
struct BrokenCase {
    const char* name;
    std::vector<std::uint8_t> (*make)();
    const char* says;
};

std::vector<std::uint8_t> Truncated() {
    auto bytes = fixtures::Jpeg(fixtures::Quadrants(256, 256, kRed, kGreen, kBlue, kWhite));
    bytes.resize(bytes.size() * 2 / 3);
    return bytes;
}
std::vector<std::uint8_t> Empty() { return {}; }
// The PNG signature and the start of its first chunk: a real picture header, but of another
// format.
std::vector<std::uint8_t> NotJpeg() {
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
}
std::vector<std::uint8_t> HeaderOnly() {
    auto bytes = fixtures::Jpeg(fixtures::Quadrants(64, 64, kRed, kGreen, kBlue, kWhite));
    // Twenty bytes keep the start-of-image marker but cannot hold even one quantisation table of
    // 64 entries.
    bytes.resize(20);
    return bytes;
}

// Unlike the 256 x 256 picture of Truncated, this one is not square, so cropping has to cut it and
// padding has to add bars.
std::vector<std::uint8_t> TruncatedLandscape() {
    auto bytes = fixtures::Jpeg(fixtures::Quadrants(320, 200, kRed, kGreen, kBlue, kWhite));
    bytes.resize(bytes.size() * 2 / 3);
    return bytes;
}

const BrokenCase kBroken[] = {
    {"Truncated", Truncated, "Premature end"},
    {"TruncatedBeforeItsCrop", TruncatedLandscape, "Premature end"},
    {"Empty", Empty, "empty"},
    {"NotJpeg", NotJpeg, "not a JPEG"},
    {"CutInTheHeader", HeaderOnly, ""},
    {"FlippedBitInTheData", fixtures::WithFlippedDataBit, fixtures::kFlippedDataBitSays},
    {"DamagedHuffmanTable", fixtures::WithDamagedHuffmanTable, fixtures::kDamagedHuffmanTableSays},
    {"In883Scans", fixtures::In883Scans, fixtures::kTooManyScansSays},
    {"ProgressiveClaimOf30000Square", fixtures::ProgressiveClaimOf30000Square, fixtures::kTooMuchMemorySays},
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class Broken : public testing::TestWithParam<BrokenCase> {};

// Whatever the fit asks: a picture stored as it is, cut or encoded again.
TEST_P(Broken, IsRefusedWithAReason) {
    const std::vector<std::uint8_t> input = GetParam().make();
    // The damage searches return an empty vector when they find nothing. This stops such a case
    // with a clear message, and lets just the case that is meant to be empty through.
    ASSERT_TRUE(input.size() > 2 || std::string(GetParam().name) == "Empty") << "no fixture made";
    for (const Fit fit : {Fit::kCrop, Fit::kPad, Fit::kStretch}) {
        // New for each fit, so that a message or bytes left by one pass cannot satisfy the checks
        // of the next.
        PreparedPicture prepared;
        std::string error;
        PrepareOptions options;
        options.fit = fit;
        EXPECT_FALSE(PreparePicture(input, options, prepared, error)) << FitName(fit);
        EXPECT_FALSE(error.empty()) << FitName(fit);
        EXPECT_NE(error.find(GetParam().says), std::string::npos) << FitName(fit) << ": " << error;
        // The reason has to fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // A refusal must not leave a partial result behind.
        EXPECT_TRUE(prepared.jpeg.empty()) << FitName(fit);
    }
}

// GoogleTest accepts only letters, digits and underscores in generated names, and each must be
// unique, which the `name` fields have to respect.
INSTANTIATE_TEST_SUITE_P(Inputs, Broken, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<BrokenCase>& p) { return std::string(p.param.name); });

}  // namespace
