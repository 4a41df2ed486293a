// Texture images made from packed bitmaps with a real GL context current:
// edge, orientation, the fourth byte, and the life of the images.

#include <windows.h>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "saver/scene/FrameDrawing.h"
#include "saver/scene/PrepareTexture.h"
#include "saver/scene/GlSurface.h"
#include "saver/scene/ShapeBuilder.h"
#include "saver/scene/TextureEdge.h"

namespace {

// A window with a current GL context for the test's life.
class GlWindow {
public:
    // A visible one may be read back with glReadPixels; its drawable has
    // the size it had when the context was made.
    explicit GlWindow(int size = 64, bool visible = false) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FacetryTextureGl";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, size, size,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        dc = GetDC(window);
        SetScenePixelFormat(dc);
        context = wglCreateContext(dc);
        wglMakeCurrent(dc, context);
    }
    ~GlWindow() {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
};

void Put(std::vector<std::uint8_t>& b, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 24-bit bitmap file, top half red, bottom half blue (rows bottom-up, BGR).
std::string WriteHalves(int width, int height) {
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> b = {'B', 'M'};
    Put(b, static_cast<std::uint32_t>(54 + stride * height), 4);
    Put(b, 0, 4);
    Put(b, 54, 4);
    Put(b, 40, 4);
    Put(b, static_cast<std::uint32_t>(width), 4);
    Put(b, static_cast<std::uint32_t>(height), 4);
    Put(b, 1, 2);
    Put(b, 24, 2);
    for (int i = 0; i < 6; ++i) Put(b, 0, 4);
    for (int y = 0; y < height; ++y) {  // bottom row first
        const bool top = y >= height / 2;
        for (int x = 0; x < width; ++x) {
            b.push_back(top ? 0 : 255);
            b.push_back(0);
            b.push_back(top ? 255 : 0);
        }
        for (int pad = stride - width * 3; pad > 0; --pad) b.push_back(0);
    }
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "facetry-halves-" + std::to_string(width) + "x" +
                             std::to_string(height) + ".bmp";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                 static_cast<std::streamsize>(b.size()));
    return path;
}

PictureSlot LoadedSlot(int width, int height) {
    const std::string path = WriteHalves(width, height);
    PictureSlot slot;
    slot.bitmap = LoadBitmapFile(path.c_str());
    DeleteFileA(path.c_str());
    return slot;
}

const std::uint8_t* Texel(const PictureSlot& slot, int x, int y) {
    return reinterpret_cast<const std::uint8_t*>(slot.texturePixels.get()) +
           (static_cast<std::size_t>(y) * slot.textureEdge + x) * 4;
}

struct EdgeCase {
    int width, height, edge;
};

class TextureEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(TextureEdges, TheSquareHasThePowerOfTwoEdgeAndTheWholePictureUpright) {
    GlWindow gl;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GE(maxSize, 1024);
    const EdgeCase& c = GetParam();
    PictureSlot slot = LoadedSlot(c.width, c.height);
    ASSERT_NE(slot.bitmap, nullptr);
    EXPECT_EQ(PrepareTexture(gl.window, slot, nullptr), 1);
    EXPECT_EQ(slot.bitmap, nullptr) << "the packed bitmap is freed";
    ASSERT_EQ(slot.textureEdge, c.edge);
    ASSERT_NE(slot.texturePixels, nullptr);
    // Row 0 is the picture's bottom (blue), the last row its top (red).
    const std::uint8_t* bottom = Texel(slot, c.edge / 2, 0);
    const std::uint8_t* top = Texel(slot, c.edge / 2, c.edge - 1);
    EXPECT_EQ(bottom[0], 255);
    EXPECT_EQ(bottom[2], 0);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[2], 255);
}

INSTANTIATE_TEST_SUITE_P(Pictures, TextureEdges,
                         testing::Values(EdgeCase{640, 480, 512}, EdgeCase{1024, 768, 512},
                                         EdgeCase{2000, 1500, 1024}, EdgeCase{800, 100, 256}, EdgeCase{8, 8, 8}));

// What the GL holds for a slot: its texture object's image, read back.
std::vector<std::uint8_t> TextureOf(const PictureSlot& slot) {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(slot.textureEdge) * slot.textureEdge * 4);
    glBindTexture(GL_TEXTURE_2D, slot.textureObject);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

// A packed 24-bit bitmap of noise: every source pixel tells apart, so any
// other choice of rows and columns in the stretch shows.
BitmapInfoHeader* NoiseBitmap(int width, int height, unsigned seed) {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    auto* block = static_cast<unsigned char*>(GlobalAlloc(GPTR, 40 + stride * static_cast<std::size_t>(height)));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < stride * static_cast<std::size_t>(height); ++i) {
        seed = seed * 1103515245u + 12345u;
        block[40 + i] = static_cast<unsigned char>(seed >> 16);
    }
    return reinterpret_cast<BitmapInfoHeader*>(block);
}

