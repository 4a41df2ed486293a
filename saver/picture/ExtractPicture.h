#pragma once
// One picture of the show file, a JPEG stream at an absolute offset, becomes
// a 24-bit bottom-up bitmap: a bitmap file, or the packed bitmap itself.

#include <cstdint>

#include "saver/picture/BitmapFile.h"

// Returns 1 when the bitmap file has been written, 0 on failure. The show
// file is opened for shared reading; the bitmap file is created or
// truncated. Decoder messages go to the standard error stream only.
// A picture of more than kMaxDecodedPixels is written at the smallest of
// the decoder's reductions (1/2, 1/4, 1/8) that brings it within them; one
// still larger at an eighth fails and leaves the bitmap file empty. So does
// a stream of more scans than MaxJpegScans allows (PictureLimits.h), as
// soon as the scan past the limit begins.
std::int32_t ExtractPicture(const char* showFilePath, const char* bitmapFilePath, std::int32_t pictureOffset);

// The same picture decoded straight into the packed bitmap that
// LoadBitmapFile gives for that bitmap file, byte for byte, without the
// file between them: one block, the rows in their final places as they are
// decoded. Null where ExtractPicture fails, or when the block cannot be
// had. Safe to call on several threads at once. Release with FreeBitmap.
// With a coverEdge, a picture comes out of the decoder at the largest
// reduction that still covers a texture of that edge (and never larger than
// the size bound allows): what a texture made for the screen needs.
BitmapInfoHeader* ExtractPackedBitmap(const char* showFilePath, std::int32_t pictureOffset,
                                      std::int32_t coverEdge = 0);
