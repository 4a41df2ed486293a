// The pictures of a view loaded on portable threads, natively, with a real
// GL context (GLX on the test run's X server): every planned slot gets its
// picture's texture with 0 to 3 workers, stretched on the workers or left
// to the GL thread; a picture that does not decode leaves its slot as it
// was; and the textures are the same texels however they were made.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "saver/scene/PictureLoads.h"
#include "saver/scene/SceneCore.h"
#include "saver/scene/ShapeBuilder.h"
#include "tests/support/TempPath.h"
#include "tests/support/TestJpeg.h"
#include "tools/showmaker/ShowWriter.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

// A GL context current on a small unmapped window of the X server in
// $DISPLAY. One for the whole run, never closed: closing the display
// unloads the GL driver, whose own allocations the leak checker would then
// report from an unknown module.
class GlContext {
public:
    GlContext() {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DOUBLEBUFFER, None};
        XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
        if (!visual) return;
        XSetWindowAttributes set{};
        set.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
        colormap = set.colormap;
        window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, 16, 16, 0, visual->depth, InputOutput,
                               visual->visual, CWColormap, &set);
        context = glXCreateContext(display, visual, nullptr, True);
        XFree(visual);
        current = context && glXMakeCurrent(display, window, context);
    }
    ~GlContext() {
        if (!display) return;
        glXMakeCurrent(display, None, nullptr);
        if (context) glXDestroyContext(display, context);
        if (window) XDestroyWindow(display, window);
        if (colormap) XFreeColormap(display, colormap);
        XCloseDisplay(display);
    }
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    bool Current() const { return current; }

private:
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
    bool current = false;
};

struct Colour {
    std::uint8_t red, green, blue;
};

// The cube's six pictures, each its own colour and size; the fourth is not
// a JPEG at all.
constexpr std::array<Colour, kSlotCount> kColours = {
    {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {0, 0, 0}, {200, 200, 30}, {30, 200, 200}}};
constexpr int kBroken = 3;

std::string WriteCube() {
    ShowContent content;
    content.name = "Loads";
    content.settings.faceCount = 6;
    content.settings.pictureCount = 6;
    testjpeg::JpegOptions options;
    for (int i = 0; i < kSlotCount; ++i) {
        const Colour c = kColours[static_cast<std::size_t>(i)];
        if (i == kBroken)
            content.pictures.push_back(std::vector<std::uint8_t>(64, 0x5A));
        else
            content.pictures.push_back(testjpeg::SolidJpeg(static_cast<std::uint32_t>(40 + 24 * i),
                                                           static_cast<std::uint32_t>(30 + 8 * i), c.red, c.green,
                                                           c.blue, options));
    }
    const std::string path = test_support::TempPath("picture-loads-cube.dat").string();
    std::string error;
    EXPECT_TRUE(WriteShowFile(path, content, error)) << error;
    return path;
}

// The texels the GL holds for a texture object.
std::vector<std::uint32_t> TexelsOf(unsigned int object, std::int32_t edge) {
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge));
    glBindTexture(GL_TEXTURE_2D, object);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

struct LoadCase {
    int workers;
    bool stretchOnWorkers;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.workers << " workers, stretched " << (c.stretchOnWorkers ? "on the workers" : "on the GL thread");
}

class Loads : public testing::TestWithParam<LoadCase> {
protected:
    static void SetUpTestSuite() { showPath = new std::string(WriteCube()); }
    static void TearDownTestSuite() {
        std::remove(showPath->c_str());
        delete showPath;
    }
    static std::string* showPath;
    // Each slot's texels from the first case that ran, for the others.
    static std::array<std::vector<std::uint32_t>, kSlotCount> firstTexels;
};

std::string* Loads::showPath = nullptr;
std::array<std::vector<std::uint32_t>, kSlotCount> Loads::firstTexels{};

