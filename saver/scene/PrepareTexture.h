#pragma once
// The Win32 half of making a slot's texture image: with a scene palette the
// system's stretch draws the picture through the palette; without one the
// portable stretch (PrepareSlotImage) does it, the same texels and faster.

#include <windows.h>

#include <cstdint>

#include "saver/picture/BitmapFile.h"
#include "saver/scene/PictureSlot.h"
#include "saver/show/PictureSequencing.h"

// The 24-bit square that the system's stretch draws into, and the texture
// image it is widened into, for a run of pictures of one edge: fresh memory
// costs a page fault for every 4 KB of it.
struct SystemStretchScratch {
    std::int32_t edge = 0;
    HBITMAP stretched = nullptr;
    void* stretchedPixels = nullptr;
    TextureScratch image;
};

// 0 when the slot holds no packed bitmap (then nothing changes), else 1:
// the old image is let go, the whole picture stretched onto the new square
// with every texel's fourth byte 255 (decal mode then shows the picture as
// it is), and the packed bitmap freed. An image that cannot be made leaves
// textureEdge 0, so the slot counts as empty. maxTextureSize is the
// context's, as MaxTextureSize read it; scenePalette may be null (then the
// window is not used).
std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette, SystemStretchScratch& scratch,
                            std::int32_t maxTextureSize);

// As above with a scratch of its own and the current context's maximum.
std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette);

// PrepareSlotTextures through the scene palette when there is one (the
// system's stretch, one level: smooth pictures are for a display of more
// colours), else as `making` says.
void PrepareSlotTextures(HWND window, PictureSlot (&slots)[kSlotCount], int slotCount, HPALETTE scenePalette,
                         const TextureMaking& making);

void ReleaseSystemStretchScratch(SystemStretchScratch& scratch);

// Stretches the source rectangle of a packed bitmap onto the destination;
// with no bitmap, fills the destination with the raster operation.
void PaintBitmap(HDC dc, int destX, int destY, int destWidth, int destHeight, const BitmapInfoHeader* bitmap,
                 int srcX, int srcY, int srcWidth, int srcHeight, DWORD rasterOp);
