/*
 * Lays out the faces of the shapes and gallery pages as plain data, without calling OpenGL. Quad
 * and Triangle pair corners with fixed texture coordinates, the functions above them combine such
 * faces into tables, and the public functions return the tables by value, so nothing is kept
 * between calls. In every table that is not empty the first face alone has always set, the flag
 * SpecifiesImage reads.
 */
#include "saver/scene/Shapes.h"

namespace {

// Matched to the corners by index: a quad's corners must come as bottom right, top right, top
// left, bottom left, seen from the side its normal points to. Another order turns or mirrors the
// picture.
constexpr TexCoord kQuadTex[4] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
constexpr TexCoord kTriangleTex[3] = {{1, 0}, {0.5, 1}, {0, 0}};

Face Quad(int slot, bool always, Vec3 normal, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    Face face;
    face.slot = slot;
    face.always = always;
    face.normal = normal;
    face.vertexCount = 4;
    const Vec3 corners[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        face.vertex[i] = corners[i];
        face.tex[i] = kQuadTex[i];
    }
    return face;
}

Face Triangle(int slot, bool always, Vec3 normal, Vec3 a, Vec3 b, Vec3 c) {
    Face face;
    face.slot = slot;
    face.always = always;
    face.normal = normal;
    face.vertexCount = 3;
    const Vec3 corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        face.vertex[i] = corners[i];
        face.tex[i] = kTriangleTex[i];
    }
    return face;
}

std::vector<Face> Panel() {
    return {
        Quad(0, true, {0, 0, 1}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}, {-2, -2, 0}),
        Quad(1, false, {0, 0, -1}, {-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}),
    };
}

// The side normals are perpendicular to the slopes but longer than 1: the front rises along (0, 4,
// -2), and 0.5 * 4 - 1 * 2 = 0.
std::vector<Face> Pyramid() {
    const Vec3 apex{0, 2, 0};
    return {
        Triangle(0, true, {0, 0.5, 1}, {2, -2, 2}, apex, {-2, -2, 2}),
        Triangle(1, false, {0, 0.5, -1}, {-2, -2, -2}, apex, {2, -2, -2}),
        Triangle(2, false, {-1, 0.5, 0}, {-2, -2, 2}, apex, {-2, -2, -2}),
        Triangle(3, false, {1, 0.5, 0}, {2, -2, -2}, apex, {2, -2, 2}),
        Quad(4, false, {0, -1, 0}, {2, -2, -2}, {2, -2, 2}, {-2, -2, 2}, {-2, -2, -2}),
    };
}

std::vector<Face> Cube() {
    return {
        Quad(0, true, {0, 0, 1}, {2, -2, 2}, {2, 2, 2}, {-2, 2, 2}, {-2, -2, 2}),
        Quad(1, false, {0, 0, -1}, {-2, -2, -2}, {-2, 2, -2}, {2, 2, -2}, {2, -2, -2}),
        Quad(2, false, {-1, 0, 0}, {-2, -2, 2}, {-2, 2, 2}, {-2, 2, -2}, {-2, -2, -2}),
        Quad(3, false, {1, 0, 0}, {2, -2, -2}, {2, 2, -2}, {2, 2, 2}, {2, -2, 2}),
        Quad(4, false, {0, 1, 0}, {2, 2, 2}, {2, 2, -2}, {-2, 2, -2}, {-2, 2, 2}),
        Quad(5, false, {0, -1, 0}, {2, -2, -2}, {2, -2, 2}, {-2, -2, 2}, {-2, -2, -2}),
    };
}

Face PageFront(int slot, bool always) {
    return Quad(slot, always, {0, 0, 1}, {4, -2, 0}, {4, 2, 0}, {0, 2, 0}, {0, -2, 0});
}

// The front's rectangle with its corners taken from behind. Half a turn about the edge at x = 0
// brings them exactly onto those of LeftRestingPage.
Face PageBack(int slot) { return Quad(slot, false, {0, 0, -1}, {0, -2, 0}, {0, 2, 0}, {4, 2, 0}, {4, -2, 0}); }

Face LeftRestingPage(int slot) {
    return Quad(slot, false, {0, 0, 1}, {0, -2, 0}, {0, 2, 0}, {-4, 2, 0}, {-4, -2, 0});
}

// Without pictures the remainder would divide by zero, so k is kept. With two pictures k = 0, 1, 2
// gives slots 0, 1, 0.
int GallerySlot(int k, int pictureCount) { return pictureCount >= 1 ? k % pictureCount : k; }

}  // namespace

std::vector<Face> ShapeFaces(ShowMode mode) {
    switch (mode) {
    case ShowMode::Panel:
        return Panel();
    case ShowMode::Pyramid:
        return Pyramid();
    case ShowMode::Cube:
        return Cube();
    default:
        return {};
    }
}

GalleryLists GalleryCreationLists(int pictureCount) {
    GalleryLists lists;
    lists.turningPage = {PageFront(GallerySlot(0, pictureCount), true), PageBack(GallerySlot(1, pictureCount))};
    lists.restingPages = {PageFront(GallerySlot(2, pictureCount), true)};
    return lists;
}

GalleryLists GalleryRefillLists() {
    GalleryLists lists;
    lists.turningPage = {PageFront(2, true), PageBack(3)};
    lists.restingPages = {PageFront(4, true), LeftRestingPage(1)};
    return lists;
}

std::vector<Face> GalleryLandedRestingPages() { return {PageFront(4, true)}; }

bool SpecifiesImage(const Face& face, int slotTextureEdge) { return face.always || slotTextureEdge != 0; }
