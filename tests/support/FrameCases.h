#pragma once
// Which picture every face shows, frame by frame: the cases of the frame
// table that each host of the scene runs (the Windows scene window under
// Wine and the Linux host natively). A case is a show of one solid colour
// per picture entry, stepped by timer ticks ('1' motion, '2' rest) so every
// angle is known; textured faces show their picture's colour as it is
// (decal), so a pixel tells which picture lies where.

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/FramePixels.h"
#include "tools/showmaker/ShowWriter.h"

namespace frame_cases {

using scene_e2e::Frame;

// The frame every case is drawn into.
inline constexpr int kWidth = 320, kHeight = 240;

inline constexpr int kBlack = -1;
inline constexpr int kGrey = -2;  // a face without a texture, in its lit colour

// A point of the view as the tangent of its angle off the view axis, x to
// the right and y up: a point (x, y) at distance z ahead lies at (x/z, y/z).
struct Probe {
    double x, y;
    int expected;  // a picture entry, kBlack or kGrey
};

// The mean position of the pixels of one picture's colour, at this distance
// from the centre (in the same tangent units).
struct Ring {
    int entry;
    double radius;
};

// Timer ticks one after another ('1' motion, '2' rest), then a frame, and
// what it must show.
struct Stage {
    const char* timers;
    std::vector<Probe> probes;
    std::vector<Ring> rings = {};
    std::vector<int> present = {};  // entries that must show somewhere
};

struct FrameCase {
    const char* name;
    int faceCount;
    int entries;
    unsigned missing;  // bit k: entry k has no picture
    int spinX, spinY, orbitStep, pageStep;
    int orbitOn, extraCopies, distanceIndex, galleryTilt;
    std::vector<Stage> stages;
    unsigned broken = 0;  // bit k: entry k's data is not a picture at all
};

extern const std::vector<FrameCase> kCases;

// The case's show: keep order, one-second page delay, 64 x 48 pictures.
ShowContent ShowOf(const FrameCase& c);

// What the frame shows wrongly after a stage, one line each, every line
// beginning with `when`; empty when the frame shows what the stage asks.
std::vector<std::string> StageFailures(const Frame& frame, const Stage& stage, const std::string& when);

// A failed case names itself and its show, not 64 bytes of its struct.
void PrintTo(const FrameCase& c, std::ostream* os);

}  // namespace frame_cases
