#include <GL/gl.h>

#include "saver/scene/ShapeBuilder.h"
#include "saver/scene/Shapes.h"

namespace {

void EmitFace(const Face& face, const PictureSlot (&slots)[kSlotCount]) {
    const PictureSlot& slot = slots[face.slot];
    // Compiled into the list: every call of the list specifies it again.
    if (SpecifiesImage(face, slot.textureEdge))
        glTexImage2D(GL_TEXTURE_2D, 0, 4, slot.textureEdge, slot.textureEdge, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     slot.texturePixels);
    glBegin(GL_POLYGON);
    glNormal3d(face.normal.x, face.normal.y, face.normal.z);
    for (int i = 0; i < face.vertexCount; ++i) {
        glTexCoord2d(face.tex[i].s, face.tex[i].t);
        glVertex3d(face.vertex[i].x, face.vertex[i].y, face.vertex[i].z);
    }
    glEnd();
}

void BuildList(GLuint list, const std::vector<Face>& faces, const PictureSlot (&slots)[kSlotCount]) {
    glNewList(list, GL_COMPILE);
    for (const Face& face : faces) EmitFace(face, slots);
    glEndList();
}

}  // namespace

void PrepareSlotTextures(HWND window, PictureSlot (&slots)[kSlotCount], int slotCount, HPALETTE scenePalette) {
    if (slotCount > kSlotCount) slotCount = kSlotCount;
    for (int k = 0; k < slotCount; ++k)
        if (slots[k].bitmap) PrepareTexture(window, slots[k], scenePalette);
    glDisable(GL_ALPHA_TEST);
    for (int k = 0; k < slotCount; ++k) {
        PictureSlot& slot = slots[k];
        if (slot.textureEdge == 0 || !slot.texturePixels) continue;
        auto* texel = static_cast<unsigned char*>(slot.texturePixels);
        const std::size_t count = static_cast<std::size_t>(slot.textureEdge) * static_cast<std::size_t>(slot.textureEdge);
        for (std::size_t i = 0; i < count; ++i) texel[i * 4 + 3] = 255;
    }
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void BuildShapeLists(ShowMode mode, const PictureSlot (&slots)[kSlotCount], int pictureCount) {
    if (mode == ShowMode::Gallery) {
        const GalleryLists lists = GalleryCreationLists(pictureCount);
        BuildList(kShapeList, lists.turningPage, slots);
        BuildList(kRestingPagesList, lists.restingPages, slots);
        return;
    }
    BuildList(kShapeList, ShapeFaces(mode), slots);
}

void BuildGalleryListsAfterRefill(const PictureSlot (&slots)[kSlotCount]) {
    const GalleryLists lists = GalleryRefillLists();
    BuildList(kShapeList, lists.turningPage, slots);
    BuildList(kRestingPagesList, lists.restingPages, slots);
}

void BuildLandedRestingPages(const PictureSlot (&slots)[kSlotCount]) {
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    BuildList(kRestingPagesList, GalleryLandedRestingPages(), slots);
}
