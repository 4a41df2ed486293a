#pragma once
// The geometry of the shapes and the gallery's pages, face by face, and
// which slot's picture each face of a display list carries.

#include <vector>

#include "saver/show/PictureSequencing.h"

struct Vec3 {
    double x, y, z;
};

struct TexCoord {
    double s, t;
};

// One GL_POLYGON: its normal, then per vertex a texture coordinate and a
// position, counter-clockwise seen from where the normal points.
struct Face {
    int slot = 0;         // the picture slot whose image the face shows
    bool always = false;  // specifies its image even from an empty slot
    Vec3 normal{};
    int vertexCount = 0;
    Vec3 vertex[4]{};
    TexCoord tex[4]{};
};

// The faces of list 1 for a shape mode, in list order; none for the
// gallery and for an unknown faceCount.
std::vector<Face> ShapeFaces(ShowMode mode);

// The gallery's two lists at creation: list 1 the turning page (front from
// slot 0 mod n, back from slot 1 mod n), list 2 the right resting page
// (slot 2 mod n). For a gallery without pictures the slots are 0, 1, 2,
// which are all empty then.
struct GalleryLists {
    std::vector<Face> turningPage;
    std::vector<Face> restingPages;
};
GalleryLists GalleryCreationLists(int pictureCount);

// After a refill: list 1 front from slot 2, back from slot 3; list 2 the
// right resting page from slot 4, then the left resting page from slot 1.
GalleryLists GalleryRefillLists();

// List 2 once a later page has landed: the landed page covers the left, so
// only the right resting page (slot 4) is drawn under it.
std::vector<Face> GalleryLandedRestingPages();

// The first face of a list always specifies its slot's image (an empty one
// leaves it untextured); a later face only when its slot has an image, or it
// shows the image specified before it.
bool SpecifiesImage(const Face& face, int slotTextureEdge);
