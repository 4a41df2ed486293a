// The saver window: finds the show file, reads the banner, leaves a band at
// the bottom of the primary monitor for it and scrolls it there, and keeps a
// scene window over the rest while the saver has the focus. In full screen
// the window covers every monitor; each other monitor gets a scene window of
// its own that shows the show from another point ("EveryMonitor", on unless
// stored as 0), or stays black.

#include "platform/scrnsave/ScreenSaver.h"
#include "saver/scene/SceneWindow.h"
#include "saver/shell/Marquee.h"
#include "saver/shell/SaverSettings.h"
#include "saver/show/ShowFile.h"
#include "saver/show/ShowFolder.h"
#include "saver/win32/Guards.h"

namespace {

constexpr UINT_PTR kMarqueeTimer = 55;
constexpr UINT kMarqueePeriod = 200;
constexpr UINT_PTR kSceneTimer = 7;
constexpr UINT kScenePeriod = 1000;
constexpr UINT kMeasureFlags = DT_SINGLELINE | DT_NOCLIP | DT_EXTERNALLEADING | DT_CALCRECT | DT_NOPREFIX;
constexpr UINT kDrawFlags = DT_SINGLELINE | DT_NOCLIP | DT_EXTERNALLEADING | DT_NOPREFIX;
static_assert(kMeasureFlags == 0xF20 && kDrawFlags == 0xB20);
constexpr int kMaxOtherMonitors = 15;

// Another monitor's scene: where it lies in the saver window, and its window.
struct OtherScene {
    PixelRect inWindow;
    HWND window = nullptr;
};

struct SaverState {
    bool preview = false;
    RECT saverRect{};  // left and top stay 0: the size of the area the scene window covers
    // Where that area starts: in the saver window's client coordinates (for
    // the scene window) and in screen coordinates (for the banner, drawn on
    // the screen's device context). The primary monitor's top-left corner.
    POINT sceneInWindow{};
    POINT sceneOnScreen{};
    char banner[layout::kBannerSize] = {};
    int bannerHeight = 0;
    int bannerWidth = 0;
    int wrapDistance = 0;  // 0: the banner was not measured
    int marqueeOffset = kMarqueeStart;
    HWND sceneWindow = nullptr;
    OtherScene others[kMaxOtherMonitors];
    int otherCount = 0;
    UINT_PTR sceneTimerResult = 0;
    char showFilePath[kPathSize] = {};
};

SaverState g_saver;

bool HasBanner() { return g_saver.banner[0] != '\0'; }

int BannerChars() { return static_cast<int>(BannerLength(g_saver.banner)); }

void RegisterSceneClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = SceneWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kSceneClassName;
    RegisterClassA(&wc);  // already registered by an earlier saver window: fine
}

HWND CreateScene(HWND hwnd, const SceneCreation& creation, int x, int y, int width, int height) {
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
    return CreateWindowExA(0, kSceneClassName, "", WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                           x, y, width, height, hwnd, nullptr, instance, const_cast<SceneCreation*>(&creation));
}

// The primary's scene above the banner's band, then one for each other
// monitor, each from its own point of the show.
void CreateSceneWindows(HWND hwnd) {
    SceneCreation creation;
    creation.preview = g_saver.preview;
    g_saver.sceneWindow = CreateScene(hwnd, creation, g_saver.sceneInWindow.x, g_saver.sceneInWindow.y,
                                      g_saver.saverRect.right, g_saver.saverRect.bottom);
    for (int k = 0; k < g_saver.otherCount; ++k) {
        OtherScene& other = g_saver.others[k];
        creation.view = k + 1;
        other.window = CreateScene(hwnd, creation, other.inWindow.left, other.inWindow.top, other.inWindow.Width(),
                                   other.inWindow.Height());
    }
}

void DestroySceneWindows() {
    if (g_saver.sceneWindow) DestroyWindow(g_saver.sceneWindow);
    g_saver.sceneWindow = nullptr;
    for (int k = 0; k < g_saver.otherCount; ++k) {
        if (g_saver.others[k].window) DestroyWindow(g_saver.others[k].window);
        g_saver.others[k].window = nullptr;
    }
}

BOOL CALLBACK AddOtherMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
    const auto* layout = reinterpret_cast<const FullScreenLayout*>(param);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info) || (info.dwFlags & MONITORINFOF_PRIMARY)) return TRUE;
    if (g_saver.otherCount >= kMaxOtherMonitors) return FALSE;
    const RECT& r = info.rcMonitor;
    const PixelRect inWindow = ScreenToWindow(*layout, PixelRect{r.left, r.top, r.right, r.bottom});
    if (inWindow.Width() > 0) g_saver.others[g_saver.otherCount++].inWindow = inWindow;
    return TRUE;
}

// The monitors other than the primary, when the show is to cover them.
void FindOtherMonitors(const FullScreenLayout& layout) {
    ShowFile file(g_saver.showFilePath);
    if (!file.IsOpen()) return;
    const ShowHead head = ReadShowHead(file);
    if (!ReadSaverSwitch(head.name.c_str(), kEveryMonitorValueName)) return;
    EnumDisplayMonitors(nullptr, nullptr, AddOtherMonitor, reinterpret_cast<LPARAM>(&layout));
}

