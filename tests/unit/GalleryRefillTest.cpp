/*
 * Simulates the gallery's page turns with picture offsets only. A refill may first drop the title
 * picture, then plans which picture each slot loads, and the position moves on by 2. One group of
 * tests reads the plan as a row of picture names; the other keeps the pictures held from refill to
 * refill and counts how many must be decoded anew. Order, count and position are passed on
 * together, since dropping the title changes them for the next plan.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saver/show/GalleryRefill.h"

namespace {

// Six pictures P0 to P5 in stored order, offsets 100 to 105.
PictureOrder SixPictures() {
    PictureOrder order{};
    for (int i = 0; i < 6; ++i) order[static_cast<std::size_t>(i)] = 100 + i;
    return order;
}

// What the pages show after a refill: left resting page, turning page front
// and back, right resting page (slots 1 to 4), as picture names.
std::string View(const CreationLoads& loads) {
    std::string view;
    for (int slot = 1; slot <= 4; ++slot) {
        const SlotLoad& load = loads[static_cast<std::size_t>(slot)];
        view += load.load ? "P" + std::to_string(load.pictureOffset - 100) : "-";
        if (slot < 4) view += ' ';
    }
    return view;
}

// One refill: what the pages show and where the position stands after the step of 2.
struct Row {
    std::string view;
    std::int32_t positionAfter;
};

// Plays refills as the rest timer does: drop the title at the first refill,
// load slots 1 to 4, then galleryPosition + 2.
std::vector<Row> PlayRefills(bool titleFirst, int refills) {
    PictureOrder order = SixPictures();
    int count = 6;
    std::int32_t position = 0;
    std::vector<Row> rows;
    for (int i = 0; i < refills; ++i) {
        // Must come before the plan, which uses the shortened order. The drop sets the position to
        // -1 and the step makes it 1, so it is not 0 again and no second picture is dropped.
        if (titleFirst && position == 0) DropTitlePicture(order, count, position);
        const CreationLoads loads = PlanRefillSlots(order, count, position);
        EXPECT_FALSE(loads[0].load);
        EXPECT_FALSE(loads[5].load);
        position += 2;
        rows.push_back({View(loads), position});
    }
    return rows;
}

// Slot k shows picture (position + k) modulo the count: at position 2, slots 1 to 4 take 3, 4, 5
// and 6, and 6 wraps to P0.
TEST(GalleryRefill, SixPicturesWithoutATitle) {
    const auto rows = PlayRefills(false, 3);
    EXPECT_EQ(rows[0].view, "P1 P2 P3 P4");
    EXPECT_EQ(rows[0].positionAfter, 2);
    EXPECT_EQ(rows[1].view, "P3 P4 P5 P0");
    EXPECT_EQ(rows[1].positionAfter, 4);
    EXPECT_EQ(rows[2].view, "P5 P0 P1 P2");
    EXPECT_EQ(rows[2].positionAfter, 6);
}

// After the drop the order is P1 to P5 and the position -1, so slots 1 to 4 take indexes 0 to 3.
// At position 1 they take 2, 3, 4 and 5, and the last wraps to P1.
TEST(GalleryRefill, TheTitlePictureIsShownOnceThenDropped) {
    const auto rows = PlayRefills(true, 4);
    EXPECT_EQ(rows[0].view, "P1 P2 P3 P4");
    EXPECT_EQ(rows[0].positionAfter, 1);
    EXPECT_EQ(rows[1].view, "P3 P4 P5 P1");
    EXPECT_EQ(rows[1].positionAfter, 3);
    for (const Row& row : rows) EXPECT_EQ(row.view.find("P0"), std::string::npos) << row.view;
}

// With a count of 0 there is nothing to wrap around, so the plan must leave every slot empty, at
// position -1 as well as at 0.
TEST(GalleryRefill, AGalleryWithoutPicturesLoadsNothing) {
    PictureOrder order{};
    order[0] = 100;
    int count = 1;
    std::int32_t position = 0;
    DropTitlePicture(order, count, position);  // the title was the only picture
    EXPECT_EQ(count, 0);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(View(PlanRefillSlots(order, count, position)), "- - - -");
    EXPECT_EQ(View(PlanRefillSlots(order, 0, 0)), "- - - -");
}

// With a count of 1 each index wraps to 0. The name P3 comes from the offset 103, not from a place
// in the order.
TEST(GalleryRefill, OnePictureFillsEveryPage) {
    PictureOrder order{};
    order[0] = 103;
    EXPECT_EQ(View(PlanRefillSlots(order, 1, 2)), "P3 P3 P3 P3");
}

struct Returning {
    const char* what;
    int pictures;
    bool titleFirst;
    std::vector<int> decodes;  // pictures each refill has to decode
};

class Reuse : public testing::TestWithParam<Returning> {};

// The gallery from creation through several refills, each slot keeping the
// picture it took from the slot named, or decoding it anew.
TEST_P(Reuse, ARefillDecodesOnlyWhatIsNotInViewAlready) {
    const Returning& c = GetParam();
    PictureOrder order{};
    for (int i = 0; i < c.pictures; ++i) order[static_cast<std::size_t>(i)] = 100 + i;
    int count = c.pictures;
    std::int32_t position = 0;
    // The offset each slot holds, with 0 for an empty one; real offsets start at 100. At creation
    // slots 0 to 2 hold the first pictures, wrapped when there are fewer than three and with the
    // title still among them.
    std::array<std::int32_t, kSlotCount> held{};
    for (int k = 0; k < 3; ++k) held[static_cast<std::size_t>(k)] = order[static_cast<std::size_t>(k % count)];

    for (std::size_t refill = 0; refill < c.decodes.size(); ++refill) {
        if (c.titleFirst && position == 0) DropTitlePicture(order, count, position);
        const CreationLoads loads = PlanRefillSlots(order, count, position);
        const SlotSources sources = ReturningPictures(loads, held);
        // Built apart from `held`, because the sources name slots of the old arrangement and must
        // be read before any is replaced.
        std::array<std::int32_t, kSlotCount> next{};
        int decoded = 0;
        std::vector<int> used;
        for (std::size_t k = 0; k < kSlotCount; ++k) {
            if (!loads[k].load) {
                EXPECT_EQ(sources[k], -1) << c.what << ": an empty slot keeps nothing";
                continue;
            }
            // A negative source means that no old slot is left with this picture, so it has to be
            // decoded.
            if (sources[k] < 0) {
                ++decoded;
            } else {
                EXPECT_EQ(held[static_cast<std::size_t>(sources[k])], loads[k].pictureOffset) << c.what;
                // A picture moves out of its old slot, so two new slots must not name the same
                // one, even when both show the same picture.
                for (int u : used) EXPECT_NE(u, sources[k]) << c.what << ": one old slot serves one new slot";
                used.push_back(sources[k]);
            }
            next[k] = loads[k].pictureOffset;
        }
        EXPECT_EQ(decoded, c.decodes[refill]) << c.what << ", refill " << refill + 1;
        held = next;
        position += 2;
    }
}

// Six pictures: P0 to P2 are held and P1 to P4 wanted, so P3 and P4 are decoded. With one picture,
// three slots hold it and four want it, so a single extra copy is decoded and the later refills
// need none.
INSTANTIATE_TEST_SUITE_P(Galleries, Reuse,
                         testing::Values(Returning{"six pictures", 6, false, {2, 2, 2, 2}},
                                         Returning{"six with a title, five after it", 6, true, {2, 1, 1}},
                                         Returning{"three pictures", 3, false, {1, 1, 1}},
                                         Returning{"two pictures", 2, false, {1, 0, 0}},
                                         Returning{"one picture", 1, false, {1, 0, 0}}));

}  // namespace
