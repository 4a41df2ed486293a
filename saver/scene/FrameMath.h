#pragma once
// The numbers a frame is drawn with: viewing distances, the projection's
// aspect ratio, and angles as glRotated takes them.

#include <cstdint>

// Distance of the scene in front of the eye (negative: the camera looks
// down -z). An index outside 0 to 3 takes the nearest end of the table.
double ShapeDistance(int distanceIndex);
double GalleryDistance(int distanceIndex);

// width / height for the projection; a height of 0 (a window shrunk to
// nothing) counts as 1, so no division by zero reaches the projection.
double AspectRatio(int width, int height);

// An unsigned 32-bit angle as the real value glRotated gets.
inline double Degrees(std::uint32_t angle) { return static_cast<double>(angle); }
