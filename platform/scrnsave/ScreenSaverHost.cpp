/*
 * Runs the saver as a process: WinMain parses the command line, then opens the full-screen window,
 * a preview child window or the configuration dialog. Both windows share one class and one message
 * loop, which ends once DefScreenSaverProc answers WM_DESTROY with a quit message. That procedure
 * reads g_host to learn whether this is a preview, where input closes nothing, and where the mouse
 * first stood.
 */
#include <cstdlib>

#include "platform/scrnsave/RunMode.h"
#include "platform/scrnsave/ScreenSaver.h"

namespace {

// Mouse travel, in pixels along either axis, that still counts as a nudge.
constexpr int kMouseThreshold = 4;

struct HostState {
    bool preview = false;
    bool closing = false;
    bool haveCursorStart = false;
    POINT cursorStart{};
};

HostState g_host;

void CloseSaver(HWND hwnd) {
    if (g_host.closing) return;
    // Closing brings deactivation messages of its own, so the flag keeps WM_CLOSE to a single
    // post.
    g_host.closing = true;
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

bool MovedBeyondThreshold(POINT now) {
    // The first position seen becomes the reference, and later ones are measured from it, not from
    // each other, so a slow drift adds up. From x = 100, 104 is still a nudge and 105 is a move.
    if (!g_host.haveCursorStart) {
        g_host.cursorStart = now;
        g_host.haveCursorStart = true;
        return false;
    }
    return std::abs(now.x - g_host.cursorStart.x) > kMouseThreshold ||
           std::abs(now.y - g_host.cursorStart.y) > kMouseThreshold;
}

bool RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = ScreenSaverProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "SSAVERICON");
    // With a class cursor, the system would put it back whenever the mouse moves over the window.
    wc.hCursor = nullptr;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kSaverClassName;
    return RegisterClassA(&wc) != 0;
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // WM_QUIT ends the loop, and its wParam is the code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

int RunFullScreen(HINSTANCE instance) {
    // A second start brings the running saver forward instead.
    if (HWND running = FindWindowA(kSaverClassName, nullptr)) {
        SetForegroundWindow(running);
        return 0;
    }
    if (!RegisterSaverClass(instance)) return -1;
    g_host.preview = false;
    POINT cursor;
    // Records the reference before the window exists, since a window appearing under the pointer
    // can get a WM_MOUSEMOVE although nothing moved.
    if (GetCursorPos(&cursor)) MovedBeyondThreshold(cursor);
    // Every monitor is covered, so none keeps showing the desktop.
    const PixelRect area = CurrentFullScreenLayout().windowOnScreen;
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, kSaverClassName, "Screen Saver", WS_POPUP | WS_VISIBLE, area.left,
                                area.top, area.Width(), area.Height(), nullptr, nullptr, instance, nullptr);
    if (!hwnd) return -1;
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    return RunMessageLoop();
}

int RunPreview(HINSTANCE instance, HWND parent) {
    if (!IsWindow(parent)) return -1;
    if (!RegisterSaverClass(instance)) return -1;
    // Set before the window is created, because CreateWindowExA already sends messages to the
    // window procedure.
    g_host.preview = true;
    RECT client;
    GetClientRect(parent, &client);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height. As a
    // child, the window is destroyed along with its parent, which also ends the message loop.
    HWND hwnd = CreateWindowExA(0, kSaverClassName, "Preview", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                client.bottom, parent, nullptr, instance, nullptr);
    if (!hwnd) return -1;
    return RunMessageLoop();
}

int RunConfigure(HINSTANCE instance, HWND owner) {
    // The classes must exist before the dialog is created, or a template that uses them fails to
    // open.
    RegisterDialogClasses(instance);
    const INT_PTR result =
        DialogBoxParamA(instance, MAKEINTRESOURCEA(kConfigureDialogId), owner, ScreenSaverConfigureDialog, 0);
    // DialogBoxParamA reports failure as -1; other results, whichever button ended the dialog,
    // give exit code 0.
    return result == -1 ? -1 : 0;
}

}  // namespace

FullScreenLayout CurrentFullScreenLayout() {
    // The metrics give an origin and a size, so the edges are sums: left -1280 and width 3200 put
    // the right edge at 1920.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const PixelRect virtualScreen{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                  top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    return LayOutFullScreen(virtualScreen, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

extern "C" LRESULT WINAPI DefScreenSaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_host.preview) {
        switch (message) {
        case WM_SETCURSOR:
            SetCursor(nullptr);
            // TRUE ends the handling here; DefWindowProcA could otherwise set a cursor again.
            return TRUE;
        case WM_MOUSEMOVE: {
            POINT now;
            // Asks for the position in screen coordinates, as the reference was taken, instead of
            // using the client coordinates in lParam.
            if (GetCursorPos(&now) && MovedBeyondThreshold(now)) CloseSaver(hwnd);
            break;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_XBUTTONDOWN:
            CloseSaver(hwnd);
            break;
        case WM_ACTIVATEAPP:
            if (!wParam) CloseSaver(hwnd);
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) CloseSaver(hwnd);
            break;
        // The system uses the low four bits of wParam internally, so they are masked off before
        // the comparison.
        case WM_SYSCOMMAND:
            // Already running: the host's own "start the saver" is not for us.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE) return FALSE;
            break;
        default:
            break;
        }
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const RunRequest request = ParseRunMode(SkipProgramName(GetCommandLineA()));
    HWND window = reinterpret_cast<HWND>(request.window);
    switch (request.mode) {
    case RunMode::FullScreen:
        return RunFullScreen(instance);
    case RunMode::Preview:
        return RunPreview(instance, window);
    case RunMode::Configure:
        // A handle that is missing or no longer names a window gives way to the foreground window
        // as owner.
        return RunConfigure(instance, request.hasWindow && IsWindow(window) ? window : GetForegroundWindow());
    case RunMode::ConfigureNoOwner:
        return RunConfigure(instance, nullptr);
    case RunMode::ChangePassword:
        // The password belongs to the logon on the NT family: nothing to do.
        return 0;
    case RunMode::Invalid:
        break;
    }
    return -1;
}
