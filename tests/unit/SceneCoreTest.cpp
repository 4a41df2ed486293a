// The scene core as a scene window drives it, natively: a real show file
// read, the motion ticked until a page lands, the rest's refill planned and
// carried out on a model of the slots (which picture each holds, whether
// its texture was kept or decoded again), page after page. Galleries of 1,
// 2, 3 and 6 pictures, with and without a title picture; and a shape.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "saver/scene/SceneCore.h"
#include "tests/support/TempPath.h"
#include "tools/showmaker/ShowWriter.h"

namespace {

namespace fs = std::filesystem;

// A show file of count pictures, each a few distinct bytes (the core reads
// offsets, never the pictures themselves).
std::string WriteGallery(int count, bool titleFirst, std::int8_t pageStep) {
    ShowContent content;
    content.name = "Core";
    content.settings.faceCount = 0;
    content.settings.pictureCount = count;
    content.settings.keepOrder = 1;
    content.settings.titleFirst = titleFirst ? 1 : 0;
    content.settings.pageStep = pageStep;
    content.settings.pageDelay = 1;
    for (int i = 0; i < count; ++i) content.pictures.push_back(std::vector<std::uint8_t>(16 + i, 0xC0));
    const std::string path =
        test_support::TempPath("core-" + std::to_string(count) + (titleFirst ? "t" : "") + ".dat").string();
    std::string error;
    EXPECT_TRUE(WriteShowFile(path, content, error)) << error;
    return path;
}

// What a host holds in each slot: the picture and whether it has a texture.
struct Slot {
    std::int32_t picture = 0;
    bool textured = false;
};

struct Host {
    SceneCore core;
    std::array<Slot, kSlotCount> slots{};
    int decodes = 0;
    std::vector<std::int32_t> pictures;  // the show's picture offsets in stored order

