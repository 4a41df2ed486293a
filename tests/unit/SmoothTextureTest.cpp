// Texture images made for the screen: the edge against the real faces
// turned every way, the area filter's and the levels' texels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "saver/picture/DecodeScale.h"
#include "saver/scene/FrameMath.h"
#include "saver/scene/Shapes.h"
#include "saver/scene/SmoothTexture.h"

namespace {

// Checks how large a texture the screen calls for and how its texels are computed. For the edge,
// the shapes' real faces are turned, projected and measured here, and ScreenTextureEdge must cover
// the longest side found without being a power of two too large. The decode denominators are
// compared with worked cases. The filter tests build small bitmaps in Picture, reduce or enlarge
// them to a square and compare the packed texels with values worked out by hand; HalveLevel is
// checked in the same way.
constexpr double kPi = 3.14159265358979323846;

// Rotates about x for axis 0, y for axis 1 and z otherwise. A positive angle carries y towards z,
// z towards x, or x towards y.
Vec3 Turned(Vec3 v, double degrees, int axis) {
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    if (axis == 0) return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
    if (axis == 1) return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

// The longest side of any face, in pixels on a window `height` high, over
// spins in 15-degree steps and, on the orbit, every 10 degrees of it.
double LongestSideSeen(ShowMode mode, int distanceIndex, bool orbitOn, int height) {
    // Half the window height spans the tangent of 27.5 degrees, a vertical view of 55 degrees. At
    // height 600 this is about 576 pixels for each unit of x / -z.
    const double pixelsPerTangent = height / 2.0 / std::tan(27.5 * kPi / 180);
    double longest = 0;
    // With the orbit off the step is 360, so the body runs once, at angle 0.
    for (int orbit = 0; orbit < 360; orbit += orbitOn ? 10 : 360)
        for (int spinX = 0; spinX < 360; spinX += 15)
            for (int spinY = 0; spinY < 360; spinY += 15)
                for (const Face& face : ShapeFaces(mode)) {
                    Vec3 seen[4];
                    for (int i = 0; i < face.vertexCount; ++i) {
                        // The spin about y comes before the one about x; rotations do not commute,
                        // so swapping them would measure other poses.
                        Vec3 v = Turned(Turned(face.vertex[i], spinY, 1), spinX, 0);
                        if (orbitOn) {
                            // Moving the shape 7 units off before turning it makes it circle the
                            // origin. At 270 degrees its centre is 7 units nearer the eye, which
                            // is why this must precede the distance shift below.
                            v.y -= 7;
                            v = Turned(v, orbit, 0);
                        }
                        v.z += ShapeDistance(distanceIndex);
                        seen[i] = v;
                    }
                    for (int i = 0; i < face.vertexCount; ++i) {
                        const Vec3 a = seen[i], b = seen[(i + 1) % face.vertexCount];
                        if (a.z > -0.5 || b.z > -0.5) continue;  // at the eye: never inside the view
                        const double dx = a.x / -a.z - b.x / -b.z, dy = a.y / -a.z - b.y / -b.z;
                        // A triangle's slanted side spans more than one edge of its texture.
                        const double texture = face.vertexCount == 3 && i != 2 ? std::hypot(0.5, 1.0) : 1.0;
                        // Dividing by the share of the texture that the side spans gives the
                        // pixels one whole texture edge would cover: a slanted side of 559 pixels
                        // counts as 559 / 1.118, or 500.
                        longest = std::max(longest, std::hypot(dx, dy) * pixelsPerTangent / texture);
                    }
                }
    return longest;
}

TEST(ScreenTextureEdge, CoversEveryFaceTurnedEveryWayAndIsTheSmallestPowerThatDoes) {
    struct Case {
        ShowMode mode;
        int distanceIndex;
        bool orbitOn;
        int height;
    };
    const Case cases[] = {{ShowMode::Cube, 0, false, 600},    {ShowMode::Cube, 0, false, 1080},
                          {ShowMode::Cube, 3, false, 600},    {ShowMode::Cube, 1, true, 600},
                          {ShowMode::Cube, 3, true, 1080},    {ShowMode::Pyramid, 0, false, 1080},
                          {ShowMode::Panel, 2, false, 600}};
    for (const Case& c : cases) {
        const double longest = LongestSideSeen(c.mode, c.distanceIndex, c.orbitOn, c.height);
        const std::int32_t edge = ScreenTextureEdge(c.mode, c.distanceIndex, c.orbitOn, 0, c.height * 4 / 3, c.height);
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", distance " << c.distanceIndex
                                        << ", orbit " << c.orbitOn << ", height " << c.height << ": longest side "
                                        << longest << " pixels, edge " << edge);
        EXPECT_GE(edge, longest * 0.999);
        // The cube's sides reach the bound; the other shapes stay within it.
        if (c.mode == ShowMode::Cube) {
            // Half the edge must fall short of the longest side, or the next smaller power of two
            // would have been enough.
            EXPECT_LT(edge / 2, longest);
        }
    }
}

TEST(ScreenTextureEdge, GalleryPagesAsTheyRestTiltedOrNot) {
    // A resting page is 4 units a side, 8 units ahead at the nearest
    // distance; tilted 30 degrees its near edge lies 7 ahead.
    for (int height : {600, 1080}) {
        const double pixelsPerTangent = height / 2.0 / std::tan(27.5 * kPi / 180);
        const double tilted = 4 / (8 - 2 * std::sin(30 * kPi / 180)) * pixelsPerTangent;
        const std::int32_t edge = ScreenTextureEdge(ShowMode::Gallery, 0, false, 0, height * 4 / 3, height);
        EXPECT_GE(edge, tilted) << height;
        // At height 600 the tilted near edge is about 329 pixels and the flat page 288, so 512
        // covers the first and 256 misses even the second. At 1080 the figures are about 593 and
        // 519, and 512 just misses.
        EXPECT_LT(edge / 2, 4 / 8.0 * pixelsPerTangent) << height;
    }
    EXPECT_EQ(ScreenTextureEdge(ShowMode::Gallery, 0, false, 0, 800, 600), 512);
    EXPECT_EQ(ScreenTextureEdge(ShowMode::Gallery, 0, false, 0, 1920, 1080), 1024);
}

TEST(ScreenTextureEdge, TheFirstExtraCopyComesAsNearAsTheOrbit) {
    EXPECT_EQ(ScreenTextureEdge(ShowMode::Cube, 2, false, 1, 800, 600), ScreenTextureEdge(ShowMode::Cube, 2, true, 0, 800, 600));
    // Without this the equality above could hold merely because both distances round up to the
    // same power of two.
    EXPECT_GT(ScreenTextureEdge(ShowMode::Cube, 2, false, 1, 800, 600), ScreenTextureEdge(ShowMode::Cube, 2, false, 0, 800, 600));
    EXPECT_GE(ScreenTextureEdge(ShowMode::Cube, 0, false, 0, 10, 0), 1);  // a window of no height
}

TEST(CoveringDecodeDenominator, ReducesOnlyWhileBothSidesStillFillTheEdge) {
    struct Case {
        std::uint32_t width, height;
        std::int32_t edge;
        std::uint32_t denominator;
    } const cases[] = {
        {2560, 1600, 256, 4},   // 640 x 400; an eighth would leave 200 rows for 256
        {2560, 1600, 128, 8},   // 320 x 200
        {2560, 1600, 2048, 1},  // half would leave 1280 columns for 2048
        {2560, 1920, 1024, 1},  // 1280 x 960 falls short in height
        {4000, 100, 1024, 1},   // the short side is below the edge already: it stays whole
        {33, 33, 8, 4},         // 9 x 9: libjpeg rounds up
        {64, 48, 256, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoveringDecodeDenominator(c.width, c.height, c.edge), c.denominator)
            << c.width << " x " << c.height << " for " << c.edge;
}

// A 24-bit picture, bottom row first, rows padded to 4 bytes.
struct Picture {
    int width, height;
    // Declared before bits because members are initialized in declaration order and the size of
    // bits needs the stride. A row of 3 pixels takes 9 bytes, padded to 12.
    std::size_t stride;
    std::vector<std::uint8_t> bits;
    // The 0xEE fill stays in the padding bytes, so a filter that read them as pixels would give
    // wrong texels.
    Picture(int w, int h) : width(w), height(h), stride((static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3}),
                            bits(stride * static_cast<std::size_t>(h), 0xEE) {}
    void Set(int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        std::uint8_t* p = &bits[stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 3];
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
    std::vector<std::uint32_t> Filtered(int edge) const {
        std::vector<std::uint32_t> square(static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge), 0);
        AreaFilterToSquare(bits.data(), width, height, stride, square.data(), edge);
        return square;
    }
};

// Packs opaque alpha on top, then red, green and blue lowest: Texel(1, 2, 3) is 0xFF030201.
std::uint32_t Texel(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

TEST(AreaFilterToSquare, OneTexelStripesBecomeTheirMeanGrey) {
    Picture stripes(512, 300);
    for (int y = 0; y < stripes.height; ++y)
        for (int x = 0; x < stripes.width; ++x) {
            const std::uint8_t v = x % 2 ? 255 : 0;
            stripes.Set(x, y, v, v, v);
        }
    // Each texel covers one black and one white column, whose mean 127.5 rounds up to 128. The
    // uneven step from 300 rows to 256 changes nothing, as the rows are alike.
    for (std::uint32_t texel : stripes.Filtered(256)) ASSERT_EQ(texel, Texel(128, 128, 128));
}

TEST(AreaFilterToSquare, EachTexelWeighsThePixelsByTheAreaItCovers) {
    // Three pixels onto two texels: each texel covers one pixel whole and
    // half of the middle one. One row grown to two: both rows alike.
    Picture row(3, 1);
    row.Set(0, 0, 0, 30, 90);
    row.Set(1, 0, 90, 60, 0);
    row.Set(2, 0, 180, 90, 30);
    const std::vector<std::uint32_t> square = row.Filtered(2);
    // Each texel covers 1.5 pixels. Left blue is (0 + 90 / 2) / 1.5 = 30, and right blue is (90 /
    // 2 + 180) / 1.5 = 150.
    const std::uint32_t left = Texel(30, 40, 60), right = Texel(150, 80, 20);
    EXPECT_EQ(square, (std::vector<std::uint32_t>{left, right, left, right}));
}

TEST(AreaFilterToSquare, AGrownPictureKeepsItsPixelsWholeAndItsRowsInOrder) {
    Picture small(2, 2);
    small.Set(0, 0, 1, 2, 3);
    small.Set(1, 0, 4, 5, 6);
    small.Set(0, 1, 7, 8, 9);
    small.Set(1, 1, 10, 11, 12);
    const std::uint32_t a = Texel(1, 2, 3), b = Texel(4, 5, 6), c = Texel(7, 8, 9), d = Texel(10, 11, 12);
    // Each pixel fills a block of two by two texels with no blending, and the row given first
    // comes out first.
    EXPECT_EQ(small.Filtered(4), (std::vector<std::uint32_t>{a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}));
}

TEST(AreaFilterToSquare, APictureOfOneColourStaysThatColourAtAnySize) {
    // Most of these sizes do not divide evenly, as with 641 / 256, so texels take fractions of
    // pixels. The weights must still add up to a whole, or the colour would drift.
    for (auto [w, h, edge] : {std::array<int, 3>{641, 479, 256}, {100, 2000, 64}, {5, 7, 16}, {2560, 1600, 512}}) {
        Picture solid(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) solid.Set(x, y, 17, 130, 250);
        const std::vector<std::uint32_t> square = solid.Filtered(edge);
        EXPECT_TRUE(std::all_of(square.begin(), square.end(), [](std::uint32_t t) { return t == Texel(17, 130, 250); }))
            << w << " x " << h << " onto " << edge;
    }
}

TEST(HalveLevel, EachTexelIsTheRoundedMeanOfFour) {
    // A level of 4 x 4 in row order: the first result texel averages entries 0, 1, 4 and 5.
    const std::vector<std::uint32_t> level = {Texel(0, 0, 0), Texel(1, 10, 255), Texel(9, 9, 9), Texel(20, 20, 20),
                                              Texel(2, 20, 255), Texel(3, 30, 0), Texel(9, 9, 9), Texel(20, 20, 20),
                                              Texel(0, 0, 0), Texel(0, 0, 0), Texel(100, 0, 0), Texel(100, 0, 0),
                                              Texel(0, 0, 0), Texel(1, 0, 0), Texel(100, 0, 0), Texel(100, 0, 0)};
    // (0+1+2+3)/4 = 1.5 -> 2; 60/4 = 15; 510/4 = 127.5 -> 128; 1/4 -> 0.
    EXPECT_EQ(HalveLevel(level.data(), 4), (std::vector<std::uint32_t>{Texel(2, 15, 128), Texel(15, 15, 15),
                                                                       Texel(0, 0, 0), Texel(100, 0, 0)}));
}

TEST(HalveLevel, StripesCalmToGreyDownToOneTexel) {
    std::vector<std::uint32_t> level(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) level[static_cast<std::size_t>(y * 64 + x)] = x % 2 ? Texel(255, 255, 255) : Texel(0, 0, 0);
    // Six halvings lead from 64 to 1. The first turns the stripes into 128 throughout, and later
    // ones must keep it there; rounding up again at each level would brighten it.
    for (int edge = 64; edge > 1; edge /= 2) level = HalveLevel(level.data(), edge);
    EXPECT_EQ(level, std::vector<std::uint32_t>{Texel(128, 128, 128)});
}

}  // namespace
