#include "saver/scene/PrepareTexture.h"

#include <GL/gl.h>

#include "saver/picture/PictureLimits.h"
#include "saver/scene/TextureEdge.h"
#include "saver/win32/Guards.h"

namespace {

// A memory context compatible with the window's, with the texture section
// selected into it for the stretch; everything back as it was on the way out.
class ScopedMemoryDC {
public:
    explicit ScopedMemoryDC(HWND window) {
        ScopedGetDC windowDc(window);
        dc = CreateCompatibleDC(windowDc.Get());
    }
    ~ScopedMemoryDC() {
        if (!dc) return;
        if (previous) SelectObject(dc, previous);
        DeleteDC(dc);
    }
    ScopedMemoryDC(const ScopedMemoryDC&) = delete;
    ScopedMemoryDC& operator=(const ScopedMemoryDC&) = delete;
    HDC Get() const { return dc; }
    void Select(HBITMAP bitmap) { previous = SelectObject(dc, bitmap); }
    // A bitmap still selected into a context cannot be deleted.
    void Restore() {
        if (previous) SelectObject(dc, previous);
        previous = nullptr;
    }

private:
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
};

}  // namespace

void PaintBitmap(HDC dc, int destX, int destY, int destWidth, int destHeight, const BitmapInfoHeader* bitmap,
                 int srcX, int srcY, int srcWidth, int srcHeight, DWORD rasterOp) {
    if (!bitmap) {
        PatBlt(dc, destX, destY, destWidth, destHeight, rasterOp);
        return;
    }
    StretchDIBits(dc, destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight, BitmapBits(bitmap),
                  reinterpret_cast<const BITMAPINFO*>(bitmap), DIB_RGB_COLORS, rasterOp);
}

namespace {

BITMAPINFOHEADER SquareHeader(std::int32_t edge, WORD bitCount) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = edge;
    header.biHeight = edge;  // positive: bottom-up, the picture's bottom in texture row 0
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = BI_RGB;
    return header;
}

// A square DIB section of edge² pixels; false, and nothing made, when there
// is no memory for it.
bool MakeSquare(HDC dc, std::int32_t edge, WORD bitCount, HBITMAP& section, void*& pixels) {
    const BITMAPINFOHEADER header = SquareHeader(edge, bitCount);
    section = nullptr;
    pixels = nullptr;
    if (edge > 0 && dc)
        section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section && pixels) return true;
    if (section) DeleteObject(section);
    section = nullptr;
    pixels = nullptr;
    return false;
}

// The stretched picture's blue-green-red rows (padded to four bytes) as
// blue-green-red-x texels, x already 255.
void ExpandRows(const unsigned char* from, std::uint32_t* to, std::int32_t edge) {
    const std::size_t fromStride = (static_cast<std::size_t>(edge) * 3 + 3) / 4 * 4;
    for (std::int32_t y = 0; y < edge; ++y, from += fromStride) {
        const unsigned char* texel = from;
        for (std::int32_t x = 0; x < edge; ++x, texel += 3)
            *to++ = 0xFF000000u | static_cast<std::uint32_t>(texel[2]) << 16 | static_cast<std::uint32_t>(texel[1]) << 8 |
                    texel[0];
    }
}

// The picture is stretched into a square of its own 24-bit format, which
// the system draws without converting every source pixel first, then
// widened to the 32-bit texture image: the same texels.
void StretchOnto(ScopedMemoryDC& memory, const BitmapInfoHeader* bitmap, HPALETTE scenePalette, std::int32_t edge,
                 HBITMAP square) {
    memory.Select(square);
    if (scenePalette) {
        SelectPalette(memory.Get(), scenePalette, TRUE);
        RealizePalette(memory.Get());
    }
    SetStretchBltMode(memory.Get(), COLORONCOLOR);
    PaintBitmap(memory.Get(), 0, 0, edge, edge, bitmap, 0, 0, bitmap->biWidth, bitmap->biHeight, SRCCOPY);
    // Bitmap drawing may be batched: the pixels must be there before they
    // are read.
    GdiFlush();
    memory.Restore();
}