struct StretchCase {
    int width, height;
};

class SystemStretch : public testing::TestWithParam<StretchCase> {};

// The texture image holds exactly what the system's COLORONCOLOR stretch
// of the whole picture onto a 32-bit square draws, fourth byte aside.
TEST_P(SystemStretch, TheTextureImageIsTheSystemsStretchOfThePicture) {
    GlWindow gl;
    const StretchCase& c = GetParam();
    PictureSlot slot;
    slot.bitmap = NoiseBitmap(c.width, c.height, 7u + static_cast<unsigned>(c.width));
    BitmapInfoHeader* reference = NoiseBitmap(c.width, c.height, 7u + static_cast<unsigned>(c.width));
    ASSERT_EQ(PrepareTexture(gl.window, slot, nullptr), 1);
    const int edge = slot.textureEdge;
    ASSERT_GT(edge, 0);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = edge;
    header.biHeight = edge;
    header.biPlanes = 1;
    header.biBitCount = 32;
    void* pixels = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(memory, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &pixels,
                                       nullptr, 0);
    ASSERT_NE(section, nullptr);
    HGDIOBJ previous = SelectObject(memory, section);
    SetStretchBltMode(memory, COLORONCOLOR);
    StretchDIBits(memory, 0, 0, edge, edge, 0, 0, c.width, c.height, BitmapBits(reference),
                  reinterpret_cast<const BITMAPINFO*>(reference), DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
    const auto* expected = static_cast<const std::uint32_t*>(pixels);
    const std::uint32_t* texels = slot.texturePixels.get();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(edge) * edge; ++i)
        differing += (expected[i] & 0xFFFFFFu) != (texels[i] & 0xFFFFFFu) ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "texels of " << edge << " x " << edge;
    SelectObject(memory, previous);
    DeleteObject(section);
    DeleteDC(memory);
    FreeBitmap(reference);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SystemStretch,
                         testing::Values(StretchCase{2560, 1600}, StretchCase{641, 479}, StretchCase{800, 100},
                                         StretchCase{3, 5}, StretchCase{1, 1}));

TEST(PrepareSlotTextures, EachPictureLivesInItsOwnTextureObjectWithEveryFourthByte255) {
    GlWindow gl;
    PictureSlot slots[kSlotCount];
    slots[0] = LoadedSlot(40, 24);
    slots[2] = LoadedSlot(16, 16);
    ASSERT_NE(slots[0].bitmap, nullptr);
    PrepareSlotTextures(gl.window, slots, 3, nullptr, TextureMaking{MaxTextureSize()});
    EXPECT_NE(slots[0].textureObject, slots[2].textureObject);
    for (int k : {0, 2}) {
        const PictureSlot& slot = slots[k];
        ASSERT_GT(slot.textureEdge, 0);
        ASSERT_NE(slot.textureObject, 0u) << k;
        EXPECT_TRUE(glIsTexture(slot.textureObject)) << k;
        EXPECT_EQ(slot.texturePixels, nullptr) << "the object holds the only copy of the pixels";
        const std::vector<std::uint8_t> texels = TextureOf(slot);
        const int edge = slot.textureEdge;
        for (std::size_t i = 0; i < texels.size(); i += 4) ASSERT_EQ(texels[i + 3], 255) << k;
        // Bottom row blue, top row red: the picture upright, as the section held it.
        const std::uint8_t* bottom = &texels[static_cast<std::size_t>(edge / 2) * 4];
        const std::uint8_t* top = &texels[(static_cast<std::size_t>(edge - 1) * edge + edge / 2) * 4];
        EXPECT_EQ(bottom[0], 255);
        EXPECT_EQ(bottom[2], 0);
        EXPECT_EQ(top[0], 0);
        EXPECT_EQ(top[2], 255);
        // Without these the object would wait for mipmaps and draw untextured.
        glBindTexture(GL_TEXTURE_2D, slot.textureObject);
        GLint minFilter = 0, wrapS = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        EXPECT_EQ(minFilter, GL_NEAREST);
        EXPECT_EQ(wrapS, GL_CLAMP);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    EXPECT_EQ(slots[1].textureEdge, 0) << "an empty slot stays empty";
    EXPECT_EQ(slots[1].textureObject, 0u);
    EXPECT_EQ(slots[1].texturePixels, nullptr);

    const GLuint first = slots[0].textureObject;
    DeleteSlotTextures(slots);
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_EQ(slots[0].textureObject, 0u);
}

// The edge every slot's image is prepared at most: what the GL says it
// takes, at most 4096 (the square of the largest decoded picture), and a
// square of it in the slots' format passes the GL's proxy check.
TEST(MaxTextureSize, IsTheLargestSquareTheGlTakesAndAtMost4096) {
    GlWindow gl;
    GLint reported = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &reported);
    ASSERT_GE(reported, 1024);
    const std::int32_t edge = MaxTextureSize();
    EXPECT_EQ(edge, reported >= 4096 ? 4096 : FloorPowerOfTwo(reported));
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, edge, edge, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, edge);
}

