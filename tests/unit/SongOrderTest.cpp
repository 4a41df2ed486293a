// The jukebox's pass order from a seeded generator. The expected orders were
// worked out by hand from the generator's formula, apart from this code.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "saver/jukebox/SongOrder.h"

namespace {

using Songs = std::vector<std::string>;

PseudoRandom Seeded(std::uint32_t seed) {
    PseudoRandom random;
    random.Seed(seed);
    return random;
}

struct PassCase {
    int position;
    int count;
    bool newPass;
};

class NewPassTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(NewPassTest, BeginsAtOrBeyondTheCount) {
    EXPECT_EQ(StartsNewPass(GetParam().position, GetParam().count), GetParam().newPass);
}

INSTANTIATE_TEST_SUITE_P(Positions, NewPassTest,
                         ::testing::ValuesIn(std::vector<PassCase>{
                             {kNewPassPosition, 3, true},  // a fresh song list
                             {3, 3, true},                 // after the last song
                             {2, 3, false},
                             {0, 3, false},
                             {0, 1, false},
                             {1, 1, true},
                             {-1, -1, false},  // the list's count could not be read
                         }));

TEST(SongOrderTest, ShuffleSwapsEachPositionWithOneDrawnOverTheWholeList) {
    PseudoRandom random = Seeded(1);
    Songs songs{"A", "B", "C", "D"};
    ShuffleSongs(songs, random);
    EXPECT_EQ(songs, (Songs{"A", "D", "C", "B"}));

    random = Seeded(12345);
    songs = {"A", "B", "C", "D", "E"};
    ShuffleSongs(songs, random);
    EXPECT_EQ(songs, (Songs{"D", "A", "E", "B", "C"}));
}

// Sorted songs, and a single shuffled one, keep their order and leave the
// generator to the draws that follow.
TEST(SongOrderTest, NoShuffleDrawsNothing) {
    struct Case {
        Songs songs;
        bool shuffle;
    };
    for (const Case& c : {Case{{"A", "B", "C"}, false}, Case{{"A"}, true}, Case{{}, true}}) {
        PseudoRandom random = Seeded(7);
        PseudoRandom untouched = Seeded(7);
        Songs songs = c.songs;
        bool firstPass = true;
        BeginSongPass(songs, c.shuffle, firstPass, random);
        EXPECT_EQ(songs, c.songs);
        EXPECT_TRUE(firstPass);
        EXPECT_EQ(random.Next(), untouched.Next());
    }
}

TEST(SongOrderTest, FirstPassMayBeginWithTheLastSong) {
    // With seed 1 the shuffle of A B C comes out C B A.
    PseudoRandom random = Seeded(1);
    Songs songs{"A", "B", "C"};
    bool firstPass = true;
    BeginSongPass(songs, true, firstPass, random);
    EXPECT_EQ(songs, (Songs{"C", "B", "A"}));
    EXPECT_FALSE(firstPass);
}

TEST(SongOrderTest, LaterPassThatWouldRepeatTradesItsFirstAndLastSongs) {
    // Seed 6: the first pass is B A C; the second shuffle alone would be
    // C B A and so begin with C, the song that ended the first pass.
    PseudoRandom random = Seeded(6);
    Songs songs{"A", "B", "C"};
    bool firstPass = true;
    BeginSongPass(songs, true, firstPass, random);
    ASSERT_EQ(songs, (Songs{"B", "A", "C"}));
    BeginSongPass(songs, true, firstPass, random);
    EXPECT_EQ(songs, (Songs{"A", "B", "C"}));
}

// Over many passes: every pass plays each song once, and from the second
// pass on none begins with the song that ended the one before (two songs
// therefore alternate).
class ManyPassesTest : public ::testing::TestWithParam<int> {};

TEST_P(ManyPassesTest, NoPassBeginsWithTheSongThatEndedThePreviousOne) {
    const int count = GetParam();
    Songs sorted;
    for (int i = 0; i < count; ++i) sorted.push_back(std::string(1, static_cast<char>('A' + i)));
    PseudoRandom random = Seeded(20261220);
    Songs songs = sorted;
    bool firstPass = true;
    int differentFromSorted = 0;
    for (int pass = 0; pass < 300; ++pass) {
        const std::string ended = songs.back();
        BeginSongPass(songs, true, firstPass, random);
        Songs played = songs;
        std::sort(played.begin(), played.end());
        ASSERT_EQ(played, sorted) << "pass " << pass;
        if (pass > 0) {
            ASSERT_NE(songs.front(), ended) << "pass " << pass;
        }
        if (songs != sorted) ++differentFromSorted;
    }
    // Two songs can only alternate; from three on the order is drawn anew.
    if (count >= 3) {
        EXPECT_GT(differentFromSorted, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, ManyPassesTest, ::testing::Values(2, 3, 4, 7));

}  // namespace
