// The side picture of the setup's welcome and finish pages: the show's first
// picture as the saver shows it, its centred part of the pages' tall frame,
// area-averaged to 164 x 314 and written as a bitmap file.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/unit/ShowmakerFixtures.h"
#include "tools/showmaker/SetupPicture.h"
#include "tools/showmaker/ShowWriter.h"

namespace {

using fixtures::Rgb;

// What lies outside the centred part: none of it may reach the picture.
constexpr Rgb kOutside{250, 200, 0};

// Four quadrants of distinct colours (top-left, top-right, bottom-left,
// bottom-right) in a box at (left, top), the rest kOutside.
struct Layout {
    Rgb quadrant[4];
};
constexpr Layout kRedBlueGreenWhite{{fixtures::kRed, fixtures::kBlue, fixtures::kGreen, fixtures::kWhite}};
constexpr Layout kWhiteGreenBlueRed{{fixtures::kWhite, fixtures::kGreen, fixtures::kBlue, fixtures::kRed}};

RgbImage Framed(int width, int height, int left, int top, int boxWidth, int boxHeight, const Layout& layout) {
    const RgbImage box = fixtures::Quadrants(boxWidth, boxHeight, layout.quadrant[0], layout.quadrant[1],
                                             layout.quadrant[2], layout.quadrant[3]);
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= left && x < left + boxWidth && y >= top && y < top + boxHeight;
            const std::uint8_t outside[3] = {static_cast<std::uint8_t>(kOutside.r), static_cast<std::uint8_t>(kOutside.g),
                                             static_cast<std::uint8_t>(kOutside.b)};
            const std::uint8_t* from = inside ? box.At(x - left, y - top) : outside;
            std::uint8_t* to = image.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return image;
}

Rgb At(const RgbImage& image, int x, int y) {
    const std::uint8_t* p = image.At(x, y);
    return {p[0], p[1], p[2]};
}

// Points of each quadrant of the 164 x 314 picture: its centre and its
// corner of the frame, a few pixels in.
struct Probe {
    int quadrant, x, y;
};
constexpr int kW = kSidePictureWidth, kH = kSidePictureHeight;
constexpr Probe kProbes[] = {{0, kW / 4, kH / 4},     {1, 3 * kW / 4, kH / 4},     {2, kW / 4, 3 * kH / 4},
                             {3, 3 * kW / 4, 3 * kH / 4}, {0, 4, 4},               {1, kW - 5, 4},
                             {2, 4, kH - 5},           {3, kW - 5, kH - 5}};

void ExpectQuadrants(const RgbImage& side, const Layout& layout, int tolerance) {
    ASSERT_EQ(side.width, kW);
    ASSERT_EQ(side.height, kH);
    for (const Probe& p : kProbes)
        EXPECT_TRUE(fixtures::Near(At(side, p.x, p.y), layout.quadrant[p.quadrant], tolerance))
            << "at " << p.x << "," << p.y << ": " << fixtures::Text(At(side, p.x, p.y)) << ", not "
            << fixtures::Text(layout.quadrant[p.quadrant]);
}

struct CropCase {
    const char* what;
    int width, height;                      // the picture
    int left, top, boxWidth, boxHeight;     // its centred part of the frame's proportions
};

void PrintTo(const CropCase& c, std::ostream* out) { *out << c.what; }

class SidePictureCrop : public testing::TestWithParam<CropCase> {};

TEST_P(SidePictureCrop, KeepsTheCentredPartOfTheFrameUprightAndInItsColours) {
    const CropCase& c = GetParam();
    const RgbImage side =
        SidePicture(Framed(c.width, c.height, c.left, c.top, c.boxWidth, c.boxHeight, kRedBlueGreenWhite));
    ExpectQuadrants(side, kRedBlueGreenWhite, 0);
    int outside = 0;
    for (int y = 0; y < side.height; ++y)
        for (int x = 0; x < side.width; ++x) outside += fixtures::Near(At(side, x, y), kOutside, 60);
    EXPECT_EQ(outside, 0) << "pixels from outside the centred part";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SidePictureCrop,
    testing::Values(CropCase{"wider_than_tall", 400, 314, 118, 0, 164, 314},
                    CropCase{"taller_than_the_frame", 164, 600, 0, 143, 164, 314},
                    CropCase{"twice_the_frame", 800, 628, 236, 0, 328, 628},
                    CropCase{"smaller_than_the_frame", 100, 157, 9, 0, 82, 157}),
    [](const testing::TestParamInfo<CropCase>& p) { return std::string(p.param.what); });

TEST(SidePicture, AveragesWhatItLeavesOutRatherThanPickingPixels) {
    // One-pixel black and white columns, as fine detail in a 2048-edge photo.
    RgbImage stripes;
    stripes.width = stripes.height = 2048;
    stripes.pixels.resize(std::size_t{2048} * 2048 * 3);
    for (std::size_t i = 0; i < stripes.pixels.size(); ++i) stripes.pixels[i] = (i / 3) % 2 ? 255 : 0;
    const RgbImage side = SidePicture(stripes);
    ASSERT_EQ(side.width, kW);
    int off = 0;
    for (const std::uint8_t v : side.pixels) off += v < 100 || v > 155;
    EXPECT_EQ(off, 0) << "an even grey, not stripes of black and white";
}

// The square that a scaled screen's larger frame is cut from: the centred
// square of a wide picture, with the detail that the 96 DPI picture has to
// average away (a part of exactly its size comes through pixel for pixel).
TEST(SidePicture, TheLargeSquareIsTheCentredSquareInFullDetail) {
    const int side = kSideSquareSize;
    const RgbImage framed = Framed(side + 200, side, 100, 0, side, side, kRedBlueGreenWhite);
    const RgbImage square = SidePicture(framed, side, side);
    ASSERT_EQ(square.width, side);
    ASSERT_EQ(square.height, side);
    for (const auto& [quadrant, x, y] : {std::tuple{0, 4, 4}, std::tuple{1, side - 5, 4}, std::tuple{2, 4, side - 5},
                                         std::tuple{3, side - 5, side - 5}, std::tuple{0, side / 4, side / 4}})
        EXPECT_TRUE(fixtures::Near(At(square, x, y), kRedBlueGreenWhite.quadrant[quadrant], 0))
            << "at " << x << "," << y << ": " << fixtures::Text(At(square, x, y));

    RgbImage stripes;
    stripes.width = stripes.height = side;
    stripes.pixels.resize(static_cast<std::size_t>(side) * side * 3);
    for (std::size_t i = 0; i < stripes.pixels.size(); ++i) stripes.pixels[i] = (i / 3) % 2 ? 255 : 0;
    EXPECT_EQ(SidePicture(stripes, side, side).pixels, stripes.pixels);
}

// A bitmap file's pixel as the pages' picture loader reads it.
Rgb BitmapPixel(const std::vector<std::uint8_t>& file, int x, int y) {
    const std::size_t at = 54 + static_cast<std::size_t>(kH - 1 - y) * kW * 3 + static_cast<std::size_t>(x) * 3;
    return {file[at + 2], file[at + 1], file[at]};
}

struct ShowCase {
    const char* what;
    int faceCount;  // 0: a gallery of every entry
    std::vector<std::optional<int>> entries;  // which picture of kPictures, or none
    std::optional<Layout> shown;              // what the side picture shows; none: plain black
};

void PrintTo(const ShowCase& c, std::ostream* out) { *out << c.what; }

// A wide and a tall picture, their centred parts on 16-pixel boundaries so
// JPEG's blocks keep the outside from bleeding in.
const std::vector<std::uint8_t>& Picture(int which) {
    static const std::vector<std::uint8_t> wide =
        fixtures::Jpeg(Framed(388, 314, 112, 0, 164, 314, kRedBlueGreenWhite));
    static const std::vector<std::uint8_t> tall =
        fixtures::Jpeg(Framed(164, 602, 0, 144, 164, 314, kWhiteGreenBlueRed));
    return which == 0 ? wide : tall;
}

class ShowSidePicture : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowSidePicture, IsTheFirstPictureTheSaverShows) {
    const ShowCase& c = GetParam();
    fixtures::Scratch scratch;
    ShowContent show;
    show.name = "Side";
    show.settings.faceCount = static_cast<std::int8_t>(c.faceCount);
    show.settings.pictureCount = static_cast<std::int32_t>(c.entries.size());
    for (const std::optional<int>& entry : c.entries)
        show.pictures.push_back(entry ? std::optional(Picture(*entry)) : std::nullopt);
    std::string error;
    ASSERT_TRUE(WriteShowFile(scratch / "side.dat", show, error)) << error;
    ASSERT_TRUE(WriteSidePictures(scratch / "side.dat", scratch / "side.bmp", scratch / "square.bmp", error)) << error;
    const std::vector<std::uint8_t> file = fixtures::ReadBytes(scratch / "side.bmp");

