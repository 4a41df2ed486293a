#pragma once
// The scene's plain OpenGL 1.1 state, the same for every window system:
// the display lists' names, the texture state every list relies on, and the
// view. The context is current for each call.

#include <GL/gl.h>

inline constexpr GLuint kShapeList = 1;
inline constexpr GLuint kRestingPagesList = 2;

// Texture settings that every display list relies on.
void ApplyFixedTextureState();

// The projection, viewport, lighting, depth and culling state for a client
// area of width x height.
void SetViewState(int width, int height);
