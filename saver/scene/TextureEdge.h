#pragma once
// The edge of a picture's square texture: a power of two from the mean of
// its width and height, at most kMaxTextureEdge, never above what the GL
// implementation takes.

#include <cstdint>

// The largest power of two not above n, at most 32768; 0 for 0. A negative
// n never shifts down to 0, so it gives 32768 like every n from 32768 up.
std::int32_t FloorPowerOfTwo(std::int32_t n);

// The edge a decoded picture of width × height gets before the GL has its
// say: FloorPowerOfTwo((width + height) / 2), at most kMaxTextureEdge. The
// saver and showmaker both ask this.
std::int32_t PictureTextureEdge(std::int32_t width, std::int32_t height);

// PictureTextureEdge, cut to maxTextureSize when it reaches it. A
// maxTextureSize below 1 (no GL context to ask) gives 0.
std::int32_t TextureEdgeFor(std::int32_t width, std::int32_t height, std::int32_t maxTextureSize);
