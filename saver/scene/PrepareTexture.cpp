#include "saver/scene/PrepareTexture.h"

#include <GL/gl.h>

#include "saver/scene/ShapeBuilder.h"
#include "saver/scene/TextureEdge.h"
#include "saver/scene/TimingLog.h"
#include "saver/win32/Guards.h"

namespace {

// A memory context compatible with the window's, with the square selected
// into it for the stretch; everything back as it was on the way out.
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

// A square 24-bit bottom-up DIB section of edge² pixels, the picture's
// bottom in row 0; false, and nothing made, when there is no memory for it.
bool MakeSquare(HDC dc, std::int32_t edge, HBITMAP& section, void*& pixels) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = edge;
    header.biHeight = edge;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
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

// The picture is stretched through the palette into a square of its own
// 24-bit format, which the system draws without converting every source
// pixel first, then widened to the 32-bit texture image: the same texels.
void StretchThroughPalette(ScopedMemoryDC& memory, const BitmapInfoHeader* bitmap, HPALETTE scenePalette,
                           std::int32_t edge, HBITMAP square) {
    memory.Select(square);
    SelectPalette(memory.Get(), scenePalette, TRUE);
    RealizePalette(memory.Get());
    SetStretchBltMode(memory.Get(), COLORONCOLOR);
    PaintBitmap(memory.Get(), 0, 0, edge, edge, bitmap, 0, 0, bitmap->biWidth, bitmap->biHeight, SRCCOPY);
    // Bitmap drawing may be batched: the pixels must be there before they
    // are read.
    GdiFlush();
    memory.Restore();
}

std::int32_t PrepareThroughPalette(HWND window, PictureSlot& slot, HPALETTE scenePalette,
                                   SystemStretchScratch& scratch, std::int32_t maxTextureSize) {
    const std::int32_t edge = TextureEdgeFor(slot.bitmap->biWidth, slot.bitmap->biHeight, maxTextureSize);
    slot.texturePixels.reset();
    slot.textureEdge = 0;
    {
        ScopedMemoryDC memory(window);
        if (scratch.edge != edge) ReleaseSystemStretchScratch(scratch);
        // The 24-bit square stays for the next picture of the edge.
        if (scratch.stretched || MakeSquare(memory.Get(), edge, scratch.stretched, scratch.stretchedPixels)) {
            scratch.edge = edge;
            slot.texturePixels = TakeTexturePixels(scratch.image, edge);
        }
        // A large photo in a full address space: the face goes untextured.
        if (slot.texturePixels) {
            StretchThroughPalette(memory, slot.bitmap, scenePalette, edge, scratch.stretched);
            ExpandRows(static_cast<const unsigned char*>(scratch.stretchedPixels), slot.texturePixels.get(), edge);
            slot.textureEdge = edge;
        }
    }
    FreeBitmap(slot.bitmap);
    slot.bitmap = nullptr;
    return 1;
}

}  // namespace

std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette, SystemStretchScratch& scratch,
                            std::int32_t maxTextureSize) {
    if (!slot.bitmap) return 0;
    if (!scenePalette) return PrepareSlotImage(slot, maxTextureSize, &scratch.image);
    return PrepareThroughPalette(window, slot, scenePalette, scratch, maxTextureSize);
}

// One picture on its own: the slot keeps the image, the square goes.
std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette) {
    if (!slot.bitmap) return 0;
    SystemStretchScratch scratch;
    const std::int32_t result = PrepareTexture(window, slot, scenePalette, scratch, MaxTextureSize());
    ReleaseSystemStretchScratch(scratch);
    return result;
}

void PrepareSlotTextures(HWND window, PictureSlot (&slots)[kSlotCount], int slotCount, HPALETTE scenePalette,
                         const TextureMaking& making) {
    const std::int32_t maxTextureSize = making.maxTextureSize;
    if (!scenePalette) {
        PrepareSlotTextures(slots, slotCount, making);
        return;
    }
    if (slotCount > kSlotCount) slotCount = kSlotCount;
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Slot by slot, so that one square and one image serve every picture
    // of an edge: each image is in its texture object before the next is
    // drawn.
    SystemStretchScratch scratch;
    for (int k = 0; k < slotCount; ++k) {
        PictureSlot& slot = slots[k];
        if (slot.bitmap) {
            PrepareTexture(window, slot, scenePalette, scratch, maxTextureSize);
            LogTiming("texture image", k);
        }
        if (!slot.texturePixels) continue;
        UploadSlotTexture(slot, &scratch.image);
        LogTiming("texture object", k);
    }
    ReleaseSystemStretchScratch(scratch);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ReleaseSystemStretchScratch(SystemStretchScratch& scratch) {
    if (scratch.stretched) DeleteObject(scratch.stretched);
    scratch = SystemStretchScratch{};
}