    void Load(const CreationLoads& loads) {
        for (std::size_t k = 0; k < loads.size(); ++k) {
            if (!loads[k].load) continue;
            slots[k] = {loads[k].pictureOffset, loads[k].pictureOffset != 0};
            decodes += slots[k].textured ? 1 : 0;
        }
    }
    // Ticks until the page lands (the steps that showmaker lets a show have
    // land after every rest); false when it never does.
    bool TurnUntilLanded() {
        for (int tick = 0; tick < 100000; ++tick)
            if (TickScene(core)) return true;
        return false;
    }
    // The rest timer: kept textures move, the others go, the rest decode.
    void Refill() {
        std::array<std::int32_t, kSlotCount> held{};
        for (std::size_t j = 0; j < slots.size(); ++j) held[j] = slots[j].textured ? slots[j].picture : 0;
        const RefillPlan plan = PlanRefill(core, held);
        std::array<Slot, kSlotCount> next{};
        std::array<bool, kSlotCount> used{};
        for (std::size_t k = 0; k < next.size(); ++k) {
            const int from = plan.keptFrom[k];
            if (from < 0) continue;
            ASSERT_FALSE(used[static_cast<std::size_t>(from)]) << "an old slot serves one new slot";
            used[static_cast<std::size_t>(from)] = true;
            ASSERT_EQ(slots[static_cast<std::size_t>(from)].picture, plan.loads[k].pictureOffset);
            next[k] = slots[static_cast<std::size_t>(from)];
        }
        slots = next;
        CreationLoads fresh{};
        for (std::size_t k = 0; k < next.size(); ++k)
            if (plan.keptFrom[k] < 0) fresh[k] = plan.loads[k];
        Load(fresh);
        FinishRefill(core);
    }
    int Index(std::int32_t picture) const {
        for (std::size_t i = 0; i < pictures.size(); ++i)
            if (pictures[i] == picture) return static_cast<int>(i);
        return -1;
    }
};

struct GalleryCase {
    int count;
    bool titleFirst;
    std::int8_t pageStep;
};

void PrintTo(const GalleryCase& c, std::ostream* os) {
    *os << c.count << " pictures" << (c.titleFirst ? ", title first" : "") << ", page step " << int{c.pageStep};
}

class GalleryPlay : public testing::TestWithParam<GalleryCase> {};

// Page after page: the two pictures in view at a landing stay in view after
// the refill, keeping their textures (the landed page's back becomes the
// left page, the right page the new turning page's front); each new page
// shows the next pictures of the order; only pictures not in view decode.
TEST_P(GalleryPlay, KeepsThePicturesInViewAndTurnsToTheNextOnes) {
    const GalleryCase& c = GetParam();
    const std::string path = WriteGallery(c.count, c.titleFirst, c.pageStep);
    Host host;
    StartScene(host.core, 12345);
    ShowFile file(path.c_str());
    ASSERT_TRUE(file.IsOpen());
    const ShowHead head = ReadSceneShow(host.core, file);
    ASSERT_EQ(host.core.mode, ShowMode::Gallery);
    ASSERT_EQ(host.core.pictureCount, c.count);
    host.pictures.assign(host.core.order.begin(), host.core.order.begin() + c.count);
    host.Load(PlanFirstView(host.core, file, head.pictureTableOffset));
    EXPECT_EQ(FirstViewSlotCount(host.core), 3);
    // The first view: the turning page's front and back, the right page.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(host.Index(host.slots[static_cast<std::size_t>(k)].picture), k % c.count) << k;

    int backSlot = 1, rightSlot = 2;  // where the landed page's back and the right page are
    for (int refill = 0; refill < 8; ++refill) {
        SCOPED_TRACE("refill " + std::to_string(refill));
        ASSERT_TRUE(host.TurnUntilLanded());
        EXPECT_EQ(host.core.yAngle, 180u) << "a page lands flat";
        EXPECT_EQ(LandingRebuildsPages(host.core), refill > 0) << "the first page lands on the creation's pages";
        const Slot back = host.slots[static_cast<std::size_t>(backSlot)];
        const Slot right = host.slots[static_cast<std::size_t>(rightSlot)];
        const int decodesBefore = host.decodes;
        const int countBefore = host.core.pictureCount;
        host.Refill();
        if (testing::Test::HasFatalFailure()) return;
        const int count = host.core.pictureCount;
        if (c.titleFirst && refill == 0) {
            EXPECT_EQ(count, countBefore - 1) << "the title leaves the order";
        }
        if (count == 0) {
            for (const Slot& slot : host.slots) EXPECT_FALSE(slot.textured) << "no picture left: bare pages";
            break;
        }
        if (!(c.titleFirst && refill == 0)) {
            EXPECT_EQ(host.slots[1].picture, back.picture) << "the landed page's back is the left page";
            EXPECT_EQ(host.slots[2].picture, right.picture) << "the right page is the new page's front";
            EXPECT_TRUE(host.slots[1].textured && host.slots[2].textured) << "both keep their textures";
        }
        // Slots 1 to 4: the next four places of the order from the gallery's position.
        const std::int32_t position = host.core.galleryPosition - 2;
        for (int k = 1; k <= 4; ++k) {
            const int expected = static_cast<int>(((position + k) % count + count) % count);
            EXPECT_EQ(host.slots[static_cast<std::size_t>(k)].picture, host.core.order[static_cast<std::size_t>(expected)])
                << "slot " << k;
        }
        // Only what was not in view decodes: at most the two new page sides.
        EXPECT_LE(host.decodes - decodesBefore, c.titleFirst && refill == 0 ? 4 : 2);
        if (count == 1 && refill > 0) {
            EXPECT_EQ(host.decodes - decodesBefore, 0) << "one picture: nothing decodes again";
        }
        backSlot = 3;
        rightSlot = 4;
    }
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Galleries, GalleryPlay,
                         testing::Values(GalleryCase{1, false, -5}, GalleryCase{2, false, -5}, GalleryCase{3, false, -5},
                                         GalleryCase{6, false, -5}, GalleryCase{6, true, -5}, GalleryCase{2, true, -3},
                                         GalleryCase{1, true, -5}, GalleryCase{6, false, -1}));

// A shape spins every tick and never lands; its frame carries the angles.
TEST(SceneCore, AShapeTurnsEveryTickAndNeverLands) {
    ShowContent content;
    content.name = "Cube";
    content.settings.faceCount = 6;
    content.settings.pictureCount = 6;
    content.settings.spinXStep = 2;
    content.settings.spinYStep = -3;
    content.settings.orbitStep = 1;
    content.settings.orbitOn = 1;
    for (int i = 0; i < 6; ++i) content.pictures.push_back(std::vector<std::uint8_t>(20, 0xC0));
    const std::string path = test_support::TempPath("core-cube.dat").string();
    std::string error;
    ASSERT_TRUE(WriteShowFile(path, content, error)) << error;
    SceneCore core;
    StartScene(core, 99);
    const std::uint32_t tilt = core.orbitTilt;
    EXPECT_LT(tilt, 360u);
    ShowFile file(path.c_str());
    ReadSceneShow(core, file);
    EXPECT_EQ(FirstViewSlotCount(core), 6);
    for (int i = 0; i < 200; ++i) ASSERT_FALSE(TickScene(core));
    const FrameInputs frame = CurrentFrame(core);
    EXPECT_EQ(frame.mode, ShowMode::Cube);
    EXPECT_EQ(frame.xAngle, 400u % 360u);
    EXPECT_EQ(frame.yAngle, static_cast<std::uint32_t>((360 * 2 - 600) % 360));
    EXPECT_EQ(frame.orbitAngle, 200u);
    EXPECT_EQ(frame.orbitTilt, tilt);
    EXPECT_TRUE(frame.orbitOn);
    std::remove(path.c_str());
}

// Two scenes in one process are two states: one never moves the other.
TEST(SceneCore, TwoScenesKeepTheirOwnState) {
    SceneCore a, b;
    StartScene(a, 1);
    StartScene(b, 1);
    a.mode = b.mode = ShowMode::Cube;
    a.settings.spinXStep = 5;
    b.settings.spinXStep = 5;
    for (int i = 0; i < 10; ++i) TickScene(a);
    EXPECT_EQ(a.xAngle, 50u);
    EXPECT_EQ(b.xAngle, 0u);
    EXPECT_EQ(a.orbitTilt, b.orbitTilt) << "the same seed draws the same tilt";
}

// Every other monitor shows the same gallery from another point: its first
// pages show other pictures than the primary's, the title only on the
// primary, and page after page it still shows every other picture.
TEST(SceneCore, AnotherMonitorShowsOtherPagesOfTheSameGallery) {
    for (bool titleFirst : {false, true}) {
        const std::string path = WriteGallery(6, titleFirst, -60);
        std::vector<std::vector<std::int32_t>> firstViews;
        for (int view = 0; view < 3; ++view) {
            Host host;
            StartScene(host.core, 7);
            ShowFile file(path.c_str());
            const ShowHead head = ReadSceneShow(host.core, file);
            host.pictures.assign(host.core.order.begin(), host.core.order.begin() + host.core.pictureCount);
            StartFromView(host.core, view);
            host.Load(PlanFirstView(host.core, file, head.pictureTableOffset));
            const std::int32_t title = host.pictures[0];
            firstViews.push_back({host.slots[0].picture, host.slots[1].picture, host.slots[2].picture});
            std::vector<bool> seen(host.pictures.size());
            for (int page = 0; page < 8; ++page) {
                for (const Slot& slot : host.slots)
                    if (slot.textured) seen[static_cast<std::size_t>(host.Index(slot.picture))] = true;
                ASSERT_TRUE(host.TurnUntilLanded());
                host.Refill();
            }
            for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << "view " << view << ", picture " << i;
            if (titleFirst && view > 0) {
                EXPECT_FALSE(seen[0]) << "the title shows on the primary only";
            }
            if (titleFirst && view == 0) {
                EXPECT_EQ(firstViews.back()[0], title);
            }
        }
        for (int view = 1; view < 3; ++view)
            for (int earlier = 0; earlier < view; ++earlier)
                EXPECT_NE(firstViews[static_cast<std::size_t>(view)][0], firstViews[static_cast<std::size_t>(earlier)][0])
                    << "title first " << titleFirst << ": views " << earlier << " and " << view << " open on one page";
        std::remove(path.c_str());
    }
}

TEST(SceneCore, AnotherMonitorTurnsAShapeToAnotherSide) {
    std::vector<std::uint32_t> angles;
    for (int view = 0; view < 6; ++view) {
        SceneCore core;
        StartScene(core, 3);
        core.mode = ShowMode::Cube;
        StartFromView(core, view);
        angles.push_back(CurrentFrame(core).yAngle);
    }
    EXPECT_EQ(angles[0], 0u) << "the primary starts as the show says";
    for (std::size_t a = 0; a < angles.size(); ++a)
        for (std::size_t b = a + 1; b < angles.size(); ++b) EXPECT_NE(angles[a], angles[b]) << a << " and " << b;
}

}  // namespace
