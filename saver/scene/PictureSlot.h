#pragma once
// A scene's picture holder, free of any window system. A picture goes from
// its packed bitmap to its texture image (plain memory, edge² texels) to its
// texture object; each step frees the one before, so one copy of its pixels
// is held at a time.

#include <cstdint>
#include <memory>

#include "saver/picture/BitmapFile.h"

// edge² texels, each blue, green, red, 255 in memory order (a little-endian
// 0xFFRRGGBB), rows bottom first: what glTexImage2D takes as GL_BGRA_EXT.
using TexturePixels = std::unique_ptr<std::uint32_t[]>;

// A fresh block for edge² texels, its contents undefined; null when edge is
// not positive or there is no memory for it (a large photo in a full 32-bit
// address space: the face then goes untextured).
TexturePixels AllocateTexturePixels(std::int32_t edge);

struct PictureSlot {
    BitmapInfoHeader* bitmap = nullptr;  // until its texture image is made
    std::int32_t textureEdge = 0;        // 0: no texture
    TexturePixels texturePixels;         // the texture image, until it is in the texture object
    unsigned int textureObject = 0;      // the GL texture name; lives in the rendering context
    std::int32_t pictureOffset = 0;      // where in the show file its picture lies; 0: none
};

// A texture image that a run of pictures of one edge takes in turn: fresh
// memory costs a page fault for every 4 KB of it. A slot takes the image
// while it is prepared and gives it back when it is uploaded.
struct TextureScratch {
    std::int32_t edge = 0;
    TexturePixels image;
};

// The scratch's image when it has the edge, else a fresh one (the scratch
// lets go of an image of another edge first, so two are never held).
TexturePixels TakeTexturePixels(TextureScratch& scratch, std::int32_t edge);

// The slot's image back to the scratch for the next picture of its edge;
// the slot holds no image afterwards.
void ReturnTexturePixels(PictureSlot& slot, TextureScratch& scratch);

// Frees the slot's packed bitmap and texture image and clears every field.
// Its texture object must have gone already (DeleteSlotTextures, or with
// its rendering context).
void EmptySlot(PictureSlot& slot);

// The stretch of the slot's packed bitmap onto its texture image at the
// edge TextureEdgeFor gives for maxTextureSize, each texel the one the
// system's COLORONCOLOR stretch picks, the fourth byte 255; the packed
// bitmap is then freed. 0 when the slot holds no packed bitmap (nothing
// changes), else 1. No edge (maxTextureSize below 1), no memory or a
// bitmap that is not 24-bit uncompressed leave textureEdge 0: the slot
// counts as empty. The image comes from the scratch when one is given.
// Needs no GL context: safe on any thread for a slot of its own.
std::int32_t PrepareSlotImage(PictureSlot& slot, std::int32_t maxTextureSize, TextureScratch* scratch = nullptr);

// As PrepareSlotImage, for a thread that may leave the picture to another:
// false, and the slot keeps its packed bitmap, when the image cannot be
// had (no packed bitmap, no edge, no memory).
bool StretchSlotImage(PictureSlot& slot, std::int32_t maxTextureSize, TextureScratch* scratch = nullptr);