// Stretches the slot's picture into `stretched`, widens it into `image` and
// gives the slot that image; a pair of null squares leaves the slot empty.
void DrawTexture(ScopedMemoryDC& memory, PictureSlot& slot, HPALETTE scenePalette, std::int32_t edge,
                 HBITMAP stretched, void* stretchedPixels, HBITMAP image, void* imagePixels) {
    if (!stretched || !image) {
        // A large photo in a full address space: the face goes untextured.
        slot.textureEdge = 0;
        return;
    }
    StretchOnto(memory, slot.bitmap, scenePalette, edge, stretched);
    ExpandRows(static_cast<const unsigned char*>(stretchedPixels), static_cast<std::uint32_t*>(imagePixels), edge);
    slot.textureSection = image;
    slot.texturePixels = imagePixels;
    slot.textureEdge = edge;
}

void DeleteOldSection(PictureSlot& slot, const TextureScratch& scratch) {
    if (slot.textureSection && slot.textureSection != scratch.image) DeleteObject(slot.textureSection);
    slot.textureSection = nullptr;
    slot.texturePixels = nullptr;
}

}  // namespace

// One picture on its own: a scratch of its own, whose texture image the slot
// keeps.
std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette) {
    TextureScratch scratch;
    const std::int32_t result = PrepareTexture(window, slot, scenePalette, scratch);
    if (slot.textureSection == scratch.image) scratch.image = nullptr;
    ReleaseTextureScratch(scratch);
    return result;
}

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

std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette, TextureScratch& scratch) {
    if (!slot.bitmap) return 0;
    return PrepareTexture(window, slot, scenePalette, scratch, MaxTextureSize());
}

std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette, TextureScratch& scratch,
                            std::int32_t maxTextureSize) {
    if (!slot.bitmap) return 0;
    const std::int32_t edge = TextureEdgeFor(slot.bitmap->biWidth, slot.bitmap->biHeight, maxTextureSize);
    {
        ScopedMemoryDC memory(window);
        DeleteOldSection(slot, scratch);
        if (scratch.edge != edge) ReleaseTextureScratch(scratch);
        // The 24-bit square stays for the next picture of the edge; the
        // image may have gone to the slot before.
        const bool made =
            (scratch.stretched || MakeSquare(memory.Get(), edge, 24, scratch.stretched, scratch.stretchedPixels)) &&
            (scratch.image || MakeSquare(memory.Get(), edge, 32, scratch.image, scratch.imagePixels));
        if (made)
            scratch.edge = edge;
        else
            ReleaseTextureScratch(scratch);
        DrawTexture(memory, slot, scenePalette, edge, scratch.stretched, scratch.stretchedPixels, scratch.image,
                    scratch.imagePixels);
    }
    FreeBitmap(slot.bitmap);
    slot.bitmap = nullptr;
    return 1;
}

bool StretchPicture(HWND window, PictureSlot& slot, std::int32_t maxTextureSize, StretchedPicture& stretched) {
    ReleaseStretchedPicture(stretched);
    if (!slot.bitmap) return false;
    const std::int32_t edge = TextureEdgeFor(slot.bitmap->biWidth, slot.bitmap->biHeight, maxTextureSize);
    {
        ScopedMemoryDC memory(window);
        if (!MakeSquare(memory.Get(), edge, 24, stretched.square, stretched.pixels)) return false;
        stretched.edge = edge;
        StretchOnto(memory, slot.bitmap, nullptr, edge, stretched.square);
    }
    FreeBitmap(slot.bitmap);
    slot.bitmap = nullptr;
    return true;
}

void WidenStretchedPicture(HWND window, StretchedPicture& stretched, PictureSlot& slot, TextureScratch& scratch) {
    DeleteOldSection(slot, scratch);
    slot.textureEdge = 0;
    if (stretched.square) {
        if (scratch.edge != stretched.edge || !scratch.image) {
            ReleaseTextureScratch(scratch);
            ScopedMemoryDC memory(window);
            if (MakeSquare(memory.Get(), stretched.edge, 32, scratch.image, scratch.imagePixels))
                scratch.edge = stretched.edge;
        }
        if (scratch.image) {
            ExpandRows(static_cast<const unsigned char*>(stretched.pixels), static_cast<std::uint32_t*>(scratch.imagePixels),
                       stretched.edge);
            slot.textureSection = scratch.image;
            slot.texturePixels = scratch.imagePixels;
            slot.textureEdge = stretched.edge;
        }
    }
    ReleaseStretchedPicture(stretched);
}

void ReleaseStretchedPicture(StretchedPicture& stretched) {
    if (stretched.square) DeleteObject(stretched.square);
    stretched = StretchedPicture{};
}

void ReleaseTextureScratch(TextureScratch& scratch) {
    if (scratch.stretched) DeleteObject(scratch.stretched);
    if (scratch.image) DeleteObject(scratch.image);
    scratch = TextureScratch{};
}
