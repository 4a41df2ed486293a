// Facetry.scr copied under a saver name beside its show file and started as
// the screen-saver host starts it, judged from its windows and the screen.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/support/E2E.h"
#include "tests/e2e/support/SaverFolder.h"
#include "tools/showmaker/ShowWriter.h"

namespace {

constexpr char kSaverClass[] = "WindowsScreenSaverClass";
constexpr char kSceneClass[] = "3DOpenGLWnd";
constexpr DWORD kStartTimeout = 15000;

// A saver folder: NAME.scr and, unless told otherwise, NAME.dat.
class SaverFolder : public e2e::SaverFolder {
public:
    SaverFolder(const std::string& saverName, const std::string& banner, bool withShowFile = true)
        : e2e::SaverFolder(saverName, FACETRY_SCR) {
        if (!withShowFile) return;
        ShowContent content = PanelShow(saverName);
        content.banner = banner;
        WriteShow(content);
    }
};

RECT ScreenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The leftmost column of the band that holds text, or -1.
int LeftmostTextColumn(const e2e::Capture& band) {
    for (int x = 0; x < band.width; ++x)
        for (int y = 0; y < band.height; ++y)
            if (e2e::IsBright(band.At(x, y))) return x;
    return -1;
}

int BrightPixels(const e2e::Capture& capture) {
    return static_cast<int>(std::count_if(capture.pixels.begin(), capture.pixels.end(),
                                          [](std::uint32_t p) { return e2e::IsBright(p); }));
}

void CloseByKey(e2e::Process& saver, HWND window) {
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(saver.WaitForExit(10000)) << "a key press closes the saver";
}

TEST(SaverWindow, TheBannerScrollsLeftInABandAtTheBottom) {
    SaverFolder saver("Banner Show", "Facetry banner: white text on black, moving left");
    e2e::Process process;
    ASSERT_TRUE(process.Start(saver.Scr(), "/s"));
    HWND window = e2e::WaitForTopLevelWindow(process, kSaverClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(e2e::TitleOf(window), "Screen Saver");
    HWND scene = e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout);
    ASSERT_NE(scene, nullptr);

    const RECT screen = ScreenRect();
    const RECT sceneRect = e2e::ScreenRectOf(scene);
    EXPECT_EQ(sceneRect.left, 0);
    EXPECT_EQ(sceneRect.top, 0);
    EXPECT_EQ(sceneRect.right, screen.right);
    const int bandHeight = screen.bottom - sceneRect.bottom;
    EXPECT_GE(bandHeight, 8) << "one line of the default font";
    EXPECT_LE(bandHeight, 40);
    EXPECT_FALSE(IsWindowEnabled(scene)) << "input stays with the saver window";

    const RECT band{0, sceneRect.bottom, screen.right, screen.bottom};
    // The text enters at the right edge; wait until it shows.
    int first = -1;
    DWORD firstTick = 0;
    for (int i = 0; i < 60 && first < 0; ++i) {
        e2e::Pump(100);
        firstTick = GetTickCount();
        first = LeftmostTextColumn(e2e::CaptureScreen(band));
    }
    ASSERT_GE(first, 0) << "no banner text appeared in the band";
    e2e::Pump(2000);
    const e2e::Capture later = e2e::CaptureScreen(band);
    const DWORD laterTick = GetTickCount();
    const int second = LeftmostTextColumn(later);
    later.Save(std::string(FACETRY_E2E_SHOTS) + "/banner-band.bmp");
    e2e::CaptureScreen(screen).Save(std::string(FACETRY_E2E_SHOTS) + "/banner-screen.bmp");

    const double seconds = (laterTick - firstTick) / 1000.0;
    const double speed = (first - second) / seconds;
    EXPECT_GT(speed, 14.0) << "about 20 pixels a second to the left";
    EXPECT_LT(speed, 26.0) << "about 20 pixels a second to the left";

    // Just above the band the scene window stays black: the band draws
    // nothing into it. Rows far from the centred panel, so what the scene
    // draws itself does not count.
    EXPECT_EQ(BrightPixels(e2e::CaptureScreen(RECT{0, sceneRect.bottom - 24, screen.right, sceneRect.bottom})), 0);
    CloseByKey(process, window);
}

// Columns of the band that hold anything but black, leftmost and rightmost;
// -1 when there are none.
struct Inked {
    int left = -1, right = -1;
};

Inked InkedColumns(const e2e::Capture& band) {
    Inked inked;
    for (int x = 0; x < band.width; ++x)
        for (int y = 0; y < band.height; ++y) {
            const std::uint32_t p = band.At(x, y);
            if (((p >> 16) & 0xFF) > 24 || ((p >> 8) & 0xFF) > 24 || (p & 0xFF) > 24) {
                if (inked.left < 0) inked.left = x;
                inked.right = x;
                break;
            }
        }
    return inked;
}

// Its last letter has ink at its right edge: any of it left behind by the
// step to the left would show as a smear following the text.
TEST(SaverWindow, NothingButBlackFollowsTheBannersLastLetter) {
    const std::string text = "Ocean waves";
    SaverFolder saver("Waves Show", text);
    // The text's width as the saver measures it: the desktop's default font.
    RECT measured{};
    {
        HDC desktop = GetDC(GetDesktopWindow());
        DrawTextA(desktop, text.c_str(), static_cast<int>(text.size()), &measured,
                  DT_SINGLELINE | DT_NOCLIP | DT_EXTERNALLEADING | DT_CALCRECT | DT_NOPREFIX);
        ReleaseDC(GetDesktopWindow(), desktop);
    }
    const int textWidth = measured.right;
    ASSERT_GT(textWidth, 20);

    e2e::Process process;
    ASSERT_TRUE(process.Start(saver.Scr(), "/s"));
    HWND window = e2e::WaitForTopLevelWindow(process, kSaverClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    HWND scene = e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout);
    ASSERT_NE(scene, nullptr);
    const RECT screen = ScreenRect();
    const RECT band{0, e2e::ScreenRectOf(scene).bottom, screen.right, screen.bottom};

    // Wait until the whole text is in and has moved on by a dozen steps.
    e2e::Capture shown;
    Inked inked;
    for (int i = 0; i < 120; ++i) {
        e2e::Pump(100);
        shown = e2e::CaptureScreen(band);
        inked = InkedColumns(shown);
        if (inked.left >= 0 && inked.left < shown.width - textWidth - 48) break;
    }
    shown.Save(std::string(FACETRY_E2E_SHOTS) + "/banner-end.bmp");
    ASSERT_GE(inked.left, 0) << "no banner text appeared in the band";
    ASSERT_LT(inked.left, shown.width - textWidth - 48) << "the banner did not move in far enough";
    // Ink starts at or right of the text's left edge, so nothing of the text
    // itself lies further right than its width from there.
    EXPECT_LE(inked.right, inked.left + textWidth)
        << "the band shows " << inked.right - inked.left - textWidth + 1 << " more columns than the text holds";
    CloseByKey(process, window);
}

// Started through its short (8.3) path, as some hosts do, the saver still
// finds the show file named after its long name.
TEST(SaverWindow, AnEmptyBannerLeavesNoBand) {
    SaverFolder saver("Quiet Show", "");
    char shortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA(saver.Scr().c_str(), shortPath, MAX_PATH), 0u);
    ASSERT_EQ(std::string(shortPath).find("Quiet Show"), std::string::npos);
    e2e::Process process;
    ASSERT_TRUE(process.Start(shortPath, "/s"));
    HWND window = e2e::WaitForTopLevelWindow(process, kSaverClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    HWND scene = e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout);
    ASSERT_NE(scene, nullptr);
    const RECT screen = ScreenRect();
    const RECT sceneRect = e2e::ScreenRectOf(scene);
    EXPECT_EQ(sceneRect.right, screen.right);
    EXPECT_EQ(sceneRect.bottom, screen.bottom) << "the scene covers the whole screen";
    e2e::Pump(1500);
    EXPECT_EQ(BrightPixels(e2e::CaptureScreen(screen)), 0);
    CloseByKey(process, window);
}

