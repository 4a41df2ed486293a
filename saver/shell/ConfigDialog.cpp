// The configuration dialog. For now it only closes on OK or Cancel.

#include "platform/scrnsave/ScreenSaver.h"

extern "C" BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

extern "C" BOOL WINAPI RegisterDialogClasses(HANDLE) { return TRUE; }
