// Facetry.scr full screen on shows that move: frames read from the GL window
// over time, with one solid colour per picture so a pixel tells which
// picture is where.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/e2e/scene/SceneCapture.h"
#include "tests/e2e/scene/SceneShow.h"

namespace {

using scene_e2e::ColorAt;
using scene_e2e::Frame;
using scene_e2e::kEntryColors;
using scene_e2e::PixelsFromCentre;
using scene_e2e::Rgb;
using scene_e2e::RunningSaver;
using scene_e2e::ShowFolder;
using scene_e2e::SolidShow;

constexpr int kUnknown = -1;

// The entry whose colour the pixel has, or kUnknown.
int EntryAt(const Frame& frame, int x, int y, int entries) {
    const Rgb p = frame.At(x, y);
    for (int k = 0; k < entries; ++k)
        if (scene_e2e::Near(p, kEntryColors[k])) return k;
    return kUnknown;
}

struct Sample {
    DWORD tick;
    int left, right;  // entries seen (right only for the gallery)
};

struct Stretch {
    int left, right;
    DWORD firstTick;
    int frames;
};

// Consecutive samples that saw the same thing, merged.
std::vector<Stretch> StretchesOf(const std::vector<Sample>& samples) {
    std::vector<Stretch> runs;
    for (const Sample& s : samples) {
        if (!runs.empty() && runs.back().left == s.left && runs.back().right == s.right)
            ++runs.back().frames;
        else
            runs.push_back(Stretch{s.left, s.right, s.tick, 1});
    }
    return runs;
}

// A quarter turn a tick about y, one tick every 1.2 s: the face in the
// centre runs through the four side pictures and is back at the first after
// four ticks, each face held for one tick's time. Each capture is stamped
// before and after it is read, so the test knows how closely it saw each
// change, however slow the captures are; a gap in which a whole tick could
// hide starts the watch again.
TEST(SceneMotion, ASlowCubeOfQuarterTurnsShowsItsFourSidesInTurnEveryTick) {
    ShowContent content = SolidShow(6, 6);
    content.settings.spinYStep = 90;
    content.settings.slowMotion = 1;
    const ShowFolder show("Quarter Cube", content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    ASSERT_FALSE(saver.FirstFrame("motion-cube-quarter").Empty());

    struct Seen {
        DWORD before, after;  // the frame was read between these ticks
        int entry;
    };
    // Faces held for a tick of 1200 ms need seven runs: the first and the
    // last are cut by the watch, five lie whole between them.
    constexpr std::size_t kRuns = 7;
    constexpr DWORD kTickHides = 1000;  // a gap this long could hold a whole tick
    std::vector<Seen> seen;
    std::size_t runs = 0;
    int restarts = 0;
    const DWORD start = GetTickCount();
    while (runs < kRuns && GetTickCount() - start < 60000) {
        const DWORD before = GetTickCount();
        const Frame frame = saver.Capture();
        const DWORD after = GetTickCount();
        ASSERT_FALSE(frame.Empty());
        if (!seen.empty() && after - seen.back().before > kTickHides) {
            seen.clear();
            runs = 0;
            ++restarts;
        }
        const int entry = EntryAt(frame, frame.width / 2, frame.height / 2, 6);
        if (seen.empty() || seen.back().entry != entry) ++runs;
        seen.push_back(Seen{before, after, entry});
        e2e::Pump(50);
    }
    ASSERT_GE(runs, kRuns) << "no unbroken watch of seven faces in a minute (" << restarts << " restarts)";

    // Runs of the same face: the index of each one's first and last capture.
    struct Run {
        int entry;
        std::size_t first, last;
    };
    std::vector<Run> faces;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (faces.empty() || faces.back().entry != seen[i].entry) faces.push_back(Run{seen[i].entry, i, i});
        else faces.back().last = i;
    }
    for (const Run& run : faces) {
        EXPECT_NE(run.entry, kUnknown) << "a face seen head-on shows one picture";
        EXPECT_NE(run.entry, 4) << "the top never turns to the front";
        EXPECT_NE(run.entry, 5) << "the bottom never turns to the front";
    }
    for (std::size_t i = 0; i + 4 < faces.size(); ++i) {
        EXPECT_EQ(faces[i + 4].entry, faces[i].entry) << "back at the same face after 360 / 90 ticks";
        for (std::size_t j = i + 1; j < i + 4; ++j) EXPECT_NE(faces[j].entry, faces[i].entry) << "four different sides";
    }
    // A whole run began after its first capture's predecessor was read and
    // ended before its successor's was: its time lies between what it
    // certainly covered and what it could have covered, and one tick of
    // 1200 ms must fit in there.
    for (std::size_t i = 1; i + 1 < faces.size(); ++i) {
        const long long shortest = static_cast<long long>(seen[faces[i].last].before) - seen[faces[i].first].after;
        const long long longest = static_cast<long long>(seen[faces[i + 1].first].after) - seen[faces[i].first - 1].before;
        EXPECT_LT(shortest, 1700) << "run " << i << " held longer than a tick";
        EXPECT_GT(longest, 800) << "run " << i << " held shorter than a tick";
    }
    EXPECT_TRUE(saver.CloseByKey()) << "destroyed while turning, the saver ends";
}

struct Speed {
    const char* name;
    bool slowMotion;
};

class SceneMotionSpeed : public testing::TestWithParam<Speed> {};

// One degree a tick for one second: forty ticks turn the cube far enough
// to change a good part of the frame, one slow tick at most hardly moves it.
TEST_P(SceneMotionSpeed, OneSecondTurnsTheCubeAsFarAsItsTickRateAllows) {
    ShowContent content = SolidShow(6, 6);
    content.settings.spinYStep = 1;
    content.settings.slowMotion = GetParam().slowMotion ? 1 : 0;
    const ShowFolder show(std::string("Speed Cube ") + GetParam().name, content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame first = saver.FirstFrame(std::string("motion-speed-") + GetParam().name);
    ASSERT_FALSE(first.Empty());
    e2e::Pump(1000);
    const Frame later = saver.Capture();
    ASSERT_FALSE(later.Empty());
    const int changed = ChangedPixels(first, later);
    if (GetParam().slowMotion)
        EXPECT_LT(changed, 1200) << "at most one 1-degree tick in a second";
    else
        EXPECT_GT(changed, 2500) << "about forty 1-degree ticks in a second";
    EXPECT_TRUE(saver.CloseByKey());
}

INSTANTIATE_TEST_SUITE_P(Rates, SceneMotionSpeed, testing::Values(Speed{"normal", false}, Speed{"slow", true}),
                         [](const testing::TestParamInfo<Speed>& param) { return std::string(param.param.name); });

// Four pictures P0..P3, a page that turns in six ticks and rests two
// seconds, long enough for two captures however slow the machine is.
// Landed first: P1 (the page's back) on the left, P2 on the right. The
// refill keeps that view and the next page turns: P3 lands on the left over
// P0 on the right. The page after that brings back P1 and P2.
TEST(SceneGallery, PagesTurnLandRestAndRefillWithTheNextPictures) {
    ShowContent content = SolidShow(0, 4);
    content.settings.pageStep = -30;
    content.settings.pageDelay = 2;
    const ShowFolder show("Turning Gallery", content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    ASSERT_FALSE(saver.FirstFrame("motion-gallery-first").Empty());
    const int cx = saver.width / 2, cy = saver.height / 2;
    const int pageWidth = static_cast<int>(PixelsFromCentre(4, 8, saver.height));
    const int pageHalfHeight = static_cast<int>(PixelsFromCentre(2, 8, saver.height));

    std::vector<Sample> samples;
    std::vector<Frame> landedOnP3;
    // Watched until three pages have landed and P3 was caught at rest, or
    // for half a minute.
    const auto restsSeen = [&samples] {
        int rests = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            if (samples[i].left == samples[i - 1].left && samples[i].right == samples[i - 1].right &&
                (i < 2 || samples[i - 1].left != samples[i - 2].left || samples[i - 1].right != samples[i - 2].right))
                ++rests;
        return rests;
    };
    const DWORD start = GetTickCount();
    while ((restsSeen() < 4 || landedOnP3.empty()) && GetTickCount() - start < 30000) {
        Frame frame = saver.Capture();
        ASSERT_FALSE(frame.Empty());
        const Sample s{GetTickCount(), EntryAt(frame, cx - pageWidth / 2, cy, 4), EntryAt(frame, cx + pageWidth / 2, cy, 4)};
        // The first of two such captures in a row may be the page's last
        // turning frame, over most of the left half; the second has landed.
        const bool p3Shown = s.left == 3 && s.right == 0;
        if (p3Shown && !samples.empty() && samples.back().left == 3 && samples.back().right == 0 && landedOnP3.empty())
            landedOnP3.push_back(std::move(frame));
        samples.push_back(s);
        e2e::Pump(50);
    }
    // Frames caught mid-turn are single; a rest holds for several captures.
    std::vector<Stretch> rests;
    for (const Stretch& run : StretchesOf(samples))
        if (run.frames >= 2 && (rests.empty() || rests.back().left != run.left || rests.back().right != run.right))
            rests.push_back(run);
    ASSERT_GE(rests.size(), 3u) << "at least three pages land in half a minute";
    for (std::size_t i = 0; i < rests.size(); ++i) {
        const bool first = (rests[i].left == 1 && rests[i].right == 2);
        const bool second = (rests[i].left == 3 && rests[i].right == 0);
        EXPECT_TRUE(first || second) << "rest " << i << " shows " << rests[i].left << " | " << rests[i].right;
        if (i > 0) {
            EXPECT_NE(rests[i].left, rests[i - 1].left) << "every refill brings the next pictures";
        }
    }

    ASSERT_FALSE(landedOnP3.empty()) << "P3 never landed: the refill did not load the next pictures";
    const Frame& landed = landedOnP3.front();
    landed.SavePng(std::string(FACETRY_E2E_SHOTS) + "/motion-gallery-refilled.png");
    // The landed page lies over the whole left half, the right page beside it.
    for (int x = cx - pageWidth + 10; x < cx - 6; x += pageWidth / 6) {
        EXPECT_TRUE(ColorAt(landed, x, cy, kEntryColors[3]));
        EXPECT_TRUE(ColorAt(landed, x, cy - pageHalfHeight + 10, kEntryColors[3]));
        EXPECT_TRUE(ColorAt(landed, x, cy + pageHalfHeight - 10, kEntryColors[3]));
        EXPECT_TRUE(ColorAt(landed, 2 * cx - x, cy, kEntryColors[0]));
    }
    EXPECT_TRUE(saver.CloseByKey()) << "destroyed while a page rests or turns, the saver ends";
}

bool LitGrey(Rgb p) {
    return p.red > 100 && std::abs(p.red - p.green) < 10 && std::abs(p.red - p.blue) < 10;
}

// A gallery whose one picture is the title: the first refill drops it and
// no picture is left. The pages go on turning, drawn untextured.
TEST(SceneGallery, WithOnlyTheTitlePictureThePagesTurnOnUntextured) {
    ShowContent content = SolidShow(0, 1);
    content.settings.titleFirst = 1;
    content.settings.pageStep = -30;
    content.settings.pageDelay = 1;
    const ShowFolder show("Title Gallery", content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame first = saver.FirstFrame("motion-title-first");
    ASSERT_FALSE(first.Empty());
    const int cx = saver.width / 2, cy = saver.height / 2;
    const int pageWidth = static_cast<int>(PixelsFromCentre(4, 8, saver.height));
    EXPECT_TRUE(ColorAt(first, cx + pageWidth / 2, cy, kEntryColors[0])) << "before the first refill: the title";

    bool greyBoth = false;
    const DWORD start = GetTickCount();
    while (!greyBoth && GetTickCount() - start < 6000) {
        e2e::Pump(200);
        const Frame frame = saver.Capture();
        ASSERT_FALSE(frame.Empty());
        greyBoth = LitGrey(frame.At(cx - pageWidth / 2, cy)) && LitGrey(frame.At(cx + pageWidth / 2, cy));
        if (greyBoth) frame.SavePng(std::string(FACETRY_E2E_SHOTS) + "/motion-title-dropped.png");
    }
    EXPECT_TRUE(greyBoth) << "after the drop both pages lie untextured";
    EXPECT_TRUE(IsWindow(saver.scene));
    EXPECT_TRUE(saver.CloseByKey());
}

}  // namespace
