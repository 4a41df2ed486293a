#pragma once
// One picture of the show file, a JPEG stream at an absolute offset, becomes
// a 24-bit bottom-up bitmap file (the temporary bitmap file).

#include <cstdint>

// Returns 1 when the bitmap file has been written, 0 on failure. The show
// file is opened for shared reading; the bitmap file is created or
// truncated. Decoder messages go to the standard error stream only.
std::int32_t ExtractPicture(const char* showFilePath, const char* bitmapFilePath, std::int32_t pictureOffset);
