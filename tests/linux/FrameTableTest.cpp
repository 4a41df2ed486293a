// The frame table against the Linux host's scene, natively: each case's
// show played in the host's own GLX window on the test run's X server,
// stepped as the host's timers step it ('1' the motion tick, '2' a landed
// page's rest ending), and each frame read back from the back buffer
// before the swap. The pictures are drawn as they come, unless
// FACETRY_FRAMES_SMOOTH is 1. With FACETRY_FRAMES_DIR, every frame is kept
// there as CASE-STAGE.png, the names the Windows frame table gives its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "linux/GlxWindow.h"
#include "linux/Scene.h"
#include "tests/support/FrameCases.h"
#include "tools/showmaker/ShowWriter.h"

// Last: Xlib's macros must not reach the names above.
#include <GL/gl.h>

namespace frame_cases {
namespace {

bool SmoothFrames() {
    const char* wanted = std::getenv("FACETRY_FRAMES_SMOOTH");
    return wanted && std::string(wanted) == "1";
}

// One connection for the whole run: closing it unloads the GL driver,
// whose allocations the leak checker would report.
Display* Connection() {
    static ScopedDisplay* display = new ScopedDisplay(nullptr);
    return display->Get();
}

Frame ReadBackBuffer() {
    Frame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    frame.rgb.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(kWidth) * 3;
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(bottomUp.data() + static_cast<std::size_t>(kHeight - 1 - y) * row, row,
                    frame.rgb.data() + static_cast<std::size_t>(y) * row);
    return frame;
}

void KeepFrame(const Frame& frame, const std::string& name) {
    const char* folder = std::getenv("FACETRY_FRAMES_DIR");
    if (!folder || !*folder) return;
    EXPECT_TRUE(frame.SavePng(std::string(folder) + "/" + name + ".png")) << name;
}

class NativeFrames : public testing::TestWithParam<FrameCase> {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("facetry-frames-" + std::to_string(::getpid()) + "-" + GetParam().name);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_P(NativeFrames, EveryFaceShowsItsPicture) {
    const FrameCase& c = GetParam();
    ASSERT_NE(Connection(), nullptr) << "needs an X server with GLX in $DISPLAY (scripts/test.sh starts one)";
    const std::string show = (folder / "Frames.dat").string();
    std::string error;
    ASSERT_TRUE(WriteShowFile(show, ShowOf(c), error)) << error;

    GlxWindow window(Connection());
    ASSERT_TRUE(window.Open({DrawTarget::OwnWindow, 0}, Geometry{kWidth, kHeight, 0, 0, true}, error)) << error;
    window.Layout(0);
    Scene scene;
    ASSERT_TRUE(scene.ReadShow(show, 1, error)) << error;
    scene.StartPictures(SmoothFrames(), window.Width(), window.SceneHeight());
    scene.CreateSurface();
    scene.Resize(window.Width(), window.SceneHeight());

    std::string after;
    int index = 0;
    for (const Stage& stage : c.stages) {
        for (const char* t = stage.timers; *t; ++t) {
            // The rest's end refills a gallery; a shape has no rest, and any
            // tick of it is a motion tick.
            if (*t == '2' && scene.IsGallery())
                scene.Refill();
            else
                scene.Tick();
        }
        after += stage.timers;
        scene.Draw();
        const Frame frame = ReadBackBuffer();
        window.SwapBuffers();
        KeepFrame(frame, std::string(c.name) + "-" + std::to_string(index++));
        for (const std::string& failure : StageFailures(frame, stage, "after timers \"" + after + "\""))
            ADD_FAILURE() << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(Shows, NativeFrames, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frame_cases