// One line in the desktop's default font; the band below the scene gets
// its height.
void MeasureBanner() {
    RECT measured{};
    {
        const HWND desktop = GetDesktopWindow();
        ScopedGetDC dc(desktop);
        if (!dc.Get()) return;
        DrawTextA(dc.Get(), g_saver.banner, BannerChars(), &measured, kMeasureFlags);
    }
    g_saver.bannerHeight = measured.bottom - measured.top;
    g_saver.bannerWidth = measured.right;
    g_saver.wrapDistance = g_saver.saverRect.right + measured.right;
    g_saver.saverRect.bottom -= g_saver.bannerHeight;
}

LRESULT OnCreate(HWND hwnd) {
    g_saver = SaverState{};
    const HWND parent = GetParent(hwnd);
    g_saver.preview = parent != nullptr;
    FullScreenLayout layout{};
    if (g_saver.preview) {
        GetClientRect(parent, &g_saver.saverRect);
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE);
    } else {
        layout = CurrentFullScreenLayout();
        const PixelRect primary = layout.primaryInWindow;
        const PixelRect onScreen = WindowToScreen(layout, primary);
        g_saver.saverRect = RECT{0, 0, primary.Width(), primary.Height()};
        g_saver.sceneInWindow = POINT{primary.left, primary.top};
        g_saver.sceneOnScreen = POINT{onScreen.left, onScreen.top};
    }
    RegisterSceneClass(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)));

    if (!BuildShowFilePath(g_saver.showFilePath)) return -1;
    if (!ReadBanner(g_saver.showFilePath, g_saver.banner)) return -1;

    if (HasBanner() && !g_saver.preview) MeasureBanner();
    if (!g_saver.preview) FindOtherMonitors(layout);
    CreateSceneWindows(hwnd);
    if (HasBanner()) SetTimer(hwnd, kMarqueeTimer, kMarqueePeriod, nullptr);
    return 0;
}

void OnMarqueeTick() {
    if (g_saver.wrapDistance == 0) return;
    ScopedGetDC screen(nullptr);
    const HDC dc = screen.Get();
    if (!dc) return;

    const MarqueeTick tick = StepMarquee(g_saver.marqueeOffset, g_saver.wrapDistance);
    g_saver.marqueeOffset = tick.offset;
    // The band in screen coordinates.
    const int left = g_saver.sceneOnScreen.x, right = left + g_saver.saverRect.right;
    const int top = g_saver.sceneOnScreen.y + g_saver.saverRect.bottom;
    if (tick.blankBand) PatBlt(dc, left, top, right - left, g_saver.bannerHeight, BLACKNESS);
    const BandSpan behind = BandBehindText(g_saver.marqueeOffset, g_saver.bannerWidth);
    if (behind.left < behind.right)
        PatBlt(dc, right + behind.left, top, behind.right - behind.left, g_saver.bannerHeight, BLACKNESS);

    const COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
    const COLORREF oldBack = SetBkColor(dc, RGB(0, 0, 0));
    const int oldMode = SetBkMode(dc, OPAQUE);
    RECT at{right + g_saver.marqueeOffset, top, right + g_saver.marqueeOffset, top + g_saver.bannerHeight};
    DrawTextA(dc, g_saver.banner, BannerChars(), &at, kDrawFlags);
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
}

void OnSceneTimer(HWND hwnd) {
    KillTimer(hwnd, kSceneTimer);
    g_saver.sceneTimerResult = 0;
    if (!g_saver.sceneWindow) CreateSceneWindows(hwnd);
}

void OnTimer(HWND hwnd, UINT_PTR id) {
    if (id == kMarqueeTimer)
        OnMarqueeTick();
    else
        OnSceneTimer(hwnd);
}

void OnSetFocus(HWND hwnd) { g_saver.sceneTimerResult = SetTimer(hwnd, kSceneTimer, kScenePeriod, nullptr); }

void OnKillFocus(HWND hwnd) {
    if (g_saver.sceneTimerResult) KillTimer(hwnd, kSceneTimer);
    DestroySceneWindows();
}

void OnDestroy(HWND hwnd) {
    if (g_saver.preview) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
    if (HasBanner()) KillTimer(hwnd, kMarqueeTimer);
}

}  // namespace

extern "C" LRESULT WINAPI ScreenSaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        if (OnCreate(hwnd) == -1) return -1;
        break;
    case WM_TIMER:
        OnTimer(hwnd, wParam);
        break;
    case WM_SETFOCUS:
        OnSetFocus(hwnd);
        break;
    case WM_KILLFOCUS:
        OnKillFocus(hwnd);
        break;
    case WM_DESTROY:
        OnDestroy(hwnd);
        break;
    default:
        break;
    }
    return DefScreenSaverProc(hwnd, message, wParam, lParam);
}
