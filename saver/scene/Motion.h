#pragma once
// The arithmetic of motion: spin and orbit angles, the page angle of the
// gallery with its landing, and the two timers' periods. Angles are
// unsigned 32-bit degrees; steps are signed bytes from the show file.

#include <cstdint>

inline constexpr unsigned kMotionTimer = 1;
inline constexpr unsigned kRestTimer = 2;
inline constexpr std::uint32_t kLandedPageAngle = 180;

// angle + step (sign-extended, modulo 2^32), then the remainder by divisor.
std::uint32_t StepAngle(std::uint32_t angle, std::int8_t step, std::uint32_t divisor);

// Spin and orbit angles: a rising angle wraps from 359 to 0, a falling one
// from 0 to 359.
std::uint32_t StepShapeAngle(std::uint32_t angle, std::int8_t step);

struct PageTick {
    std::uint32_t yAngle;  // the page angle after the tick
    bool landed;           // exactly 180 and not moved off 270: the page rests
};

// One tick of the turning page. The angle never shows 270: where it would,
// it shows 271 and goes on from 270 (a step of -1 goes from 271 to 269).
PageTick StepPageAngle(std::uint32_t yAngle, std::int8_t pageStep);

// The page angle a new turn starts from after a rest: one step in.
std::uint32_t PageAngleAfterRest(std::int8_t pageStep);

// Milliseconds between motion ticks.
unsigned MotionPeriod(bool slowMotion);

// Milliseconds a landed page rests. The byte is taken as written, so 128 to
// 255 rest that many seconds rather than giving a negative period.
unsigned RestPeriod(std::int8_t pageDelay);
