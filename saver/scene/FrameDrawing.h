#pragma once
// One frame of the show: camera at the viewing distance, the orbit, the
// light, the spin and the list calls; up to two extra copies of a shape.

#include <cstdint>

#include "saver/show/PictureSequencing.h"

struct FrameInputs {
    ShowMode mode = ShowMode::Unknown;
    int distanceIndex = 0;
    bool orbitOn = false;
    int extraCopies = 0;
    int galleryTilt = 0;
    std::uint32_t xAngle = 0, yAngle = 0, zAngle = 0, orbitAngle = 0, orbitTilt = 0;
};

// Clears the buffers and draws the scene; the context is current. The
// caller flushes and swaps.
void DrawScene(const FrameInputs& frame);
