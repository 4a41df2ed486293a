#include "saver/scene/SceneWindow.h"

// For now the scene is the class's black background; every message goes on
// to the default procedure.
LRESULT CALLBACK SceneWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
