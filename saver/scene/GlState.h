#pragma once
// The scene's plain OpenGL 1.1 state, the same for every window system:
// the display lists' names, the texture state every list relies on, and the
// view. The context is current for each call.

#include <GL/gl.h>

inline constexpr GLuint kShapeList = 1;
inline constexpr GLuint kRestingPagesList = 2;

// Texture settings that every display list relies on.
void ApplyFixedTextureState();

// Named here for GL headers that stop at 1.1: clamping to the edge texels
// (1.2, or an extension) and the level-of-detail bias (an extension).
inline constexpr GLint kClampToEdge = 0x812F;
inline constexpr GLenum kTextureFilterControl = 0x8500;
inline constexpr GLenum kTextureLodBias = 0x8501;
// Smooth pictures take the nearest level, blended within it: calm at a
// distance and a little cheaper than blending two levels.
inline constexpr GLint kSmoothMinFilter = GL_LINEAR_MIPMAP_NEAREST;
// A level one step finer than the GL would take: sharp where a face turns.
inline constexpr GLfloat kSmoothLodBias = -1.0f;

// Whether the current context names the extension, or is of that version.
bool GlHasExtension(const char* name);
bool GlOffersEdgeClamp();

// ApplyFixedTextureState and, for smooth pictures, the level-of-detail
// bias where the GL lists it (a texture environment setting of the unit).
void ApplyTextureState(bool smooth);

// The projection, viewport, lighting, depth and culling state for a client
// area of width x height.
void SetViewState(int width, int height);
