#include "saver/picture/DecodeScale.h"

#include <initializer_list>

std::uint64_t ScaledDimension(std::uint32_t size, std::uint32_t denominator) {
    return (std::uint64_t{size} + denominator - 1) / denominator;
}

std::uint32_t DecodeScaleDenominator(std::uint32_t width, std::uint32_t height) {
    // Products of two 32-bit dimensions always fit 64 unsigned bits.
    constexpr auto limit = static_cast<std::uint64_t>(kMaxDecodedPixels);
    for (std::uint32_t denominator : {1u, 2u, 4u, 8u})
        if (ScaledDimension(width, denominator) * ScaledDimension(height, denominator) <= limit) return denominator;
    return 0;
}
