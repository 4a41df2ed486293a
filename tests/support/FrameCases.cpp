#include "tests/support/FrameCases.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace frame_cases {

namespace {

using scene_e2e::kEntryColors;
using scene_e2e::Rgb;

std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

const double kPixelsPerUnit = kHeight / 2.0 / std::tan(27.5 * 3.14159265358979 / 180.0);

int PixelX(double x) { return kWidth / 2 + static_cast<int>(std::lround(x * kPixelsPerUnit)); }
int PixelY(double y) { return kHeight / 2 - static_cast<int>(std::lround(y * kPixelsPerUnit)); }

bool IsGrey(Rgb p) { return p.red > 100 && std::abs(p.red - p.green) < 10 && std::abs(p.red - p.blue) < 10; }

bool Shows(Rgb p, int expected) {
    if (expected == kBlack) return scene_e2e::IsBlack(p);
    if (expected == kGrey) return IsGrey(p);
    return scene_e2e::Near(p, kEntryColors[expected]);
}

std::string Describe(int expected) {
    if (expected == kBlack) return "black";
    if (expected == kGrey) return "untextured grey";
    return "picture " + std::to_string(expected);
}

}  // namespace

ShowContent ShowOf(const FrameCase& c) {
    ShowContent content;
    content.name = "Frames";
    content.settings.faceCount = static_cast<std::int8_t>(c.faceCount);
    content.settings.pictureCount = c.entries;
    content.settings.keepOrder = 1;
    content.settings.spinXStep = static_cast<std::int8_t>(c.spinX);
    content.settings.spinYStep = static_cast<std::int8_t>(c.spinY);
    content.settings.spinZStep = 0;
    content.settings.orbitStep = static_cast<std::int8_t>(c.orbitStep);
    content.settings.pageStep = static_cast<std::int8_t>(c.pageStep);
    content.settings.pageDelay = 1;
    content.settings.orbitOn = static_cast<std::int8_t>(c.orbitOn);
    content.settings.extraCopies = static_cast<std::int8_t>(c.extraCopies);
    content.settings.distanceIndex = static_cast<std::int8_t>(c.distanceIndex);
    content.settings.galleryTilt = static_cast<std::int8_t>(c.galleryTilt);
    for (int k = 0; k < c.entries; ++k) {
        if (c.missing & (1u << k))
            content.pictures.emplace_back(std::nullopt);
        else if (c.broken & (1u << k))
            content.pictures.emplace_back(std::vector<std::uint8_t>{'n', 'o', ' ', 'J', 'P', 'E', 'G'});
        else
            content.pictures.emplace_back(scene_e2e::SolidJpeg(64, 48, kEntryColors[k % 6]));
    }
    return content;
}

std::vector<std::string> StageFailures(const Frame& frame, const Stage& stage, const std::string& when) {
    std::vector<std::string> failures;
    for (const Probe& probe : stage.probes) {
        const Rgb p = frame.At(PixelX(probe.x), PixelY(probe.y));
        if (!Shows(p, probe.expected))
            failures.push_back(when + ", at (" + Number(probe.x) + ", " + Number(probe.y) + "): " +
                               std::to_string(p.red) + "," + std::to_string(p.green) + "," + std::to_string(p.blue) +
                               ", expected " + Describe(probe.expected));
    }
    for (const Ring& ring : stage.rings) {
        double sumX = 0, sumY = 0;
        int count = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (Shows(frame.At(x, y), ring.entry)) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
        if (count <= 20) {
            failures.push_back(when + ": picture " + std::to_string(ring.entry) + " is not in view");
            continue;
        }
        const double radius = std::hypot(sumX / count - kWidth / 2.0, sumY / count - kHeight / 2.0);
        if (std::abs(radius - ring.radius * kPixelsPerUnit) > 2.5)
            failures.push_back(when + ": picture " + std::to_string(ring.entry) + " lies " + Number(radius) +
                               " pixels off the centre, not " + Number(ring.radius * kPixelsPerUnit));
    }
    for (int entry : stage.present) {
        int count = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) count += Shows(frame.At(x, y), entry) ? 1 : 0;
        if (count <= 20) failures.push_back(when + ": picture " + std::to_string(entry) + " shows nowhere");
    }
    return failures;
}

