// A turning cube with short songs beside it: the frames keep changing while
// one song ends and the next one starts.

#include <gtest/gtest.h>

#include "tests/e2e/scene/SceneShow.h"
#include "tests/win/ToneSongs.h"

namespace {

using namespace scene_e2e;

TEST(ShowWithSongs, TheCubeKeepsTurningWhileTheSongsChange) {
    ShowContent content = SolidShow(6, 6);
    content.settings.spinXStep = 2;
    content.settings.spinYStep = 3;
    const ShowFolder show("Song Cube", content);
    // Three songs of three seconds: the jukebox changes songs while frames are taken.
    const char letters[] = {'a', 'b', 'c'};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(e2e::WriteFileBytes(show / ("juk0000" + std::to_string(i + 1) + ".wav"),
                                        tones::ToneSong(letters[i], 3.0)));
    tones::ClearCapturedStreams();

    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    Frame previous = saver.FirstFrame("songs-cube");
    ASSERT_FALSE(previous.Empty());

    // Frames while three more songs begin: any stall of the message loop
    // longer than the time between two captures would give two equal frames.
    const std::size_t begun = tones::CapturedStreams().size();
    const DWORD start = GetTickCount();
    int captures = 0;
    while (tones::CapturedStreams().size() < begun + 3 && GetTickCount() - start < 30000) {
        e2e::Pump(150);
        const Frame frame = saver.Capture();
        ASSERT_FALSE(frame.Empty());
        EXPECT_GT(ChangedPixels(previous, frame), 300) << "frame " << captures << " at "
                                                       << GetTickCount() - start << " ms";
        previous = frame;
        ++captures;
    }
    EXPECT_GE(tones::CapturedStreams().size(), begun + 3) << "three songs began while the frames were taken";
    EXPECT_GE(captures, 3);
    EXPECT_TRUE(saver.CloseByKey());

    const std::string heard = tones::HeardSongs();
    EXPECT_EQ(heard.substr(0, 4), "abca");
}

}  // namespace
