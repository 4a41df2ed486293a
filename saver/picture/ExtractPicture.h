#pragma once
// One picture of the show file, a JPEG stream at an absolute offset, becomes
// a 24-bit bottom-up bitmap file (the temporary bitmap file).

#include <cstdint>

// Returns 1 when the bitmap file has been written, 0 on failure. The show
// file is opened for shared reading; the bitmap file is created or
// truncated. Decoder messages go to the standard error stream only.
// A picture of more than kMaxDecodedPixels is written at the smallest of
// the decoder's reductions (1/2, 1/4, 1/8) that brings it within them; one
// still larger at an eighth fails and leaves the bitmap file empty.
std::int32_t ExtractPicture(const char* showFilePath, const char* bitmapFilePath, std::int32_t pictureOffset);