namespace {

const Probe Centre(int expected) { return Probe{0, 0, expected}; }

// The gallery's pages at distance 8: the right one spans x 0 to 0.5, y -0.25
// to 0.25. Mid-turn at 300 degrees the page stands up from the spine out to
// x 0.44, in front of the right resting page; its far edge shows beside it.
const Probe Left(int expected) { return Probe{-0.25, 0, expected}; }
const Probe Right(int expected) { return Probe{0.25, 0, expected}; }
const Probe BySpine(int expected) { return Probe{0.05, 0, expected}; }
const Probe FarRight(int expected) { return Probe{0.485, 0, expected}; }

// The cube at distance 32 orbiting a quarter turn out: on the view axis, 39
// ahead, its top (the face 37 ahead, 2 across each way) towards the viewer
// and turned about the axis by the orbit's random tilt. Inside the circle
// the face always covers, outside the one it never reaches.
std::vector<Probe> TopFaceOnTheAxis() {
    const double inner = 0.9 * 2 / 37.0, outer = 1.15 * 2 * std::sqrt(2.0) / 37.0;
    return {Centre(4),           Probe{inner, 0, 4},  Probe{-inner, 0, 4}, Probe{0, inner, 4},
            Probe{0, -inner, 4}, Probe{outer, 0, kBlack}, Probe{-outer, 0, kBlack}, Probe{0, outer, kBlack},
            Probe{0, -outer, kBlack}};
}

}  // namespace

