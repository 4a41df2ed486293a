#pragma once
// How large a picture the saver decodes as it is. A 32-bit process cannot
// hold several decoded photos far beyond this, and a small file can claim
// any size; larger pictures are decoded at a reduced scale.

#include <cstdint>

// 4096 × 4096: 16 Mpixel, 48 MB as a 24-bit bitmap.
inline constexpr std::int64_t kMaxDecodedPixels = std::int64_t{4096} * 4096;

// The most scans a stream of that many components may have. Encoders write
// about ten for a progressive colour picture and a few dozen at most when
// they tune the scans; 100 for three components leaves room for every one
// of them and refuses the streams whose every scan is one more full pass.
inline constexpr int MaxJpegScans(int components) { return (100 * (components < 1 ? 1 : components) + 2) / 3; }

// The largest texture edge: a square of it holds as many texels as the
// largest decoded picture has pixels, and no face of any screen shows more.
inline constexpr std::int32_t kMaxTextureEdge = 4096;
static_assert(std::int64_t{kMaxTextureEdge} * kMaxTextureEdge == kMaxDecodedPixels);
