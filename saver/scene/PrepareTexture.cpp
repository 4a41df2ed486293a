#include "saver/scene/PrepareTexture.h"

#include <GL/gl.h>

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

std::int32_t PrepareTexture(HWND window, PictureSlot& slot, HPALETTE scenePalette) {
    if (!slot.bitmap) return 0;
    const std::int32_t width = slot.bitmap->biWidth;
    const std::int32_t height = slot.bitmap->biHeight;
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    const std::int32_t edge = TextureEdgeFor(width, height, maxTextureSize);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = edge;
    header.biHeight = edge;  // positive: bottom-up, the picture's bottom in texture row 0
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;

    {
        ScopedMemoryDC memory(window);
        if (slot.textureSection) {
            DeleteObject(slot.textureSection);
            slot.textureSection = nullptr;
            slot.texturePixels = nullptr;
        }
        void* pixels = nullptr;
        HBITMAP section = edge > 0 && memory.Get()
                              ? CreateDIBSection(memory.Get(), reinterpret_cast<const BITMAPINFO*>(&header),
                                                 DIB_RGB_COLORS, &pixels, nullptr, 0)
                              : nullptr;
        if (section && pixels) {
            slot.textureSection = section;
            slot.texturePixels = pixels;
            slot.textureEdge = edge;
            memory.Select(section);
            if (scenePalette) {
                SelectPalette(memory.Get(), scenePalette, TRUE);
                RealizePalette(memory.Get());
            }
            SetStretchBltMode(memory.Get(), COLORONCOLOR);
            PaintBitmap(memory.Get(), 0, 0, edge, edge, slot.bitmap, 0, 0, width, height, SRCCOPY);
            // Bitmap drawing may be batched: the pixels must be there before
            // anyone reads them through texturePixels.
            GdiFlush();
        } else {
            // A large photo in a full address space: the face goes untextured.
            if (section) DeleteObject(section);
            slot.textureEdge = 0;
        }
    }
    FreeBitmap(slot.bitmap);
    slot.bitmap = nullptr;
    return 1;
}
