#pragma once
// Which of the decoder's DCT reductions a picture is decoded at, so that no
// picture, whatever size its header claims, decodes to more than
// kMaxDecodedPixels.

#include <cstdint>

#include "saver/picture/PictureLimits.h"

// A dimension decoded at 1/denominator, rounded up as libjpeg rounds it.
std::uint64_t ScaledDimension(std::uint32_t size, std::uint32_t denominator);

// The smallest reduction 1/1, 1/2, 1/4 or 1/8 that brings width × height to
// kMaxDecodedPixels or less, as its denominator; 0 when even an eighth is
// larger, and the picture is not decoded at all.
std::uint32_t DecodeScaleDenominator(std::uint32_t width, std::uint32_t height);

// The largest reduction 1/1, 1/2, 1/4 or 1/8 (as its denominator) at which
// neither side of a width x height picture falls below the edge it is to
// fill (or below itself, when it is smaller): a texture of that edge made
// from the reduced picture covers the same pixels of the whole one.
std::uint32_t CoveringDecodeDenominator(std::uint32_t width, std::uint32_t height, std::int32_t edge);
