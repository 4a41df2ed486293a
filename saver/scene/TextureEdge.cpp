/*
 * Derives the texture edge in steps: the mean of the sides, rounded down to a power of two, then
 * capped by the program's limit and by the caller's.
 */
#include "saver/scene/TextureEdge.h"

#include "saver/picture/PictureLimits.h"

std::int32_t FloorPowerOfTwo(std::int32_t n) {
    // Counts the shifts that empty n, at most 16: 300 takes 9, giving 1 << 8 = 256. The cap keeps
    // the result at 32768 and ends the loop for negatives.
    int count = 0;
    while (n != 0 && count < 16) {
        n >>= 1;  // arithmetic: a negative n stays negative
        ++count;
    }
    return count == 0 ? 0 : std::int32_t{1} << (count - 1);
}

std::int32_t PictureTextureEdge(std::int32_t width, std::int32_t height) {
    // In 64 bits: two header fields near the 32-bit limits must not overflow.
    const std::int64_t mean = (static_cast<std::int64_t>(width) + height) / 2;
    const std::int32_t clamped = mean > INT32_MAX ? INT32_MAX : mean < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(mean);
    const std::int32_t edge = FloorPowerOfTwo(clamped);
    return edge > kMaxTextureEdge ? kMaxTextureEdge : edge;
}

std::int32_t TextureEdgeFor(std::int32_t width, std::int32_t height, std::int32_t maxTextureSize) {
    if (maxTextureSize < 1) return 0;
    const std::int32_t edge = PictureTextureEdge(width, height);
    return edge >= maxTextureSize ? maxTextureSize : edge;
}
