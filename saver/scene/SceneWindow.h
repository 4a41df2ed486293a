#pragma once
// The scene window: a disabled child of the saver window that owns the
// OpenGL context, the picture slots and the jukebox, and draws the show.

#include <windows.h>

inline constexpr char kSceneClassName[] = "3DOpenGLWnd";

LRESULT CALLBACK SceneWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
