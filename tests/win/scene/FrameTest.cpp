// The frame table against the scene window: created in this process on
// each case's show, stepped by timer messages sent to it, and its GL frame
// read back after each stage. The show's pictures are drawn as they come
// ("Smooth" stored as 0), unless FACETRY_FRAMES_SMOOTH is 1: then smooth.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/scene/SceneCapture.h"
#include "tests/support/FrameCases.h"
#include "tests/win/scene/SceneHost.h"

namespace frame_cases {
namespace {

using scene_win::Host;
using scene_win::ShowInPlace;

static_assert(Host::kWidth == kWidth && Host::kHeight == kHeight);

// Frames are kept for comparison when FACETRY_FRAMES_DIR names a Unix folder.
void KeepFrame(const Frame& frame, const std::string& name) {
    char folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("FACETRY_FRAMES_DIR", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    frame.SavePng(std::string(folder) + "/" + name + ".png");
}

// FACETRY_FRAMES_SMOOTH=1: the cases' shows drawn smooth.
bool SmoothFrames() {
    char wanted[8] = {};
    return GetEnvironmentVariableA("FACETRY_FRAMES_SMOOTH", wanted, sizeof wanted) == 1 && wanted[0] == '1';
}

class Frames : public testing::TestWithParam<FrameCase> {};

TEST_P(Frames, EveryFaceShowsItsPicture) {
    const FrameCase& c = GetParam();
    const ShowInPlace show(ShowOf(c), SmoothFrames());
    Host host;
    HWND scene = host.CreateScene();
    ASSERT_NE(scene, nullptr);
    std::string after;
    int index = 0;
    for (const Stage& stage : c.stages) {
        for (const char* t = stage.timers; *t; ++t) SendMessageA(scene, WM_TIMER, static_cast<WPARAM>(*t - '0'), 0);
        after += stage.timers;
        InvalidateRect(scene, nullptr, FALSE);
        UpdateWindow(scene);
        const Frame frame = scene_e2e::CaptureGlWindow(kWidth, kHeight);
        ASSERT_FALSE(frame.Empty()) << "no frame could be read";
        KeepFrame(frame, std::string(c.name) + "-" + std::to_string(index++));
        for (const std::string& failure : StageFailures(frame, stage, "after timers \"" + after + "\""))
            ADD_FAILURE() << failure;
    }
    DestroyWindow(scene);
}

INSTANTIATE_TEST_SUITE_P(Shows, Frames, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frame_cases
