/*
 * Checks how pictures are put in sequence: the random numbers, the shuffle that draws them, the
 * mapping of a running number to a position, and the picture each slot loads at creation. Tests
 * that need a show compose one, write it to a scratch file and read it back: first the head, then,
 * through the head's table offset, the picture order, which goes with a count into the slot plan.
 * Offsets read one by one from the same table serve as the expected values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "saver/show/PictureSequencing.h"
#include "tests/support/TempPath.h"
#include "tools/showmaker/ShowWriter.h"

namespace {

// Pictures stand for themselves here: distinct byte strings at distinct
// offsets, so an order of offsets tells which entry went where.
std::vector<std::uint8_t> Picture(int k) { return std::vector<std::uint8_t>(16 + static_cast<std::size_t>(k), 0xD8); }

// Lives as long as the file it wrote. Declare it before the ShowFile that opens the path: locals
// are destroyed in reverse order, so the file is then removed after the ShowFile is gone.
class ScratchShow {
public:
    explicit ScratchShow(const ShowContent& content) {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterised test's name ends in a slash and its index, which would turn the file
        // name into a folder that does not exist.
        for (char& c : name)
            if (c == '/') c = '_';
        path = test_support::TempPath("seq-" + name + ".dat").string();
        std::vector<std::uint8_t> bytes;
        std::string error;
        // An ASSERT cannot be used in a constructor, so a failed composition is reported here and
        // the test still runs on with whatever bytes there are.
        EXPECT_TRUE(ComposeShow(content, bytes, error)) << error;
        // The stream is closed when the constructor ends, so the bytes are in the file before a
        // test opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~ScratchShow() { std::filesystem::remove(path); }
    const char* Path() const { return path.c_str(); }

private:
    std::string path;
};

// The number of table entries and the count claimed in the head are separate, so a test can claim
// more pictures than there are (3 and 5000) or none at all (2 and 0).
ShowContent Gallery(int entries, std::int32_t pictureCount) {
    ShowContent content;
    content.name = "Sequence";
    content.settings.faceCount = 0;
    content.settings.pictureCount = pictureCount;
    for (int k = 0; k < entries; ++k) content.pictures.emplace_back(Picture(k));
    return content;
}

// Offsets of the table's entries as the file holds them.
std::vector<std::int32_t> TableOffsets(ShowFile& file, const ShowHead& head, int entries) {
    std::vector<std::int32_t> offsets;
    for (int k = 0; k < entries; ++k) offsets.push_back(ReadPictureOffset(file, head.pictureTableOffset, k));
    return offsets;
}

// These are the values the Microsoft C runtime's rand gives after srand(1), so the generator must
// match that sequence number for number.
TEST(PseudoRandom, FollowsTheLinearCongruenceFromItsSeed) {
    PseudoRandom random;
    random.Seed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724};
    for (int value : expected) EXPECT_EQ(random.Next(), value);

    // Seeding again must drop the state left by the six draws above.
    random.Seed(12345);
    const int fromOther[] = {7584, 19164, 25795, 22125, 5828, 23405};
    for (int value : fromOther) EXPECT_EQ(random.Next(), value);
}

TEST(PseudoRandom, StaysWithinFifteenBitsForAnySeed) {
    PseudoRandom random;
    random.Seed(0xFFFFFFFFu);
    for (int i = 0; i < 10000; ++i) {
        const int value = random.Next();
        ASSERT_GE(value, 0);
        // 32767 is the largest 15-bit value. The ASSERT ends the test at the first value out of
        // range instead of reporting thousands.
        ASSERT_LE(value, 32767);
    }
}

struct ShuffleCase {
    int count;
    bool titleFirst;
    std::vector<int> expected;  // which original position ends up where
    // One draw per position that takes part: count of them, one fewer when the title stays in
    // front, none when nothing is left to shuffle.
    int draws;
};

class Shuffle : public testing::TestWithParam<ShuffleCase> {};

TEST_P(Shuffle, SwapsEachPositionWithOneDrawnOverTheWholeRange) {
    const ShuffleCase& c = GetParam();
    auto order = std::make_unique<PictureOrder>();
    // Each entry carries its original position plus 1000, so the value found later tells where it
    // came from.
    for (int k = 0; k < c.count; ++k) (*order)[static_cast<std::size_t>(k)] = 1000 + k;
    PseudoRandom random;
    random.Seed(1);
    ShufflePictureOrder(*order, c.count, c.titleFirst, random);
    for (int k = 0; k < c.count; ++k)
        EXPECT_EQ((*order)[static_cast<std::size_t>(k)], 1000 + c.expected[static_cast<std::size_t>(k)]) << "position " << k;

    // The jukebox draws next from the same sequence: exactly `draws` values
    // must have been used.
    PseudoRandom fresh;
    fresh.Seed(1);
    for (int i = 0; i < c.draws; ++i) fresh.Next();
    EXPECT_EQ(random.Next(), fresh.Next());
}

// With seed 1 the first case draws 41, 18467, 6334, 26500, 19169, 15724; modulo 6 these are 5, 5,
// 4, 4, 5, 4. Swapping positions 0 to 5 in turn with those gives 5 0 4 2 3 1. With the title
// first, positions 1 to 5 swap with 1 plus the draw modulo 5, that is 2, 3, 5, 1, 5, giving 0 4 3
// 5 2 1. A swap with itself still uses up a draw.
INSTANTIATE_TEST_SUITE_P(Orders, Shuffle,
                         testing::Values(ShuffleCase{6, false, {5, 0, 4, 2, 3, 1}, 6},
                                         ShuffleCase{6, true, {0, 4, 3, 5, 2, 1}, 5},
                                         ShuffleCase{4, false, {0, 3, 2, 1}, 4},
                                         ShuffleCase{1, true, {0}, 0},
                                         ShuffleCase{2, true, {0, 1}, 1},
                                         ShuffleCase{1, false, {0}, 1},
                                         ShuffleCase{0, false, {}, 0},
                                         ShuffleCase{-3, true, {}, 0}));

TEST(PictureOrder, HoldsTheTableInStoredOrder) {
    const ScratchShow show(Gallery(6, 6));
    ShowFile file(show.Path());
    const ShowHead head = ReadShowHead(file);
    auto order = std::make_unique<PictureOrder>();
    ReadPictureOrder(file, head.pictureTableOffset, 6, *order);
    const std::vector<std::int32_t> table = TableOffsets(file, head, 6);
    for (int k = 0; k < 6; ++k) EXPECT_EQ((*order)[static_cast<std::size_t>(k)], table[static_cast<std::size_t>(k)]);
    // If the offsets were equal, the loop above would pass for a wrong order too.
    EXPECT_NE(table[0], table[1]);
}

TEST(PictureOrder, ACountBeyondTheOrderIsCutToItsSize) {
    EXPECT_EQ(GalleryPictureCount(1024), 1024);
    EXPECT_EQ(GalleryPictureCount(1025), 1024);
    EXPECT_EQ(GalleryPictureCount(INT32_MAX), 1024);
    EXPECT_EQ(GalleryPictureCount(0), 0);
    EXPECT_EQ(GalleryPictureCount(-5), 0);
    // Under the sanitizers a read past the 1024 positions would stop here.
    const ScratchShow show(Gallery(3, 5000));
    ShowFile file(show.Path());
    const ShowHead head = ReadShowHead(file);
    auto order = std::make_unique<PictureOrder>();
    // The raw 5000 is passed, not the result of GalleryPictureCount, so the function itself has to
    // respect the limit. The table has three entries, so just the first is compared.
    ReadPictureOrder(file, head.pictureTableOffset, 5000, *order);
    EXPECT_EQ((*order)[0], ReadPictureOffset(file, head.pictureTableOffset, 0));
    auto shuffled = std::make_unique<PictureOrder>();
    PseudoRandom random;
    random.Seed(7);
    // No result is compared; the shuffle has to stay inside the order with a count that is too
    // large.
    ShufflePictureOrder(*shuffled, 5000, true, random);
}

TEST(OrderPosition, IsKModuloTheCountAndNeverNegative) {
    EXPECT_EQ(OrderPosition(0, 1), 0);
    EXPECT_EQ(OrderPosition(2, 1), 0);
    EXPECT_EQ(OrderPosition(2, 2), 0);
    EXPECT_EQ(OrderPosition(3, 2), 1);
    EXPECT_EQ(OrderPosition(7, 6), 1);
    // The C++ remainder of -1 by 6 is -1, so a plain % would give an index before the start; the
    // wrapped result is 5.
    EXPECT_EQ(OrderPosition(-1, 6), 5);
    EXPECT_EQ(OrderPosition(4, 0), -1) << "a gallery without pictures has no positions";
    EXPECT_EQ(OrderPosition(4, -2), -1);
}

struct GalleryCase {
    int pictures;
    std::vector<int> slotEntries;  // the table entry each of slots 0, 1, 2 loads
};

class GalleryCreation : public testing::TestWithParam<GalleryCase> {};

TEST_P(GalleryCreation, SlotsHoldOrderPositionsKModuloTheCount) {
    const GalleryCase& c = GetParam();
    const ScratchShow show(Gallery(c.pictures, c.pictures));
    ShowFile file(show.Path());
    const ShowHead head = ReadShowHead(file);
    auto order = std::make_unique<PictureOrder>();
    // The order is not shuffled here, so position k is table entry k and the plan can be compared
    // with the table directly.
    ReadPictureOrder(file, head.pictureTableOffset, c.pictures, *order);
    const CreationLoads loads =
        PlanCreationSlots(file, ShowMode::Gallery, head.pictureTableOffset, *order, c.pictures);
    const std::vector<std::int32_t> table = TableOffsets(file, head, c.pictures);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(loads[static_cast<std::size_t>(k)].load) << "slot " << k;
        EXPECT_EQ(loads[static_cast<std::size_t>(k)].pictureOffset,
                  table[static_cast<std::size_t>(c.slotEntries[static_cast<std::size_t>(k)])])
            << "slot " << k;
    }
    for (int k = 3; k < kSlotCount; ++k) EXPECT_FALSE(loads[static_cast<std::size_t>(k)].load) << "slot " << k;
}

// With two pictures slot 2 wraps round to entry 0 (2 modulo 2); with one picture all three slots
// load the same entry.
INSTANTIATE_TEST_SUITE_P(Counts, GalleryCreation,
                         testing::Values(GalleryCase{1, {0, 0, 0}}, GalleryCase{2, {0, 1, 0}},
                                         GalleryCase{6, {0, 1, 2}}));

TEST(GalleryCreation, AGalleryWithoutPicturesLoadsNothing) {
    // The table does hold two pictures, so it is the count of 0 that must keep the slots empty.
    const ScratchShow show(Gallery(2, 0));
    ShowFile file(show.Path());
    const ShowHead head = ReadShowHead(file);
    auto order = std::make_unique<PictureOrder>();
    const CreationLoads loads = PlanCreationSlots(file, ShowMode::Gallery, head.pictureTableOffset, *order,
                                                  GalleryPictureCount(head.settings.pictureCount));
    for (const SlotLoad& load : loads) EXPECT_FALSE(load.load);
}

TEST(ShapeCreation, EachFaceTakesItsEntryAndAnEntryOfZeroLeavesItEmpty) {
    ShowContent content;
    content.settings.faceCount = 6;
    // Neither the 100 claimed here nor the seven entries below match the six faces, so a plan that
    // followed either number would show.
    content.settings.pictureCount = 100;
    for (int k = 0; k < 7; ++k) content.pictures.emplace_back(Picture(k));
    content.pictures[2] = std::nullopt;
    const ScratchShow show(content);
    ShowFile file(show.Path());
    const ShowHead head = ReadShowHead(file);
    // Never filled from the table: a shape's offsets must come from the file, and a plan that took
    // them from this order would fail the comparison below.
    auto order = std::make_unique<PictureOrder>();
    const CreationLoads loads = PlanCreationSlots(file, ShowModeOf(head.settings.faceCount),
                                                  head.pictureTableOffset, *order, 100);
    const std::vector<std::int32_t> table = TableOffsets(file, head, 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(loads[static_cast<std::size_t>(k)].load, k != 2) << "slot " << k;
        if (k != 2) {
            EXPECT_EQ(loads[static_cast<std::size_t>(k)].pictureOffset, table[static_cast<std::size_t>(k)]);
        }
    }
}

TEST(ShapeCreation, APanelReadsTwoEntriesWhateverPictureCountSays) {
    ShowContent content;
    content.settings.faceCount = 2;
    // A count of 0 empties a gallery, but a panel has two faces and must load two of the four
    // entries regardless.
    content.settings.pictureCount = 0;
    for (int k = 0; k < 4; ++k) content.pictures.emplace_back(Picture(k));
    const ScratchShow show(content);
    ShowFile file(show.Path());
    const ShowHead head = ReadShowHead(file);
    auto order = std::make_unique<PictureOrder>();
    const CreationLoads loads =
        PlanCreationSlots(file, ShowMode::Panel, head.pictureTableOffset, *order, 0);
    EXPECT_TRUE(loads[0].load);
    EXPECT_TRUE(loads[1].load);
    for (int k = 2; k < kSlotCount; ++k) EXPECT_FALSE(loads[static_cast<std::size_t>(k)].load);
}

TEST(ShowMode, OnlyTheFourDefinedFaceCountsHaveAShape) {
    EXPECT_EQ(ShowModeOf(0), ShowMode::Gallery);
    EXPECT_EQ(ShowModeOf(2), ShowMode::Panel);
    EXPECT_EQ(ShowModeOf(5), ShowMode::Pyramid);
    EXPECT_EQ(ShowModeOf(6), ShowMode::Cube);
    // Values below, between and above the defined counts, down to -128, the lowest an int8_t
    // holds. Unknown must give zero faces, so that a damaged head leads to no table reads.
    for (int odd : {1, 3, 4, 7, 100, -1, -128}) {
        EXPECT_EQ(ShowModeOf(static_cast<std::int8_t>(odd)), ShowMode::Unknown) << odd;
        EXPECT_EQ(ShapeFaceCount(ShowModeOf(static_cast<std::int8_t>(odd))), 0) << "nothing is read for " << odd;
    }
}

}  // namespace