TEST_P(Loads, EverySlotGetsItsPictureAndTheBrokenOneStaysAsItWas) {
    const LoadCase& c = GetParam();
    static const GlContext* const gl = new GlContext;
    ASSERT_TRUE(gl->Current()) << "needs an X server with GLX in $DISPLAY (scripts/test.sh starts one)";
    const std::string workers = std::to_string(c.workers);
    setenv("FACETRY_LOAD_WORKERS", workers.c_str(), 1);

    SceneCore core;
    StartScene(core, 5);
    ShowFile file(showPath->c_str());
    const ShowHead head = ReadSceneShow(core, file);
    const CreationLoads plan = PlanFirstView(core, file, head.pictureTableOffset);

    // What the broken picture's slot held before: a texture of its own.
    PictureSlot slots[kSlotCount];
    PictureSlot& broken = slots[kBroken];
    broken.bitmap = nullptr;
    broken.textureEdge = 4;
    broken.texturePixels = AllocateTexturePixels(4);
    for (int i = 0; i < 16; ++i) broken.texturePixels[i] = 0xFF123456u;
    UploadSlotTexture(broken);
    broken.pictureOffset = 77;
    const unsigned int brokenObject = broken.textureObject;
    ASSERT_NE(brokenObject, 0u);

    {
        PictureLoads loads;
        loads.Start(showPath->c_str(), plan);
        loads.SurfaceReady(MaxTextureSize(), c.stretchOnWorkers);
        loads.Finish(slots);
    }
    PrepareSlotTextures(slots, kSlotCount, MaxTextureSize());
    unsetenv("FACETRY_LOAD_WORKERS");

    EXPECT_EQ(broken.textureObject, brokenObject) << "the picture that does not decode leaves its slot";
    EXPECT_EQ(broken.pictureOffset, 77);
    EXPECT_EQ(broken.textureEdge, 4);
    EXPECT_EQ(TexelsOf(broken.textureObject, 4), std::vector<std::uint32_t>(16, 0xFF123456u));
    for (int k = 0; k < kSlotCount; ++k) {
        if (k == kBroken) continue;
        const PictureSlot& slot = slots[k];
        EXPECT_EQ(slot.bitmap, nullptr) << k;
        EXPECT_EQ(slot.texturePixels, nullptr) << k << ": the object holds the only copy";
        EXPECT_EQ(slot.pictureOffset, plan[static_cast<std::size_t>(k)].pictureOffset) << k;
        ASSERT_NE(slot.textureObject, 0u) << k;
        ASSERT_GT(slot.textureEdge, 0) << k;
        const std::vector<std::uint32_t> texels = TexelsOf(slot.textureObject, slot.textureEdge);
        const std::uint32_t centre = texels[texels.size() / 2 + static_cast<std::size_t>(slot.textureEdge) / 2];
        const Colour want = kColours[static_cast<std::size_t>(k)];
        const int red = static_cast<int>(centre >> 16 & 0xFF), green = static_cast<int>(centre >> 8 & 0xFF),
                  blue = static_cast<int>(centre & 0xFF);
        EXPECT_NEAR(red, want.red, 3) << k;
        EXPECT_NEAR(green, want.green, 3) << k;
        EXPECT_NEAR(blue, want.blue, 3) << k;
        EXPECT_EQ(centre >> 24, 0xFFu) << k;
        // The same texels, texel for texel, whichever thread made them.
        std::vector<std::uint32_t>& first = firstTexels[static_cast<std::size_t>(k)];
        if (first.empty())
            first = texels;
        else
            EXPECT_EQ(texels, first) << k;
    }
    DeleteSlotTextures(slots);
}

INSTANTIATE_TEST_SUITE_P(Workers, Loads,
                         testing::Values(LoadCase{0, false}, LoadCase{0, true}, LoadCase{1, true}, LoadCase{2, true},
                                         LoadCase{3, true}, LoadCase{3, false}));

}  // namespace
