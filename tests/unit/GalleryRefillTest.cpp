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
        if (titleFirst && position == 0) DropTitlePicture(order, count, position);
        const CreationLoads loads = PlanRefillSlots(order, count, position);
        EXPECT_FALSE(loads[0].load);
        EXPECT_FALSE(loads[5].load);
        position += 2;
        rows.push_back({View(loads), position});
    }
    return rows;
}

TEST(GalleryRefill, SixPicturesWithoutATitle) {
    const auto rows = PlayRefills(false, 3);
    EXPECT_EQ(rows[0].view, "P1 P2 P3 P4");
    EXPECT_EQ(rows[0].positionAfter, 2);
    EXPECT_EQ(rows[1].view, "P3 P4 P5 P0");
    EXPECT_EQ(rows[1].positionAfter, 4);
    EXPECT_EQ(rows[2].view, "P5 P0 P1 P2");
    EXPECT_EQ(rows[2].positionAfter, 6);
}

TEST(GalleryRefill, TheTitlePictureIsShownOnceThenDropped) {
    const auto rows = PlayRefills(true, 4);
    EXPECT_EQ(rows[0].view, "P1 P2 P3 P4");
    EXPECT_EQ(rows[0].positionAfter, 1);
    EXPECT_EQ(rows[1].view, "P3 P4 P5 P1");
    EXPECT_EQ(rows[1].positionAfter, 3);
    for (const Row& row : rows) EXPECT_EQ(row.view.find("P0"), std::string::npos) << row.view;
}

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

TEST(GalleryRefill, OnePictureFillsEveryPage) {
    PictureOrder order{};
    order[0] = 103;
    EXPECT_EQ(View(PlanRefillSlots(order, 1, 2)), "P3 P3 P3 P3");
}

}  // namespace