// A visible window of its own, so that its frames can be read back.
class VisibleGlWindow : public GlWindow {
public:
    static constexpr int kSize = 128;
    VisibleGlWindow() : GlWindow(kSize, true) {}
};

// The colour the frame shows at (x, y), y counted from the bottom.
std::array<int, 3> ReadPixel(int x, int y) {
    std::uint8_t rgb[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// An image of an edge the GL does not take (twice its largest) is refused
// at its upload: its slot counts as empty, as one without a picture does,
// so a panel's back shows the picture of its front, not the lit grey of a
// texture object without an image.
TEST(PrepareSlotTextures, AnImageTheGlRefusesLeavesItsSlotEmptySoThePanelsBackShowsTheFront) {
    VisibleGlWindow gl;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    PictureSlot slots[kSlotCount];
    slots[0] = LoadedSlot(40, 24);  // top half red, bottom half blue
    ASSERT_NE(slots[0].bitmap, nullptr);
    slots[1].texturePixels = AllocateTexturePixels(8);
    ASSERT_NE(slots[1].texturePixels, nullptr);
    for (int i = 0; i < 64; ++i) slots[1].texturePixels[i] = 0xFF00FF00u;  // green
    slots[1].textureEdge = maxSize * 2;

    PrepareSlotTextures(gl.window, slots, 2, nullptr, TextureMaking{MaxTextureSize()});
    EXPECT_EQ(slots[1].textureEdge, 0) << "the refused image leaves no promise of texels";
    EXPECT_EQ(slots[1].textureObject, 0u) << "no object without an image, for a refill to keep";
    EXPECT_EQ(slots[1].texturePixels, nullptr) << "the refused image is let go";
    ASSERT_NE(slots[0].textureObject, 0u);

    BuildShapeLists(ShowMode::Panel, slots, 2);
    ApplyFixedTextureState();
    SetViewState(VisibleGlWindow::kSize, VisibleGlWindow::kSize);
    FrameInputs frame;
    frame.mode = ShowMode::Panel;
    frame.yAngle = 180;  // the back towards the viewer
    DrawScene(frame);
    glFinish();
    // The panel spans about 20 pixels each way from the centre.
    const int c = VisibleGlWindow::kSize / 2;
    const std::array<int, 3> lower = ReadPixel(c, c - 8), upper = ReadPixel(c, c + 8);
    EXPECT_TRUE(lower[0] < 40 && lower[1] < 40 && lower[2] > 215)
        << "the back's lower half is " << lower[0] << "," << lower[1] << "," << lower[2] << ", not the front's blue";
    EXPECT_TRUE(upper[0] > 215 && upper[1] < 40 && upper[2] < 40)
        << "the back's upper half is " << upper[0] << "," << upper[1] << "," << upper[2] << ", not the front's red";
    DeleteSlotTextures(slots);
}

TEST(PrepareTexture, ANewPictureReplacesTheOldImageAndAnEmptySlotKeepsIt) {
    GlWindow gl;
    PictureSlot slot = LoadedSlot(32, 32);
    ASSERT_EQ(PrepareTexture(gl.window, slot, nullptr), 1);
    const std::uint32_t* first = slot.texturePixels.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PrepareTexture(gl.window, slot, nullptr), 0) << "no bitmap: nothing to do";
    EXPECT_EQ(slot.texturePixels.get(), first);
    EXPECT_EQ(slot.textureEdge, 32);

    PictureSlot again = LoadedSlot(64, 64);
    slot.bitmap = again.bitmap;
    ASSERT_EQ(PrepareTexture(gl.window, slot, nullptr), 1);
    EXPECT_EQ(slot.textureEdge, 64);
    ASSERT_NE(slot.texturePixels, nullptr);
    EXPECT_EQ(Texel(slot, 32, 0)[0], 255) << "the new picture's bottom, blue";
    EXPECT_EQ(Texel(slot, 32, 63)[2], 255) << "the new picture's top, red";
}

TEST(PrepareTexture, WithoutAGlContextThereIsNoTextureAndNoFailure) {
    // No current context: no maximum size to honour, so no image is made,
    // and the slot counts as empty rather than promising pixels.
    PictureSlot slot = LoadedSlot(64, 64);
    wglMakeCurrent(nullptr, nullptr);
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(PrepareTexture(window, slot, nullptr), 1);
    EXPECT_EQ(slot.bitmap, nullptr);
    EXPECT_EQ(slot.textureEdge, 0);
    EXPECT_EQ(slot.texturePixels, nullptr);
    DestroyWindow(window);
}

}  // namespace
