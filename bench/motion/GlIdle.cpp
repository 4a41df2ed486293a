// A full-screen pop-up holding a child OpenGL window, as the saver does,
// that clears and swaps every 25 ms and nothing else, for the given number
// of seconds (first argument, default 10).

#include <windows.h>

#include <GL/gl.h>

#include <cstdlib>

#include "saver/scene/GlSurface.h"
#include "saver/scene/Motion.h"

namespace {

// Made in WM_CREATE, bound for each WM_PAINT and deleted in WM_DESTROY; being one global, it
// serves a single GlProc window.
HGLRC g_context = nullptr;

LRESULT CALLBACK GlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const HDC dc = GetDC(hwnd);
        // The pixel format must be set before wglCreateContext, which fails on a device context
        // without one.
        SetScenePixelFormat(dc);
        g_context = wglCreateContext(dc);
        ReleaseDC(hwnd, dc);
        SetTimer(hwnd, kMotionTimer, MotionPeriod(false), nullptr);
        return 0;
    }
    case WM_TIMER:
        // The tick only marks the window dirty; WM_PAINT draws, so ticks that come before a paint
        // merge into one frame.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        // Nonzero claims the erase is done, so GDI paints no background between frames.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(hwnd, &paint);
        wglMakeCurrent(dc, g_context);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFlush();
        SwapBuffers(dc);
        // Unbound before EndPaint releases the device context, which also leaves the context
        // current nowhere when WM_DESTROY deletes it.
        wglMakeCurrent(nullptr, nullptr);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_DESTROY:
        KillTimer(hwnd, kMotionTimer);
        if (g_context) wglDeleteContext(g_context);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // An empty command line gives 10; text that is not a number gives 0, and the loop below ends
    // at once.
    const int seconds = commandLine && *commandLine ? std::atoi(commandLine) : 10;
    WNDCLASSA top{};
    top.lpfnWndProc = DefWindowProcA;
    top.hInstance = instance;
    top.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    top.lpszClassName = "GlIdleTop";
    RegisterClassA(&top);
    WNDCLASSA gl{};
    gl.lpfnWndProc = GlProc;
    gl.hInstance = instance;
    gl.lpszClassName = "GlIdleChild";
    RegisterClassA(&gl);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const HWND window =
        CreateWindowExA(WS_EX_TOPMOST, top.lpszClassName, "GL idle", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                        nullptr, nullptr, instance, nullptr);
    CreateWindowExA(0, gl.lpszClassName, "", WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    0, 0, width, height, window, nullptr, instance, nullptr);
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000u;
    MSG msg;
    while (GetTickCount() < end) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        // Sleeps until a message, the timer's included, arrives, but 50 ms at most, so the end
        // time is still checked when nothing comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    // Destroys the child too, whose WM_DESTROY stops the timer and deletes the context.
    DestroyWindow(window);
    return 0;
}
