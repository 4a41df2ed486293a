#pragma once
// The prepared picture slots become texture objects and display lists: list
// 1 the shape (in a gallery the turning page), list 2 the gallery's resting
// pages. The lists bind the slots' texture objects face by face.

#include <windows.h>

#include <GL/gl.h>

#include "saver/scene/GlState.h"
#include "saver/scene/PrepareTexture.h"
#include "saver/show/PictureSequencing.h"

// For slots 0 to slotCount - 1 that hold a bitmap or a texture image, in
// turn: the texture image (every texel's fourth byte 255) unless the slot
// has it already, then the image specified once into the slot's own
// texture object, and the slot holds no section. Needs the rendering
// context current.
void PrepareSlotTextures(HWND window, PictureSlot (&slots)[kSlotCount], int slotCount, HPALETTE scenePalette);

// The slot's texture image specified into a texture object of its own
// (GL_RGBA, no mipmaps, clamped, nearest texels); the slot then holds no
// section. An image the GL does not take leaves the slot empty: edge 0 and
// no object. The scratch's image is the caller's to release. Needs the
// rendering context current.
void UploadSlotTexture(PictureSlot& slot, const TextureScratch& scratch);

// Deletes the slots' texture objects. Needs the rendering context current;
// deleting the context deletes them too.
void DeleteSlotTextures(PictureSlot (&slots)[kSlotCount]);

// Lists 1 (and 2 in a gallery) from the slots as creation leaves them.
void BuildShapeLists(ShowMode mode, const PictureSlot (&slots)[kSlotCount], int pictureCount);

// Lists 1 and 2 from slots 1 to 4 as a gallery refill leaves them.
void BuildGalleryListsAfterRefill(const PictureSlot (&slots)[kSlotCount]);

// List 2 with the right resting page only, when a later page has landed.
void BuildLandedRestingPages(const PictureSlot (&slots)[kSlotCount]);
