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
// With levels, every smaller level follows, each half the edge of the one
// before, down to one texel.
using TexturePixels = std::unique_ptr<std::uint32_t[]>;

// How a scene makes its texture images. Without smooth, as the picture
// comes: the picture's own edge (TextureEdgeFor), each texel the pixel the
// system's COLORONCOLOR stretch picks, one level. With smooth, made for the
// screen: at most screenEdge, each texel the mean of the pixels it covers,
// with every smaller level.
struct TextureMaking {
    std::int32_t maxTextureSize = 0;  // the context's, as MaxTextureSize reads it
    bool smooth = false;
    std::int32_t screenEdge = 0;  // smooth only: the most a face can take on this screen
};

// The edge a packed bitmap's image gets; 0 for none.
std::int32_t ImageEdgeFor(const BitmapInfoHeader& header, const TextureMaking& making);

// The texels of an image of this edge, with its smaller levels or without.
std::size_t TexturePixelCount(std::int32_t edge, bool levels);

// A fresh block for an image of this edge, its contents undefined; null
// when edge is not positive or there is no memory for it (a large photo in
// a full 32-bit address space: the face then goes untextured).
TexturePixels AllocateTexturePixels(std::int32_t edge, bool levels = false);

struct PictureSlot {
    BitmapInfoHeader* bitmap = nullptr;  // until its texture image is made
    std::int32_t textureEdge = 0;        // 0: no texture
    TexturePixels texturePixels;         // the texture image, until it is in the texture object
    bool textureLevels = false;          // the image holds its smaller levels too: drawn smooth
    unsigned int textureObject = 0;      // the GL texture name; lives in the rendering context
    std::int32_t pictureOffset = 0;      // where in the show file its picture lies; 0: none
};

// A texture image that a run of pictures of one edge takes in turn: fresh
// memory costs a page fault for every 4 KB of it. A slot takes the image
// while it is prepared and gives it back when it is uploaded.
struct TextureScratch {
    std::int32_t edge = 0;
    bool levels = false;
    TexturePixels image;
};

// The scratch's image when it has the edge (and levels), else a fresh one
// (the scratch lets go of another image first, so two are never held).
TexturePixels TakeTexturePixels(TextureScratch& scratch, std::int32_t edge, bool levels = false);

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

// Both, for images made as `making` says: smooth ones area-filtered onto
// their edge, their levels box-filtered from it.
std::int32_t PrepareSlotImage(PictureSlot& slot, const TextureMaking& making, TextureScratch* scratch);
bool StretchSlotImage(PictureSlot& slot, const TextureMaking& making, TextureScratch* scratch);
