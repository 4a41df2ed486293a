#pragma once
// The screen-saver host layer: entry point, run modes, the saver window and
// its default procedure, and the configuration run. The module supplies the
// three hooks below; the host supplies the rest.

#include <windows.h>

#include "platform/scrnsave/ScreenLayout.h"
#include "platform/scrnsave/ScreenSaverIds.h"

extern "C" {
// Supplied by the module. The first two are exported undecorated.
__declspec(dllexport) LRESULT WINAPI ScreenSaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
__declspec(dllexport) BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam,
                                                             LPARAM lParam);
BOOL WINAPI RegisterDialogClasses(HANDLE instance);

// Supplied by the host: what every saver-window message ends in. Outside a
// preview it closes the saver on input and loss of activation.
LRESULT WINAPI DefScreenSaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}

// Supplied by the host: the full-screen saver window covers every monitor,
// and the show keeps to the primary one inside it. Read afresh from the
// system's metrics at each call.
FullScreenLayout CurrentFullScreenLayout();

// The id of the configuration dialog's template.
inline constexpr int kConfigureDialogId = DLG_SCRNSAVECONFIGURE;
inline constexpr const char kSaverClassName[] = "WindowsScreenSaverClass";
