/*
 * Chooses how far a picture is reduced in decoding, trying denominators upwards from 1 against a
 * pixel limit or a wanted edge.
 */
#include "saver/picture/DecodeScale.h"

#include <initializer_list>

std::uint64_t ScaledDimension(std::uint32_t size, std::uint32_t denominator) {
    // Added in 64 bits so the sum cannot wrap: 1001 at an eighth is 1008 / 8 = 126.
    return (std::uint64_t{size} + denominator - 1) / denominator;
}

std::uint32_t DecodeScaleDenominator(std::uint32_t width, std::uint32_t height) {
    // Products of two 32-bit dimensions always fit 64 unsigned bits.
    constexpr auto limit = static_cast<std::uint64_t>(kMaxDecodedPixels);
    for (std::uint32_t denominator : {1u, 2u, 4u, 8u})
        if (ScaledDimension(width, denominator) * ScaledDimension(height, denominator) <= limit) return denominator;
    return 0;
}

std::uint32_t CoveringDecodeDenominator(std::uint32_t width, std::uint32_t height, std::int32_t edge) {
    const std::uint64_t fill = edge > 0 ? static_cast<std::uint64_t>(edge) : 1;
    const std::uint64_t wantWidth = width < fill ? width : fill, wantHeight = height < fill ? height : fill;
    std::uint32_t denominator = 1;
    // For 4000 × 3000 and edge 1024, 2000 × 1500 still covers but 1000 × 750 does not, so 2 is
    // returned.
    while (denominator < 8 && ScaledDimension(width, denominator * 2) >= wantWidth &&
           ScaledDimension(height, denominator * 2) >= wantHeight)
        denominator *= 2;
    return denominator;
}
