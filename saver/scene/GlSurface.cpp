/*
 * Prepares a window's device context for OpenGL: one function chooses and sets the pixel format,
 * the other reads back the format in force and builds a 256-colour palette if it calls for one.
 * The format must be set first, because the palette follows its colour bit layout.
 */
#include "saver/scene/GlSurface.h"

#include <cstdlib>

#include "saver/scene/ScenePalette.h"

void SetScenePixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    // Planes times bits per pixel is the device's full depth: 1 plane of 32 bits asks for 32.
    request.cColorBits = static_cast<BYTE>(GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL));
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &request);
    SetPixelFormat(dc, format, &request);
}

namespace {

HPALETTE CreateScenePalette(const ColorLayout& layout) {
    constexpr int kEntries = 256;
    // LOGPALETTE declares one entry; the block holds all 256.
    auto* block = static_cast<LOGPALETTE*>(
        std::calloc(1, sizeof(LOGPALETTE) + (kEntries - 1) * sizeof(PALETTEENTRY)));
    if (!block) return nullptr;
    block->palVersion = 0x300;
    block->palNumEntries = kEntries;
    const auto table = ScenePaletteTable(layout);
    for (int i = 0; i < kEntries; ++i) {
        const PaletteColor& color = table[static_cast<std::size_t>(i)];
        block->palPalEntry[i] = PALETTEENTRY{color.red, color.green, color.blue, 0};
    }
    // CreatePalette copies the entries, so the block can be freed at once; the caller owns the
    // returned palette.
    HPALETTE palette = CreatePalette(block);
    std::free(block);
    return palette;
}

// Tests set FACETRY_SCENE_PALETTE to run a show on a true-colour display
// the way an 8-bit one runs it: with the common 3-3-2 scene palette.
bool PaletteRequested() {
    char text[4] = {};
    const DWORD length = GetEnvironmentVariableA("FACETRY_SCENE_PALETTE", text, sizeof text);
    // The length excludes the terminator, so "1" gives 1, an unset variable 0 and "10" 2.
    return length == 1 && text[0] == '1';
}

}  // namespace

HPALETTE MakeScenePalette(HDC dc) {
    PIXELFORMATDESCRIPTOR format{};
    if (!DescribePixelFormat(dc, GetPixelFormat(dc), sizeof format, &format)) return nullptr;
    // The substitute layout is 8 bits: red in bits 0 to 2, green in 3 to 5, blue in 6 and 7.
    if (!(format.dwFlags & PFD_NEED_PALETTE) || format.cColorBits != 8)
        return PaletteRequested() ? CreateScenePalette(ColorLayout{8, 3, 0, 3, 3, 2, 6}) : nullptr;
    return CreateScenePalette(ColorLayout{format.cColorBits, format.cRedBits, format.cRedShift, format.cGreenBits,
                                          format.cGreenShift, format.cBlueBits, format.cBlueShift});
}
