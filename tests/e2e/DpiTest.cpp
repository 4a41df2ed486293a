// The saver on a scaled screen: with the system DPI raised (as Windows
// sets it for a 4K screen at 150 %), the saver, which declares itself
// DPI-aware, lays out its window, scene, banner band and configuration
// dialog from the metrics it is given, at the screen's full size.
//
// Each program reads the system DPI when it starts, so the setting is
// changed only around the saver's own runs; this test program keeps 96.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/support/E2E.h"
#include "tests/e2e/support/SaverFolder.h"
#include "tools/showmaker/ShowWriter.h"

namespace {

constexpr char kSaverClass[] = "WindowsScreenSaverClass";
constexpr char kSceneClass[] = "3DOpenGLWnd";
constexpr char kDialogClass[] = "#32770";
constexpr DWORD kStartTimeout = 15000;

RECT ScreenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

struct SaverLayout {
    bool shown = false;
    RECT saver{};
    RECT scene{};
    int band = 0;  // below the scene, to the bottom of the screen
};

SaverLayout FullScreenAt(DWORD dpi) {
    SaverLayout layout;
    e2e::SystemDpi scaled(dpi);
    EXPECT_TRUE(scaled.Set());
    e2e::SaverFolder saver("Dpi Show", FACETRY_SCR);
    ShowContent content = e2e::SaverFolder::PanelShow("Dpi Show");
    content.banner = "Facetry on a scaled screen";
    saver.WriteShow(content);
    e2e::Process process;
    if (!process.Start(saver.Scr(), "/s")) return layout;
    HWND window = e2e::WaitForTopLevelWindow(process, kSaverClass, kStartTimeout);
    HWND scene = window ? e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout) : nullptr;
    if (!scene) return layout;
    e2e::Pump(500);
    layout.shown = true;
    layout.saver = e2e::ScreenRectOf(window);
    layout.scene = e2e::ScreenRectOf(scene);
    layout.band = ScreenRect().bottom - layout.scene.bottom;
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(process.WaitForExit(10000));
    return layout;
}

TEST(ScaledScreen, TheSaverCoversTheWholeScreenAndItsBandFitsTheLargerFont) {
    const SaverLayout normal = FullScreenAt(96);
    const SaverLayout scaled = FullScreenAt(144);
    ASSERT_TRUE(normal.shown);
    ASSERT_TRUE(scaled.shown);
    const RECT screen = ScreenRect();
    // Full size in the screen's own pixels, not the screen shrunk by 1.5.
    EXPECT_TRUE(Inside(screen, scaled.saver));
    EXPECT_EQ(scaled.scene.left, 0);
    EXPECT_EQ(scaled.scene.top, 0);
    EXPECT_EQ(scaled.scene.right, screen.right);
    // One line of the system font, which is half as tall again at 144 DPI.
    EXPECT_GE(scaled.band * 2, normal.band * 3 - 4);
    EXPECT_LE(scaled.band * 2, normal.band * 3 + 4);
}

struct DialogLayout {
    bool shown = false;
    RECT dialog{};
    RECT client{};                 // in screen coordinates
    std::vector<RECT> controls;    // in screen coordinates
};

BOOL CALLBACK CollectControl(HWND child, LPARAM param) {
    if (IsWindowVisible(child)) reinterpret_cast<DialogLayout*>(param)->controls.push_back(e2e::ScreenRectOf(child));
    return TRUE;
}

DialogLayout DialogAt(DWORD dpi) {
    DialogLayout layout;
    e2e::SystemDpi scaled(dpi);
    EXPECT_TRUE(scaled.Set());
    e2e::SaverFolder saver("Dpi Dialog", FACETRY_SCR);
    saver.WriteShow(e2e::SaverFolder::PanelShow("Dpi Dialog"));
    e2e::Process process;
    if (!process.Start(saver.Scr(), "/c")) return layout;
    HWND dialog = e2e::WaitForTopLevelWindow(process, kDialogClass, kStartTimeout);
    for (int i = 0; dialog && i < 200 && !IsWindowVisible(dialog); ++i) e2e::Pump(50);
    if (!dialog || !IsWindowVisible(dialog)) return layout;
    e2e::Pump(500);
    layout.shown = true;
    layout.dialog = e2e::ScreenRectOf(dialog);
    const RECT client = e2e::ClientRectOf(dialog);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    layout.client = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    EnumChildWindows(dialog, CollectControl, reinterpret_cast<LPARAM>(&layout));
    PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_TRUE(process.WaitForExit(10000));
    return layout;
}

TEST(ScaledScreen, TheDialogGrowsWithItsFontAndKeepsItsControlsInside) {
    const DialogLayout normal = DialogAt(96);
    const DialogLayout scaled = DialogAt(144);
    ASSERT_TRUE(normal.shown);
    ASSERT_TRUE(scaled.shown);
    const int normalWidth = normal.client.right - normal.client.left;
    const int scaledWidth = scaled.client.right - scaled.client.left;
    const int normalHeight = normal.client.bottom - normal.client.top;
    const int scaledHeight = scaled.client.bottom - scaled.client.top;
    EXPECT_GE(scaledWidth * 10, normalWidth * 13);
    EXPECT_LE(scaledWidth * 10, normalWidth * 17);
    EXPECT_GE(scaledHeight * 10, normalHeight * 13);
    EXPECT_LE(scaledHeight * 10, normalHeight * 17);
    EXPECT_TRUE(Inside(scaled.dialog, ScreenRect())) << "the whole dialog is on the screen";
    EXPECT_EQ(scaled.controls.size(), normal.controls.size());
    for (const RECT& control : scaled.controls) EXPECT_TRUE(Inside(control, scaled.client));
}

}  // namespace