// Focus changes arrive as messages; another process cannot take the focus
// without also deactivating the saver (which closes it), so the test sends
// them as the system would.
TEST(SaverWindow, LosingTheFocusDropsTheSceneAndRegainingItBringsANewOneASecondLater) {
    SaverFolder saver("Focus Show", "");
    e2e::Process process;
    ASSERT_TRUE(process.Start(saver.Scr(), "/s"));
    HWND window = e2e::WaitForTopLevelWindow(process, kSaverClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    HWND first = e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout);
    ASSERT_NE(first, nullptr);

    // The focus comes back while the scene still exists: nothing changes.
    SendMessageA(window, WM_SETFOCUS, 0, 0);
    e2e::Pump(1500);
    EXPECT_EQ(FindWindowExA(window, nullptr, kSceneClass, nullptr), first);

    SendMessageA(window, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(FindWindowExA(window, nullptr, kSceneClass, nullptr), nullptr) << "destroyed at once";
    const DWORD regained = GetTickCount();
    SendMessageA(window, WM_SETFOCUS, 0, 0);
    e2e::Pump(500);
    EXPECT_EQ(FindWindowExA(window, nullptr, kSceneClass, nullptr), nullptr) << "not before a second has passed";
    HWND second = e2e::WaitForChildWindow(window, kSceneClass, 5000);
    ASSERT_NE(second, nullptr);
    const DWORD waited = GetTickCount() - regained;
    EXPECT_GE(waited, 900u);
    EXPECT_LT(waited, 2500u);
    EXPECT_EQ(e2e::ScreenRectOf(second).bottom, GetSystemMetrics(SM_CYSCREEN));
    CloseByKey(process, window);
}

TEST(SaverWindow, WithoutItsShowFileTheSaverEndsAtOnce) {
    SaverFolder saver("Lost Show", "never shown", false);
    e2e::Process process;
    ASSERT_TRUE(process.Start(saver.Scr(), "/s"));
    // The window exists only inside its failing creation: never shown.
    const DWORD start = GetTickCount();
    while (process.Running() && GetTickCount() - start < 5000) {
        HWND window = e2e::WaitForTopLevelWindow(process, kSaverClass, 0);
        EXPECT_FALSE(window && IsWindowVisible(window));
        e2e::Pump(10);
    }
    ASSERT_FALSE(process.Running()) << "the saver ends at once";
    EXPECT_EQ(process.ExitCode(), static_cast<DWORD>(-1));
}

TEST(SaverWindow, ASecondStartLeavesTheRunningSaverAlone) {
    SaverFolder saver("Twice Show", "");
    e2e::Process first;
    ASSERT_TRUE(first.Start(saver.Scr(), "/s"));
    HWND window = e2e::WaitForTopLevelWindow(first, kSaverClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    e2e::Process second;
    ASSERT_TRUE(second.Start(saver.Scr(), "/s"));
    ASSERT_TRUE(second.WaitForExit(10000));
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(IsWindow(window));
    CloseByKey(first, window);
}

// Each process keeps the system parameters it has read, so a fresh one asks.
bool ScreenSaverActiveSeenByANewProcess() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    e2e::Process query;
    if (!query.Start(self, "--screensaver-active") || !query.WaitForExit(10000)) return false;
    return query.ExitCode() == 1;
}

TEST(SaverWindow, APreviewFillsTheGivenWindowAndDrawsNoBanner) {
    SaverFolder saver("Preview Show", "a banner that a preview never draws");
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "FacetryPreviewHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "Display settings", WS_POPUP | WS_VISIBLE, 100, 100, 152, 112,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(host, nullptr);

    e2e::Process process;
    ASSERT_TRUE(process.Start(saver.Scr(), "/p " + std::to_string(reinterpret_cast<std::uintptr_t>(host))));
    HWND preview = e2e::WaitForChildWindow(host, kSaverClass, kStartTimeout);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(e2e::TitleOf(preview), "Preview");
    HWND scene = e2e::WaitForChildWindow(preview, kSceneClass, kStartTimeout);
    ASSERT_NE(scene, nullptr);
    const RECT hostClient = e2e::ClientRectOf(host);
    const RECT previewRect = e2e::ClientRectOf(preview);
    const RECT sceneRect = e2e::ClientRectOf(scene);
    EXPECT_EQ(previewRect.right, hostClient.right);
    EXPECT_EQ(previewRect.bottom, hostClient.bottom);
    EXPECT_EQ(sceneRect.right, hostClient.right);
    EXPECT_EQ(sceneRect.bottom, hostClient.bottom) << "no band in a preview";

    BOOL active = TRUE;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    EXPECT_FALSE(active) << "the system saver is off while the preview runs";

    e2e::Pump(1500);
    const e2e::Capture shown = e2e::CaptureScreen(e2e::ScreenRectOf(host));
    shown.Save(std::string(FACETRY_E2E_SHOTS) + "/preview.bmp");
    EXPECT_EQ(BrightPixels(shown), 0) << "a preview draws no banner";

    PostMessageA(preview, WM_CLOSE, 0, 0);
    ASSERT_TRUE(process.WaitForExit(10000));
    EXPECT_TRUE(ScreenSaverActiveSeenByANewProcess()) << "and on again when it ends";
    DestroyWindow(host);
}

TEST(SaverWindow, APreviewOfNoWindowEndsWithMinusOne) {
    SaverFolder saver("Orphan Show", "");
    e2e::Process process;
    ASSERT_TRUE(process.Start(saver.Scr(), "/p 12345678"));
    ASSERT_TRUE(process.WaitForExit(10000));
    EXPECT_EQ(process.ExitCode(), static_cast<DWORD>(-1));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--screensaver-active") {
        BOOL active = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
        return active ? 1 : 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