const std::vector<FrameCase> kCases = {
    // name, faceCount, entries, missing, spinX, spinY, orbitStep, pageStep, orbitOn, copies, distance, tilt
    {"CubeAroundY", 6, 6, 0, 0, 90, 0, 0, 0, 0, 0, 0,
     {{"", {Centre(0)}}, {"1", {Centre(2)}}, {"1", {Centre(1)}}, {"1", {Centre(3)}}, {"1", {Centre(0)}}}},
    {"CubeTopAndBottom", 6, 6, 0, 90, 0, 0, 0, 0, 0, 0, 0, {{"1", {Centre(4)}}, {"11", {Centre(5)}}}},
    // A later face from an empty slot shows the picture bound before it.
    {"CubeRightWithoutPicture", 6, 6, 1u << 3, 0, -90, 0, 0, 0, 0, 0, 0, {{"1", {Centre(2)}}}},
    // An empty first slot leaves its face untextured, and the back after it.
    {"CubeFrontAndBackWithoutPictures", 6, 6, 0b11, 0, 90, 0, 0, 0, 0, 0, 0,
     {{"", {Centre(kGrey)}}, {"1", {Centre(2)}}, {"1", {Centre(kGrey)}}, {"1", {Centre(3)}}}},
    // Pictures that do not decode, among others that do, leave their slots
    // as empty as pictures that are not there.
    {"CubeWithBrokenPictures", 6, 6, 0, 0, 90, 0, 0, 0, 0, 0, 0,
     {{"", {Centre(kGrey)}}, {"1", {Centre(2)}}, {"1", {Centre(1)}}, {"1", {Centre(2)}}}, 0b1001},
    {"PyramidSides", 5, 5, 0, 0, 90, 0, 0, 0, 0, 0, 0,
     {{"", {Centre(0)}}, {"1", {Centre(2)}}, {"1", {Centre(1)}}, {"1", {Centre(3)}}}},
    {"PyramidBase", 5, 5, 0, -90, 0, 0, 0, 0, 0, 0, 0, {{"1", {Centre(4)}}}},
    {"PanelFrontAndBack", 2, 2, 0, 0, 90, 0, 0, 0, 0, 0, 0, {{"", {Centre(0)}}, {"11", {Centre(1)}}}},
    {"PanelBackWithoutPicture", 2, 2, 1u << 1, 0, 90, 0, 0, 0, 0, 0, 0, {{"11", {Centre(0)}}}},
    {"PanelFrontWithoutPicture", 2, 2, 1u << 0, 0, 90, 0, 0, 0, 0, 0, 0,
     {{"", {Centre(kGrey)}}, {"11", {Centre(1)}}}},
    // On the orbit at angle 0 the cube lies 7 off the centre, its front 30 ahead.
    {"OrbitStandingStill", 6, 6, 0, 0, 0, 0, 0, 1, 0, 3, 0, {{"", {Centre(kBlack)}, {{0, 7 / 30.0}}}}},
    {"OrbitQuarterTurn", 6, 6, 0, 0, 0, 90, 0, 1, 0, 3, 0, {{"1", TopFaceOnTheAxis()}}},
    // The first copy a quarter turn out: 7 off the centre in the view plane,
    // turned so that its right face (picture 3) looks at the viewer.
    {"FirstExtraCopy", 6, 6, 0, 0, 0, 90, 0, 0, 1, 3, 0, {{"1", {Centre(0)}, {{3, 7 / 30.0}}}}},
    // The second copy, turned half about (1, 1, 1), shows its right, top and back.
    {"SecondExtraCopy", 6, 6, 0, 0, 0, 90, 0, 0, 2, 3, 0, {{"1", {Centre(0)}, {}, {1, 3, 4}}}},
    // Six pictures, six ticks to a landing: 300, 240, 180; after a rest 240, 180.
    {"GalleryLandsAndRefills", 0, 6, 0, 0, 0, 0, -60, 0, 0, 0, 0,
     {{"", {Right(0), Left(kBlack)}},
      {"111", {Left(1), Right(2)}},
      {"2", {Left(1), BySpine(2), FarRight(4)}},
      {"11", {Left(3), Right(4)}},
      {"2", {Left(3), BySpine(4), FarRight(0)}},
      {"11", {Left(5), Right(0)}}}},
    {"GalleryOfTwo", 0, 2, 0, 0, 0, 0, -60, 0, 0, 0, 0,
     {{"", {Right(0)}}, {"111", {Left(1), Right(0)}}, {"2", {Left(1), BySpine(0), FarRight(0)}}, {"11", {Left(1), Right(0)}}}},
    {"GalleryBackWithoutPicture", 0, 3, 1u << 1, 0, 0, 0, -60, 0, 0, 0, 0, {{"111", {Left(0), Right(2)}}}},
    {"GalleryRefilledWithABrokenPicture", 0, 6, 0, 0, 0, 0, -60, 0, 0, 0, 0,
     {{"111", {Left(1), Right(2)}}, {"2", {Left(1), BySpine(2), FarRight(4)}}, {"11", {Left(2), Right(4)}}},
     1u << 3},
    // Tilted 30 degrees, the page's top edge lies 9 ahead at height 1.73 and
    // its bottom edge 7 ahead at -1.73.
    {"GalleryTilted", 0, 6, 0, 0, 0, 0, -60, 0, 0, 0, 30,
     {{"",
       {Probe{0.25, 0.17, 0}, Probe{0.25, 0.215, kBlack}, Probe{0.25, -0.235, 0}, Probe{0.25, -0.27, kBlack}}}}},
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name << " (faceCount " << c.faceCount << ", " << c.entries << " entries";
    if (c.missing) *os << ", missing 0x" << std::hex << c.missing << std::dec;
    if (c.broken) *os << ", broken 0x" << std::hex << c.broken << std::dec;
    *os << ", timers";
    for (const Stage& stage : c.stages) *os << " \"" << stage.timers << "\"";
    *os << ")";
}

}  // namespace frame_cases
