#pragma once
// The scene window: a disabled child of the saver window that owns the
// OpenGL context, the picture slots and the jukebox, and draws the show.

#include <windows.h>

inline constexpr char kSceneClassName[] = "3DOpenGLWnd";

// What the saver window tells its scene window as it creates it (the
// CreateWindow parameter); without one, the scene runs as in full screen.
struct SceneCreation {
    bool preview = false;  // inside the display settings: no songs
    // 0 on the primary monitor; another monitor's scene shows the same show
    // from another point, without the songs, which play once.
    int view = 0;
};

LRESULT CALLBACK SceneWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
