#pragma once
// The picture slots become texture objects and display lists: list 1 the
// shape (in a gallery the turning page), list 2 the gallery's resting
// pages. The lists bind the slots' texture objects face by face. Plain
// OpenGL 1.1; every call needs the scene's rendering context current.

#include <cstdint>

#include "saver/scene/PictureSlot.h"
#include "saver/show/PictureSequencing.h"

// The largest texture edge the current context takes for a slot's image:
// GL_MAX_TEXTURE_SIZE, at most kMaxTextureEdge, halved until the context's
// proxy texture accepts a square of it; 0 without a context.
std::int32_t MaxTextureSize();

// The slot's texture image specified into a texture object of its own
// (GL_RGBA; as the picture comes: one level, clamped, nearest texels; with
// the image's levels: each level given, linear within the nearest level,
// clamped to the edge where the GL offers it); the image then goes back
// to the scratch (or is freed without one): the object holds the only copy.
// An image the GL does not take leaves the slot empty: edge 0 and no object.
void UploadSlotTexture(PictureSlot& slot, TextureScratch* scratch = nullptr);

// For slots 0 to slotCount - 1 that hold a packed bitmap or a texture
// image, in turn: the image made (PrepareSlotImage at maxTextureSize)
// unless the slot has it already, then uploaded. One scratch serves them
// all, each image in its object before the next is made.
void PrepareSlotTextures(PictureSlot (&slots)[kSlotCount], int slotCount, std::int32_t maxTextureSize);
void PrepareSlotTextures(PictureSlot (&slots)[kSlotCount], int slotCount, const TextureMaking& making);

// Deletes the slots' texture objects; deleting the context deletes them too.
void DeleteSlotTextures(PictureSlot (&slots)[kSlotCount]);

// Lists 1 (and 2 in a gallery) from the slots as creation leaves them.
void BuildShapeLists(ShowMode mode, const PictureSlot (&slots)[kSlotCount], int pictureCount);

// Lists 1 and 2 from slots 1 to 4 as a gallery refill leaves them.
void BuildGalleryListsAfterRefill(const PictureSlot (&slots)[kSlotCount]);

// List 2 with the right resting page only, when a later page has landed.
void BuildLandedRestingPages(const PictureSlot (&slots)[kSlotCount]);
