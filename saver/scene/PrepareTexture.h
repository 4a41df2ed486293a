#pragma once
// A picture slot's packed bitmap becomes its texture image: a square 32-bit
// bottom-up DIB section whose edge is a power of two the GL takes.

#include <windows.h>

#include <cstdint>

#include "saver/picture/BitmapFile.h"

// One of the scene window's six picture holders. A picture goes from the
// packed bitmap to the texture image (the section) to the texture object;
// each step frees the one before, so one copy of its pixels is held.
struct PictureSlot {
    BitmapInfoHeader* bitmap = nullptr;  // until PrepareTexture frees it
    std::int32_t textureEdge = 0;        // 0: no texture
    HBITMAP textureSection = nullptr;    // until its pixels are in the texture object
    void* texturePixels = nullptr;       // textureEdge² texels, blue-green-red-x, bottom row first
    unsigned int textureObject = 0;      // the GL texture name; lives in the rendering context
    std::int32_t pictureOffset = 0;      // where in the show file its picture lies; 0: none
};

// 0 when the slot holds no packed bitmap (then nothing changes), else 1:
// the old section is deleted, the whole picture stretched onto the new
// square with every texel's fourth byte 255 (decal mode then shows the
// picture as it is), and the packed bitmap freed. A section that cannot be made leaves
// textureEdge 0, so the slot counts as empty. Needs the scene's GL context
// current (for its maximum texture size); scenePalette may be null.
std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette);

// Two squares, the stretch's 24-bit one and the 32-bit texture image, that a
// run of pictures of one edge draws into in turn: fresh memory costs a page
// fault for every 4 KB of it. A slot whose texture image is the scratch's
// must have its pixels taken (uploaded) before the next picture is drawn.
struct TextureScratch {
    std::int32_t edge = 0;
    HBITMAP stretched = nullptr, image = nullptr;
    void *stretchedPixels = nullptr, *imagePixels = nullptr;
};

// As above, drawing into the scratch's squares (made anew when the edge
// differs, or when the slot before took the image for its own); the slot's
// textureSection is then scratch.image, not its own.
std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette, TextureScratch& scratch);

// As above on a thread without the GL context: the caller gives its
// maximum texture size, as MaxTextureSize read it on the window's thread.
std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette, TextureScratch& scratch,
                            std::int32_t maxTextureSize);

// The largest texture edge the current context takes for a slot's image:
// GL_MAX_TEXTURE_SIZE, at most kMaxTextureEdge, halved until the context's
// proxy texture accepts a square of it; 0 without a context.
std::int32_t MaxTextureSize();

// A picture stretched onto a 24-bit square of its texture edge, on a thread
// without the GL context; the window's thread widens it into its texture
// image and uploads it.
struct StretchedPicture {
    std::int32_t edge = 0;
    HBITMAP square = nullptr;
    void* pixels = nullptr;
};

// Stretches the slot's packed bitmap onto a fresh square of the edge that
// maxTextureSize allows, then frees the packed bitmap. False when the
// square cannot be made: the slot keeps its packed bitmap, for the window's
// thread to prepare with its own squares once the others are gone.
bool StretchPicture(HWND window, PictureSlot& slot, std::int32_t maxTextureSize, StretchedPicture& stretched);

// Widens the stretched square into the scratch's texture image (made anew
// when its edge differs) and gives the slot that image, as PrepareTexture
// with the scratch does; the square is deleted. The slot's pixels must be
// taken (uploaded) before the next picture is widened.
void WidenStretchedPicture(HWND window, StretchedPicture& stretched, PictureSlot& slot, TextureScratch& scratch);

void ReleaseStretchedPicture(StretchedPicture& stretched);

void ReleaseTextureScratch(TextureScratch& scratch);

// Stretches the source rectangle of a packed bitmap onto the destination;
// with no bitmap, fills the destination with the raster operation.
void PaintBitmap(HDC dc, int destX, int destY, int destWidth, int destHeight, const BitmapInfoHeader* bitmap,
                 int srcX, int srcY, int srcWidth, int srcHeight, DWORD rasterOp);