    // A 24-bit bottom-up bitmap with no colour table: what the pages load.
    const std::vector<std::uint8_t> header = {
        'B', 'M', 0xAE, 0x5B, 0x02, 0, 0, 0, 0, 0, 54, 0, 0, 0,          // file: 154542 bytes, bits at 54
        40, 0, 0, 0, 164, 0, 0, 0, 0x3A, 0x01, 0, 0, 1, 0, 24, 0,        // 164 x 314, 1 plane, 24 bits
        0, 0, 0, 0, 0x78, 0x5B, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // BI_RGB, 154488
    ASSERT_EQ(file.size(), 54u + kW * 3 * kH);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 54), header);

    for (const Probe& p : kProbes) {
        const Rgb expected = c.shown ? c.shown->quadrant[p.quadrant] : Rgb{0, 0, 0};
        EXPECT_TRUE(fixtures::Near(BitmapPixel(file, p.x, p.y), expected, c.shown ? 40 : 0))
            << "at " << p.x << "," << p.y << ": " << fixtures::Text(BitmapPixel(file, p.x, p.y)) << ", not "
            << fixtures::Text(expected);
    }

    // The large square beside it, of the same picture.
    const std::vector<std::uint8_t> square = fixtures::ReadBytes(scratch / "square.bmp");
    const int side = kSideSquareSize;
    ASSERT_EQ(square.size(), 54u + static_cast<std::size_t>(side) * side * 3);
    EXPECT_EQ(square[18] | square[19] << 8, side);
    EXPECT_EQ(square[22] | square[23] << 8, side);
    const std::size_t middle = 54 + (static_cast<std::size_t>(side) / 4 * side + side / 4) * 3;
    const Rgb seen{square[middle + 2], square[middle + 1], square[middle]};
    const Rgb expected = c.shown ? c.shown->quadrant[2] : Rgb{0, 0, 0};
    EXPECT_TRUE(fixtures::Near(seen, expected, c.shown ? 40 : 0))
        << "the square's lower left: " << fixtures::Text(seen) << ", not " << fixtures::Text(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shows, ShowSidePicture,
    testing::Values(ShowCase{"panel_front_face", 2, {0, 1}, kRedBlueGreenWhite},
                    ShowCase{"cube_without_a_front_picture", 6, {std::nullopt, 1, 0, 0, 0, 0}, kWhiteGreenBlueRed},
                    ShowCase{"gallery_first_page", 0, {1, 0, 0}, kWhiteGreenBlueRed},
                    ShowCase{"no_picture_at_all", 2, {std::nullopt, std::nullopt}, std::nullopt}),
    [](const testing::TestParamInfo<ShowCase>& p) { return std::string(p.param.what); });

TEST(SidePicture, OfAShowThatCannotBeReadIsAnError) {
    fixtures::Scratch scratch;
    std::string error;
    EXPECT_FALSE(WriteSidePictures(scratch / "missing.dat", scratch / "side.bmp", scratch / "square.bmp", error));
    EXPECT_NE(error.find("missing.dat"), std::string::npos) << error;
}

}  // namespace
