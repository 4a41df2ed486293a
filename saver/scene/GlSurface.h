#pragma once
// The scene window's OpenGL surface on Windows: pixel format, scene palette,
// and a guard that keeps the rendering context current on a device context
// for exactly one handler. The GL state itself is in GlState.h.

#include <windows.h>

// Makes rc current on dc for the guard's life and no context current after.
class ScopedCurrentContext {
public:
    ScopedCurrentContext(HDC dc, HGLRC rc) { wglMakeCurrent(dc, rc); }
    ~ScopedCurrentContext() { wglMakeCurrent(nullptr, nullptr); }
    ScopedCurrentContext(const ScopedCurrentContext&) = delete;
    ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;
};

// An RGBA, double-buffered, 16-bit depth format with the device's own colour
// depth, chosen and set on dc. Whatever either call returns, the show goes on.
void SetScenePixelFormat(HDC dc);

// The palette a format with PFD_NEED_PALETTE and 8 colour bits needs; null
// on every other display (unless FACETRY_SCENE_PALETTE is "1"), and when it
// cannot be made.
HPALETTE MakeScenePalette(HDC dc);

#include "saver/scene/GlState.h"
