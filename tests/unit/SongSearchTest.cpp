// The names the jukebox's song search finds, read as Windows reads its
// pattern and with the 8.3 aliases Windows gives long names, and the names
// showmaker gives the songs it writes.

#include <gtest/gtest.h>

#include "saver/jukebox/SongSearch.h"

namespace {

struct FoundCase {
    const char* name;
    bool found;
};

void PrintTo(const FoundCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

const FoundCase kFound[] = {
    {"juk00001.wav", true},
    {"JUK_0001.MP3", true},
    {"juk1.mp3", true},            // a "?" before the dot matches nothing
    {"juk.mp3", true},
    {"juk12345", true},            // no extension: ".*" matches the end
    {"jukebox.txt", true},
    {"juk12.mp3.part", true},
    {"juk123456.mp3", true},       // only through its alias JUK123~1.MP3
    {"jukebox song.mp3", true},    // JUKEBO~1.MP3
    {"Ju K Intro.wav", true},      // JUKINT~1.WAV: blanks leave the alias
    {"song.mp3", false},
    {"my juk.mp3", false},
    {"xjuk0001.wav", false},
    {"jk000001.wav", false},
    {"ju.mp3", false},
};

class SongSearch : public testing::TestWithParam<FoundCase> {};

TEST_P(SongSearch, FindsWhatWindowsWouldFind) {
    EXPECT_EQ(SongSearchFinds(GetParam().name), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Names, SongSearch, testing::ValuesIn(kFound));

TEST(SongFileName, NumbersTheSongsWithinTheirDigits) {
    EXPECT_EQ(SongFileName(1, false, ".wav"), "juk00001.wav");
    EXPECT_EQ(SongFileName(99999, false, ".mp3"), "juk99999.mp3");
    EXPECT_EQ(SongFileName(100000, false, ".mp3"), "");
    EXPECT_EQ(SongFileName(1, true, ".wav"), "juk_0001.wav");
    EXPECT_EQ(SongFileName(9999, true, ".wav"), "juk_9999.wav");
    EXPECT_EQ(SongFileName(10000, true, ".wav"), "");
    EXPECT_EQ(SongFileName(0, false, ".wav"), "");
    for (bool shuffle : {false, true}) {
        const std::string last = SongFileName(MaxSongNumber(shuffle), shuffle, ".wav");
        EXPECT_TRUE(SongSearchFinds(last)) << last;
        EXPECT_TRUE(IsSongFileName(last)) << last;
        EXPECT_EQ(last[kShuffleMarkIndex] == kShuffleMark, shuffle) << last;
    }
}

TEST(IsSongFileName, TakesOnlyTheNamesShowmakerWrites) {
    for (const char* name : {"juk00001.wav", "JUK_0001.MP3", "juk00042.ogg"}) EXPECT_TRUE(IsSongFileName(name)) << name;
    for (const char* name : {"juk1.mp3", "juk0001a.wav", "juk00001", "juk00001.", "juk00001.wav.part", "jukebox.mp3",
                             "juk__001.wav"})
        EXPECT_FALSE(IsSongFileName(name)) << name;
}

}  // namespace
