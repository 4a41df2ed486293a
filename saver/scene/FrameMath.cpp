/*
 * Turns a distance index into a z offset from one of two tables, and a window size into an aspect
 * ratio.
 */
#include "saver/scene/FrameMath.h"

namespace {

constexpr double kShapeDistances[4] = {-12.0, -22.0, -26.0, -32.0};
constexpr double kGalleryDistances[4] = {-8.0, -10.0, -14.0, -18.0};

// Keeps both table reads in bounds: index 7 becomes 3, so ShapeDistance gives -32.
int TableIndex(int distanceIndex) { return distanceIndex < 0 ? 0 : distanceIndex > 3 ? 3 : distanceIndex; }

}  // namespace

double ShapeDistance(int distanceIndex) { return kShapeDistances[TableIndex(distanceIndex)]; }

double GalleryDistance(int distanceIndex) { return kGalleryDistances[TableIndex(distanceIndex)]; }

double AspectRatio(int width, int height) {
    return static_cast<double>(width) / static_cast<double>(height == 0 ? 1 : height);
}
