#pragma once
// Texture images made for the screen they are shown on: an edge no larger
// than the largest size a face or page can take there, a square in which
// every texel is the mean of the picture pixels it covers, and the
// box-filtered smaller levels that keep a far or turned face calm.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "saver/show/ShowModes.h"

// How large a shape's face or a gallery page can become on a window of
// width x height pixels, in pixels along its side: a face is 4 units a
// side; a shape's nearest face lies 2 units before its centre, which the
// orbit and the first extra copy bring 7 units nearer; the pages lie at
// the gallery's distance, the tilted page's near edge 1 unit nearer.
double LargestFacePixels(ShowMode mode, int distanceIndex, bool orbitOn, int extraCopies, int width, int height);

// The smallest power of two that covers LargestFacePixels, at least 1 and
// at most 32768.
std::int32_t ScreenTextureEdge(ShowMode mode, int distanceIndex, bool orbitOn, int extraCopies, int width,
                               int height);

// Writes edge x edge texels (blue, green, red, 255) into `square`, each the
// mean of the width x height picture's pixels that its area covers (parts
// of a pixel counted by their part), from the 24-bit picture whose rows of
// `stride` bytes start at `bits`. Rows stay in the picture's order.
void AreaFilterToSquare(const std::uint8_t* bits, int width, int height, std::size_t stride, std::uint32_t* square,
                        int edge);

// The next smaller level of an edge x edge square (edge a power of two
// above 1): each texel the rounded mean of the 2 x 2 texels it covers.
std::vector<std::uint32_t> HalveLevel(const std::uint32_t* level, int edge);
