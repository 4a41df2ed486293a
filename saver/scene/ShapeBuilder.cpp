#include <GL/gl.h>

#include <type_traits>

#include "saver/picture/PictureLimits.h"
#include "saver/scene/GlState.h"
#include "saver/scene/ShapeBuilder.h"
#include "saver/scene/Shapes.h"
#include "saver/scene/TextureEdge.h"
#include "saver/scene/TimingLog.h"

static_assert(std::is_same_v<GLuint, decltype(PictureSlot::textureObject)>);

namespace {

void EmitFace(const Face& face, const PictureSlot (&slots)[kSlotCount]) {
    const PictureSlot& slot = slots[face.slot];
    // The list binds; the image was specified once, into the slot's object.
    // Texture 0 never holds an image: a face bound to it goes untextured.
    if (SpecifiesImage(face, slot.textureEdge))
        glBindTexture(GL_TEXTURE_2D, slot.textureEdge != 0 ? slot.textureObject : 0);
    glBegin(GL_POLYGON);
    glNormal3d(face.normal.x, face.normal.y, face.normal.z);
    for (int i = 0; i < face.vertexCount; ++i) {
        glTexCoord2d(face.tex[i].s, face.tex[i].t);
        glVertex3d(face.vertex[i].x, face.vertex[i].y, face.vertex[i].z);
    }
    glEnd();
}

// The look as the picture comes: one level, each pixel the nearest texel.
void SetFixedFilters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Smooth: blended texels from the nearest level, and edges clamped to the
// picture's own texels where the GL can (plain clamping blends in the
// border's black, a faint seam along the shape's edges).
void SetSmoothFilters() {
    const GLint wrap = GlOffersEdgeClamp() ? kClampToEdge : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kSmoothMinFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void BuildList(GLuint list, const std::vector<Face>& faces, const PictureSlot (&slots)[kSlotCount]) {
    glNewList(list, GL_COMPILE);
    for (const Face& face : faces) EmitFace(face, slots);
    glEndList();
}

}  // namespace

std::int32_t MaxTextureSize() {
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    std::int32_t edge = FloorPowerOfTwo(maxTextureSize > 0 ? maxTextureSize : 0);
    if (edge > kMaxTextureEdge) edge = kMaxTextureEdge;
    // The maximum counts no format and no memory: the proxy answers for a
    // square of the slots' own format, with a width of 0 when it would not
    // take one.
    for (; edge > 0; edge /= 2) {
        glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, edge, edge, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
        GLint width = 0;
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        if (width == edge) break;
    }
    return edge;
}

// The slot lets go of its image (back to the scratch for the next picture
// of its edge): the object holds the only copy from here on. Wrap and
// filters belong to the object; without them it would wait for mipmaps and
// draw untextured.
void UploadSlotTexture(PictureSlot& slot, TextureScratch* scratch) {
    if (slot.textureObject) {
        glDeleteTextures(1, &slot.textureObject);
        slot.textureObject = 0;
    }
    // Errors left by earlier calls must not be taken for this upload's.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glGenTextures(1, &slot.textureObject);
    if (slot.textureObject && slot.textureEdge > 0 && slot.texturePixels) {
        glBindTexture(GL_TEXTURE_2D, slot.textureObject);
        // Filters before the image: an object told of its levels first
        // takes them without waiting for a rebuild.
        if (slot.textureLevels)
            SetSmoothFilters();
        else
            SetFixedFilters();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const std::uint32_t* level = slot.texturePixels.get();
        for (GLint index = 0, edge = slot.textureEdge; edge > 0; ++index, edge = slot.textureLevels ? edge / 2 : 0) {
            glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA, edge, edge, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, level);
            level += static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (scratch)
        ReturnTexturePixels(slot, *scratch);
    else
        slot.texturePixels.reset();
    // An object without its image (no memory for it, say) would draw the
    // face untextured: the slot counts as empty, so the face shows the
    // picture before it and a refill does not keep the object.
    if (!slot.textureObject || slot.textureEdge <= 0 || glGetError() != GL_NO_ERROR) {
        if (slot.textureObject) glDeleteTextures(1, &slot.textureObject);
        slot.textureObject = 0;
        slot.textureEdge = 0;
    }
}

void PrepareSlotTextures(PictureSlot (&slots)[kSlotCount], int slotCount, std::int32_t maxTextureSize) {
    PrepareSlotTextures(slots, slotCount, TextureMaking{maxTextureSize});
}

void PrepareSlotTextures(PictureSlot (&slots)[kSlotCount], int slotCount, const TextureMaking& making) {
    if (slotCount > kSlotCount) slotCount = kSlotCount;
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Slot by slot, so that one image serves every picture of an edge: each
    // is in its texture object before the next is made. A slot may come
    // with its texture image made already.
    TextureScratch scratch;
    for (int k = 0; k < slotCount; ++k) {
        PictureSlot& slot = slots[k];
        if (slot.bitmap) {
            PrepareSlotImage(slot, making, &scratch);  // fourth bytes 255 already
            LogTiming("texture image", k);
        }
        if (!slot.texturePixels) continue;
        UploadSlotTexture(slot, &scratch);
        LogTiming("texture object", k);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void DeleteSlotTextures(PictureSlot (&slots)[kSlotCount]) {
    for (PictureSlot& slot : slots) {
        if (slot.textureObject) glDeleteTextures(1, &slot.textureObject);
        slot.textureObject = 0;
    }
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
