#pragma once
// The side picture of the setup's welcome and finish pages, made from the
// show itself: the picture that the saver shows first, cut to the pages'
// tall frame and written as the bitmap file that makensis packs.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/showmaker/PictureMaker.h"

// The frame the pages give the picture, in pixels at 96 DPI.
inline constexpr int kSidePictureWidth = 164;
inline constexpr int kSidePictureHeight = 314;

// The picture that the saver shows first from the show at showPath (UTF-8),
// decoded by the saver's own pipeline: the lowest face of a shape whose
// picture loads, or the first gallery page in stored order (the title
// picture; a shuffled gallery starts anywhere, and the setup keeps to one).
// An empty picture when the show has none that loads; false with the
// reason in error when the show cannot be read at all.
bool FirstShownPicture(const std::string& showPath, RgbImage& picture, std::string& error);

// The square from which the setup cuts the side picture for a frame that a
// scaled screen makes larger, of any proportions: twice the frame's height.
inline constexpr int kSideSquareSize = 2 * kSidePictureHeight;

// The picture's centred part of a width x height frame's proportions,
// area-averaged to exactly that size (a smaller part is enlarged by
// repeating its pixels); plain black, the saver's own backdrop, for an empty
// picture.
RgbImage SidePicture(const RgbImage& picture, int width = kSidePictureWidth, int height = kSidePictureHeight);

// The bytes of a 24-bit bitmap file of the image (rows bottom-up, BGR).
std::vector<std::uint8_t> BitmapFileBytes(const RgbImage& image);

// Writes the side picture of the show at showPath to bmpPath, and its
// kSideSquareSize square to squareBmpPath (all UTF-8). False with the reason
// when the show cannot be read or a file written.
bool WriteSidePictures(const std::string& showPath, const std::string& bmpPath, const std::string& squareBmpPath,
                       std::string& error);
