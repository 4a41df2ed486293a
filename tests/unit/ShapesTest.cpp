/*
 * Checks the faces that the saver draws for each show mode and the pages of a gallery, by rules of
 * geometry more than by lists of coordinates. The parameterized tests take a mode or a picture
 * count and go through the faces returned for it: slots, winding, extent and the way the picture
 * lies. The plain tests pin single facts, such as the pyramid's apex. The gallery tests follow the
 * pages from creation through a refill to the landing of a later page, and the last test says when
 * a face specifies an image of its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "saver/scene/Shapes.h"

namespace {

Vec3 Minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Right-handed: the cross product of +x and +y is +z. Two edges that turn counter-clockwise as the
// viewer sees them therefore give a vector toward the viewer, which the winding and mirror tests
// rely on.
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct ShapeCase {
    ShowMode mode;
    int faces;
};

class Shape : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shape, HasOneFacePerSlotWithOnlyTheFirstUnconditional) {
    const std::vector<Face> faces = ShapeFaces(GetParam().mode);
    ASSERT_EQ(static_cast<int>(faces.size()), GetParam().faces);
    for (std::size_t k = 0; k < faces.size(); ++k) {
        // The slot equals the place in the list, so a caller may use either to find a face's
        // picture; the first face alone is unconditional.
        EXPECT_EQ(faces[k].slot, static_cast<int>(k));
        EXPECT_EQ(faces[k].always, k == 0);
    }
}

// Back-face culling hides a face wound the wrong way: every face must turn
// counter-clockwise toward its normal, and lie flat.
TEST_P(Shape, FacesWindCounterClockwiseTowardTheirNormals) {
    for (const Face& face : ShapeFaces(GetParam().mode)) {
        for (int i = 0; i < face.vertexCount; ++i) {
            // Three corners in a row, wrapping at the end: for a square, i = 3 takes corners 3, 0
            // and 1. The edge into b crossed with the edge out of it must lean toward the normal
            // at each corner, and as zero fails too, corners that coincide or lie on one line are
            // caught.
            const Vec3 a = face.vertex[i];
            const Vec3 b = face.vertex[(i + 1) % face.vertexCount];
            const Vec3 c = face.vertex[(i + 2) % face.vertexCount];
            EXPECT_GT(Dot(Cross(Minus(b, a), Minus(c, b)), face.normal), 0) << "slot " << face.slot << " corner " << i;
        }
        // Each shape has to stay inside a box that reaches 2 to either side of the origin.
        for (int i = 0; i < face.vertexCount; ++i) {
            EXPECT_LE(std::fabs(face.vertex[i].x), 2);
            EXPECT_LE(std::fabs(face.vertex[i].y), 2);
            EXPECT_LE(std::fabs(face.vertex[i].z), 2);
        }
    }
}

// Seen from outside, with the face's up being +y (or, for the top and the
// base, the picture's own edge), the picture must be upright and unmirrored:
// s grows to the viewer's right, t upwards.
TEST_P(Shape, PicturesAreUprightAndUnmirrored) {
    for (const Face& face : ShapeFaces(GetParam().mode)) {
        // The corners start at the picture's bottom right and end at its bottom left, so the step
        // from the last to the first runs along the bottom edge for triangles and squares alike.
        const Vec3 right = Minus(face.vertex[0], face.vertex[face.vertexCount - 1]);  // from (0,0) to (1,0)
        const Vec3 up = Minus(face.vertex[1], face.vertex[0]);                          // from (1,0) toward t=1
        EXPECT_DOUBLE_EQ(face.tex[0].s, 1);
        EXPECT_DOUBLE_EQ(face.tex[0].t, 0);
        // Corner 1 is checked for its height only, since its s depends on the shape: the tip of a
        // triangle sits at 0.5.
        EXPECT_DOUBLE_EQ(face.tex[1].t, 1);
        EXPECT_DOUBLE_EQ(face.tex[face.vertexCount - 1].s, 0);
        EXPECT_DOUBLE_EQ(face.tex[face.vertexCount - 1].t, 0);
        // right × up points out of the face: the picture is not mirrored.
        EXPECT_GT(Dot(Cross(right, up), face.normal), 0) << "slot " << face.slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Shape,
                         testing::Values(ShapeCase{ShowMode::Panel, 2}, ShapeCase{ShowMode::Pyramid, 5},
                                         ShapeCase{ShowMode::Cube, 6}));

// Plain tests may share the name Shape with the fixture, because the parameterized ones run under
// Modes/Shape.
TEST(Shape, TheCubesFrontFacesTheViewerAtZTwo) {
    const Face front = ShapeFaces(ShowMode::Cube).front();
    EXPECT_DOUBLE_EQ(front.normal.z, 1);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(front.vertex[i].z, 2);
}

TEST(Shape, ThePyramidsSidesMeetAtTheApex) {
    const std::vector<Face> faces = ShapeFaces(ShowMode::Pyramid);
    // Slots 0 to 3 are the triangular sides, with the apex as corner 1 and the middle of the
    // picture's top edge on it; slot 4 is the base with four corners.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(faces[static_cast<std::size_t>(k)].vertexCount, 3);
        EXPECT_DOUBLE_EQ(faces[static_cast<std::size_t>(k)].vertex[1].y, 2);
        EXPECT_DOUBLE_EQ(faces[static_cast<std::size_t>(k)].tex[1].s, 0.5);
    }
    EXPECT_EQ(faces[4].vertexCount, 4);
}

TEST(Shape, GalleriesAndUnknownFaceCountsHaveNoShape) {
    EXPECT_TRUE(ShapeFaces(ShowMode::Gallery).empty());
    EXPECT_TRUE(ShapeFaces(ShowMode::Unknown).empty());
}

struct GallerySlotsCase {
    int pictures;
    int front, back, right;
};

class GalleryPages : public testing::TestWithParam<GallerySlotsCase> {};

// The sizes are asserted first because the lines below index into both lists. The back of the
// turning page is the one face here that is drawn with its own image only if it has one.
TEST_P(GalleryPages, TakeTheKthPictureFromSlotKModuloTheCount) {
    const GallerySlotsCase& c = GetParam();
    const GalleryLists lists = GalleryCreationLists(c.pictures);
    ASSERT_EQ(lists.turningPage.size(), 2u);
    ASSERT_EQ(lists.restingPages.size(), 1u);
    EXPECT_EQ(lists.turningPage[0].slot, c.front);
    EXPECT_TRUE(lists.turningPage[0].always);
    EXPECT_EQ(lists.turningPage[1].slot, c.back);
    EXPECT_FALSE(lists.turningPage[1].always);
    EXPECT_EQ(lists.restingPages[0].slot, c.right);
    EXPECT_TRUE(lists.restingPages[0].always);
}

// Front, back and right page are pictures 0, 1 and 2 modulo the count. With one picture all three
// are 0, with two the right page is 2 mod 2 = 0, and from three on they are 0, 1 and 2. A count of
// zero must not divide and gives the slots unreduced.
INSTANTIATE_TEST_SUITE_P(Counts, GalleryPages,
                         testing::Values(GallerySlotsCase{1, 0, 0, 0}, GallerySlotsCase{2, 0, 1, 0},
                                         GallerySlotsCase{3, 0, 1, 2}, GallerySlotsCase{6, 0, 1, 2},
                                         GallerySlotsCase{0, 0, 1, 2}));

TEST(GalleryPages, ThePageCoversTheRightHalfAndItsBackReadsUprightAfterAHalfTurn) {
    const GalleryLists lists = GalleryCreationLists(3);
    const Face& front = lists.turningPage[0];
    const Face& back = lists.turningPage[1];
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(front.vertex[i].x, 0);
        EXPECT_DOUBLE_EQ(front.vertex[i].z, 0);
        // Turned by 180 degrees about y, x becomes -x: the picture must run
        // left to right from -4 to 0 and bottom to top.
        const double turnedX = -back.vertex[i].x;
        // The corner at x = 4 turns to -4 and must carry s = 0, the one at x = 0 must carry s = 1.
        // Without the turn the back would look mirrored in this table.
        EXPECT_DOUBLE_EQ(back.tex[i].s, (turnedX + 4) / 4) << "corner " << i;
        EXPECT_DOUBLE_EQ(back.tex[i].t, (back.vertex[i].y + 2) / 4) << "corner " << i;
        // The front is read before the turn, so its s grows straight with x: 0 at the spine, 1 at
        // x = 4.
        EXPECT_DOUBLE_EQ(front.tex[i].s, front.vertex[i].x / 4) << "corner " << i;
    }
    EXPECT_DOUBLE_EQ(back.normal.z, -1);
}

TEST(GalleryPages, AfterARefillTheLeftPageComesFromSlotOneAndTheTurningPageFromTwoAndThree) {
    const GalleryLists lists = GalleryRefillLists();
    ASSERT_EQ(lists.turningPage.size(), 2u);
    ASSERT_EQ(lists.restingPages.size(), 2u);
    EXPECT_EQ(lists.turningPage[0].slot, 2);
    EXPECT_TRUE(lists.turningPage[0].always);
    EXPECT_EQ(lists.turningPage[1].slot, 3);
    EXPECT_FALSE(lists.turningPage[1].always);
    // The order counts: the right page is first in the list and the left one second. The left page
    // may lack an image and then takes the one specified before it, which is that of slot 4.
    const Face& right = lists.restingPages[0];
    const Face& left = lists.restingPages[1];
    EXPECT_EQ(right.slot, 4);
    EXPECT_TRUE(right.always);
    EXPECT_EQ(left.slot, 1);
    EXPECT_FALSE(left.always) << "an empty slot 1 shows slot 4's image, as the rule for later faces says";
    // The left page faces the viewer and reads upright, left to right from
    // -4 to 0, exactly where the landed page's back lay.
    EXPECT_DOUBLE_EQ(left.normal.z, 1);
    // The same formula as for the turned back in the test above, now without the change of sign,
    // since this page already lies on the left.
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(left.vertex[i].x, 0);
        EXPECT_DOUBLE_EQ(left.tex[i].s, (left.vertex[i].x + 4) / 4) << "corner " << i;
        EXPECT_DOUBLE_EQ(left.tex[i].t, (left.vertex[i].y + 2) / 4) << "corner " << i;
        EXPECT_GE(right.vertex[i].x, 0);
    }
}

TEST(GalleryPages, OnceALaterPageLandsOnlyTheRightPageRests) {
    const std::vector<Face> pages = GalleryLandedRestingPages();
    // The left page is gone from the list here, unlike right after the refill.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].slot, 4);
    EXPECT_TRUE(pages[0].always);
    for (int i = 0; i < 4; ++i) EXPECT_GE(pages[0].vertex[i].x, 0);
}

TEST(SpecifiesImage, TheFirstFaceAlwaysLaterOnesOnlyWithAnImage) {
    // The second argument is the image's edge, with 0 for none. Face 0 counts as specifying an
    // image even then, while face 3 needs an edge above 0.
    const std::vector<Face> cube = ShapeFaces(ShowMode::Cube);
    EXPECT_TRUE(SpecifiesImage(cube[0], 0)) << "a 0 by 0 image leaves the first face untextured";
    EXPECT_TRUE(SpecifiesImage(cube[0], 256));
    EXPECT_FALSE(SpecifiesImage(cube[3], 0)) << "it shows the image specified before it";
    EXPECT_TRUE(SpecifiesImage(cube[3], 64));
}

}  // namespace
