// Smooth pictures in real frames, natively (GLX with Mesa's llvmpipe on the
// test run's X server, the rasterizer the saver gets under Wine): a panel
// drawn as the scene draws it, once with its picture as it comes and once
// smooth. Far away, one-pixel stripes average to grey instead of stripes
// or moire; near, a picture of a few pixels shows blended texels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "saver/picture/BitmapMemory.h"
#include "saver/scene/FrameDrawing.h"
#include "saver/scene/FrameMath.h"
#include "saver/scene/GlState.h"
#include "saver/scene/ShapeBuilder.h"
#include "saver/scene/SmoothTexture.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

constexpr int kWidth = 320, kHeight = 240;

// A mapped window of the frame's size with a current context, for the
// whole run (closing the display unloads the driver, whose allocations the
// leak checker would report).
class FrameWindow {
public:
    FrameWindow() {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16,
                            GLX_DOUBLEBUFFER, None};
        XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
        if (!visual) return;
        XSetWindowAttributes set{};
        set.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
        set.override_redirect = True;
        window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, kWidth, kHeight, 0, visual->depth,
                               InputOutput, visual->visual, CWColormap | CWOverrideRedirect, &set);
        XMapWindow(display, window);
        XSync(display, False);
        context = glXCreateContext(display, visual, nullptr, True);
        XFree(visual);
        current = context && glXMakeCurrent(display, window, context);
    }
    bool Current() const { return current; }

private:
    Display* display = nullptr;
    Window window = 0;
    GLXContext context = nullptr;
    bool current = false;
};

FrameWindow* Gl() {
    static FrameWindow* window = new FrameWindow;
    return window;
}

// A 24-bit packed bitmap whose pixel (x, y) (bottom row first) is grey(x, y).
template <typename Grey>
BitmapInfoHeader* GreyPicture(int width, int height, Grey grey) {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    auto* block = static_cast<std::uint8_t*>(AllocateBitmapBlock(40 + stride * static_cast<std::size_t>(height)));
    auto* header = reinterpret_cast<BitmapInfoHeader*>(block);
    *header = BitmapInfoHeader{40, width, height, 1, 24, 0, static_cast<std::uint32_t>(stride * height), 0, 0, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) block[40 + stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 3 + c] = grey(x, y);
    return header;
}

// The greys of the panel's face, drawn straight on at the distance, with
// its picture made as `making` says.
std::vector<int> PanelGreys(BitmapInfoHeader* picture, int distanceIndex, bool smooth) {
    PictureSlot slots[kSlotCount];
    slots[0].bitmap = picture;
    TextureMaking making{MaxTextureSize(), smooth,
                         ScreenTextureEdge(ShowMode::Panel, distanceIndex, false, 0, kWidth, kHeight)};
    PrepareSlotTextures(slots, 1, making);
    BuildShapeLists(ShowMode::Panel, slots, 2);
    ApplyTextureState(smooth);
    SetViewState(kWidth, kHeight);
    FrameInputs frame;
    frame.mode = ShowMode::Panel;
    frame.distanceIndex = distanceIndex;
    DrawScene(frame);
    glFinish();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    DeleteSlotTextures(slots);
    for (PictureSlot& slot : slots) EmptySlot(slot);
    // The face is 4 units a side, 2 off its centre each way: the inner half
    // of it, clear of its edges.
    const double half = 1.0 / -ShapeDistance(distanceIndex) * (kHeight / 2.0) / std::tan(27.5 * 3.14159265358979 / 180);
    std::vector<int> greys;
    for (int y = static_cast<int>(kHeight / 2 - half); y < kHeight / 2 + half; ++y)
        for (int x = static_cast<int>(kWidth / 2 - half); x < kWidth / 2 + half; ++x)
            greys.push_back(rgb[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3]);
    return greys;
}

struct Spread {
    double mean = 0, deviation = 0;
    int between = 0;  // greys clear of both ends, as no texel of a black and white picture is
};

Spread SpreadOf(const std::vector<int>& greys) {
    Spread spread;
    for (int g : greys) spread.mean += g;
    spread.mean /= static_cast<double>(greys.size());
    for (int g : greys) {
        spread.deviation += (g - spread.mean) * (g - spread.mean);
        spread.between += g > 40 && g < 215 ? 1 : 0;
    }
    spread.deviation = std::sqrt(spread.deviation / static_cast<double>(greys.size()));
    return spread;
}

TEST(SmoothFrames, FarStripesAverageToGreyWhereTheyComeAsStripesOrMoire) {
    ASSERT_TRUE(Gl()->Current()) << "needs an X server with GLX in $DISPLAY (scripts/test.sh starts one)";
    const auto stripes = [](int x, int) { return static_cast<std::uint8_t>(x % 2 ? 255 : 0); };
    const Spread asItComes = SpreadOf(PanelGreys(GreyPicture(512, 512, stripes), 3, false));
    const Spread smooth = SpreadOf(PanelGreys(GreyPicture(512, 512, stripes), 3, true));
    EXPECT_GT(asItComes.deviation, 60) << "as it comes, the far face shows stripes (the test's contrast)";
    EXPECT_NEAR(smooth.mean, 128, 12);
    EXPECT_LT(smooth.deviation, 8) << "smooth, the far face is an even grey";
}

TEST(SmoothFrames, ANearSmallPictureShowsBlendedTexels) {
    ASSERT_TRUE(Gl()->Current()) << "needs an X server with GLX in $DISPLAY (scripts/test.sh starts one)";
    const auto checks = [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 2 ? 255 : 0); };
    const Spread asItComes = SpreadOf(PanelGreys(GreyPicture(8, 8, checks), 0, false));
    const Spread smooth = SpreadOf(PanelGreys(GreyPicture(8, 8, checks), 0, true));
    EXPECT_EQ(asItComes.between, 0) << "as it comes, every pixel is one texel's black or white";
    EXPECT_GT(smooth.between, 500) << "smooth, neighbouring texels blend";
}

}  // namespace
