/*
 * Steps angles in unsigned arithmetic, where the choice of divisor decides which way a sum wraps,
 * and turns show settings into timer periods.
 */
#include "saver/scene/Motion.h"

namespace {

// With this divisor a sum that fell below 0 (by at most 360) is raised by
// 360; every other sum stays as it is.
constexpr std::uint32_t kDownDivisor = 0xFFFFFFFFu - 360u + 1u;

}  // namespace

std::uint32_t StepAngle(std::uint32_t angle, std::int8_t step, std::uint32_t divisor) {
    const std::uint32_t sum = angle + static_cast<std::uint32_t>(static_cast<std::int32_t>(step));
    return sum % divisor;
}

std::uint32_t StepShapeAngle(std::uint32_t angle, std::int8_t step) {
    // Stepping 2 by -5 gives 2^32 - 3, and the remainder by 2^32 - 360 is 357.
    return StepAngle(angle, step, step >= 0 ? 360u : kDownDivisor);
}

PageTick StepPageAngle(std::uint32_t yAngle, std::int8_t pageStep) {
    const std::uint32_t a = StepAngle(yAngle, pageStep, kDownDivisor);
    const std::uint32_t step = static_cast<std::uint32_t>(static_cast<std::int32_t>(pageStep));
    // With step 5, 265 reaches 270 and shows 271; the next sum, 276, equals step + 271 and becomes
    // 275, as if counted from 270. Step -1 is tested first because its 270 would also match that
    // second test.
    if (a == 270 && pageStep == -1) return {269, false};
    if (a == step + 271u) return {step + 270u, false};
    if (a == 270) return {271, false};
    return {a, a == kLandedPageAngle};
}

std::uint32_t PageAngleAfterRest(std::int8_t pageStep) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(pageStep) + 360);
}

unsigned MotionPeriod(bool slowMotion) { return slowMotion ? 1200u : 25u; }

// Going through the unsigned byte first turns -56 into 200, so 200000 ms.
unsigned RestPeriod(std::int8_t pageDelay) { return static_cast<unsigned>(static_cast<std::uint8_t>(pageDelay)) * 1000u; }
