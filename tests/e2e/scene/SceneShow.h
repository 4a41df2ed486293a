#pragma once
// Shows of solid-colour pictures written beside a copy of Facetry.scr, the
// saver started full screen on them, and pixel checks of its GL frame.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/scene/SceneCapture.h"
#include "tests/e2e/support/E2E.h"
#include "tests/e2e/support/SaverFolder.h"
#include "tools/showmaker/ShowWriter.h"

namespace scene_e2e {

inline constexpr char kSaverClass[] = "WindowsScreenSaverClass";
inline constexpr char kSceneClass[] = "3DOpenGLWnd";
inline constexpr DWORD kStartTimeout = 15000;

// The projection: 55 degrees of vertical view; a point (x, y) at distance z
// in front of the eye lands this many pixels from the centre.
inline double PixelsFromCentre(double units, double distance, int height) {
    const double halfView = std::tan(27.5 * 3.14159265358979 / 180.0);
    return units / (distance * halfView) * (height / 2.0);
}

// A saver folder holding NAME.scr and the show, named after the saver.
class ShowFolder : public e2e::SaverFolder {
public:
    ShowFolder(const std::string& saverName, ShowContent content) : e2e::SaverFolder(saverName, FACETRY_SCR) {
        content.name = saverName;
        WriteShow(content);
    }
};

inline std::vector<std::optional<std::vector<std::uint8_t>>> SolidPictures(int count) {
    std::vector<std::optional<std::vector<std::uint8_t>>> pictures;
    for (int k = 0; k < count; ++k) pictures.emplace_back(SolidJpeg(64, 48, kEntryColors[k % 6]));
    return pictures;
}

inline ShowContent SolidShow(int faceCount, int entries) {
    ShowContent content;
    content.settings.faceCount = static_cast<std::int8_t>(faceCount);
    content.settings.pictureCount = entries;
    content.settings.keepOrder = 1;
    content.pictures = SolidPictures(entries);
    return content;
}

// The saver running on a show, and its first frame.
class RunningSaver {
public:
    explicit RunningSaver(const ShowFolder& show) {
        EXPECT_TRUE(process.Start(show.Scr(), "/s"));
        window = e2e::WaitForTopLevelWindow(process, kSaverClass, kStartTimeout);
        if (!window) return;
        scene = e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout);
        if (!scene) return;
        const RECT client = e2e::ClientRectOf(scene);
        width = client.right;
        height = client.bottom;
    }
    ~RunningSaver() {
        if (window) PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
        process.WaitForExit(10000);
    }
    bool Started() const { return scene != nullptr && width > 0 && height > 0; }

    // Waits until the frame shows something at all (a show of black
    // pictures is not among the tests), then gives it a moment to settle.
    Frame FirstFrame(const std::string& shotName) {
        Frame frame;
        for (int i = 0; i < 40; ++i) {
            e2e::Pump(250);
            frame = CaptureGlWindow(width, height);
            if (!frame.Empty() && !IsBlack(Brightest(frame))) break;
        }
        e2e::Pump(300);
        frame = CaptureGlWindow(width, height);
        if (!frame.Empty()) frame.SavePng(std::string(FACETRY_E2E_SHOTS) + "/" + shotName + ".png");
        return frame;
    }

    Frame Capture() const { return CaptureGlWindow(width, height); }

    // A key press ends the saver; true when its process is gone in time.
    bool CloseByKey() {
        if (!window) return false;
        PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
        const bool ended = process.WaitForExit(10000);
        window = nullptr;
        return ended;
    }

    e2e::Process process;
    HWND window = nullptr;
    HWND scene = nullptr;
    int width = 0, height = 0;

private:
    static Rgb Brightest(const Frame& frame) {
        Rgb best;
        for (int y = 0; y < frame.height; y += 8)
            for (int x = 0; x < frame.width; x += 8) {
                const Rgb p = frame.At(x, y);
                if (p.red + p.green + p.blue > best.red + best.green + best.blue) best = p;
            }
        return best;
    }
};

// Sampled pixels whose colour moved by more than a JPEG's noise.
inline int ChangedPixels(const Frame& a, const Frame& b) {
    int changed = 0;
    for (int y = 0; y < a.height; y += 2)
        for (int x = 0; x < a.width; x += 2)
            if (!Near(a.At(x, y), b.At(x, y), 60)) ++changed;
    return changed;
}

inline ::testing::AssertionResult ColorAt(const Frame& frame, int x, int y, Rgb expected) {
    const Rgb p = frame.At(x, y);
    if (Near(p, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << p.red << "," << p.green << ","
                                         << p.blue << ", expected " << expected.red << "," << expected.green << ","
                                         << expected.blue;
}

inline ::testing::AssertionResult BlackAt(const Frame& frame, int x, int y) {
    const Rgb p = frame.At(x, y);
    if (IsBlack(p)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << p.red << "," << p.green << ","
                                         << p.blue << ", expected black";
}

}  // namespace scene_e2e
