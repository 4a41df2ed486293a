// Facetry.scr with tone songs beside its show file, started as the host
// starts it: what Wine's sound device receives tells which songs played,
// in which order, and when they stopped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "saver/shell/ConfigText.h"
#include "tests/e2e/support/E2E.h"
#include "tests/e2e/support/SaverFolder.h"
#include "tests/win/ToneSongs.h"
#include "tools/showmaker/ShowWriter.h"

namespace {

constexpr char kSaverClass[] = "WindowsScreenSaverClass";
constexpr char kSceneClass[] = "3DOpenGLWnd";
constexpr DWORD kStartTimeout = 15000;

// A saver folder: NAME.scr, NAME.dat (a panel show named NAME) and songs.
class SongShow {
public:
    explicit SongShow(const std::string& showName) : folder(showName, FACETRY_SCR), name(showName) {
        folder.WriteShow(e2e::SaverFolder::PanelShow(name));
        RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKey().c_str());
        tones::ClearCapturedStreams();
    }
    ~SongShow() { RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKey().c_str()); }

    void AddSong(const std::string& file, char tone, double seconds = 0.4) {
        EXPECT_TRUE(e2e::WriteFileBytes(folder / file, tones::ToneSong(tone, seconds))) << file;
    }
    void AddText(const std::string& file, const std::string& text) {
        EXPECT_TRUE(e2e::WriteFileBytes(folder / file, std::vector<std::uint8_t>(text.begin(), text.end()))) << file;
    }
    void AddFolder(const std::string& file) { EXPECT_TRUE(CreateDirectoryA((folder / file).c_str(), nullptr)); }
    void SetSound(DWORD value) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, kSoundValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    std::string SettingsKey() const { return kSettingsKeyPrefix + name; }
    const std::string& Scr() const { return folder.Scr(); }

private:
    e2e::SaverFolder folder;
    std::string name;
};

// A full-screen run: the saver window and its scene window.
struct FullScreen {
    e2e::Process process;
    HWND saver = nullptr;
    HWND scene = nullptr;

    explicit FullScreen(const SongShow& show) {
        if (!process.Start(show.Scr(), "/s")) return;
        saver = e2e::WaitForTopLevelWindow(process, kSaverClass, kStartTimeout);
        if (saver) scene = e2e::WaitForChildWindow(saver, kSceneClass, kStartTimeout);
    }
    ~FullScreen() { Close(); }
    void Close() {
        if (!process.Running()) return;
        PostMessageA(saver, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_TRUE(process.WaitForExit(10000)) << "a key press closes the saver";
    }
};

// Waits until `streams` songs have begun (the ones before them have ended).
bool WaitForStreams(std::size_t streams, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (tones::CapturedStreams().size() < streams) {
        if (GetTickCount() - start > milliseconds) return false;
        e2e::Pump(50);
    }
    return true;
}

TEST(JukeboxShow, SortedSongsPlayInListOrderThenAgainFromTheStart) {
    SongShow show("Sorted Songs");
    // Created in neither their byte order nor their case-blind order.
    show.AddSong("jukc0001.wav", 'c');
    show.AddSong("jukB0001.wav", 'b');
    show.AddSong("juka0001.wav", 'a');
    FullScreen run(show);
    ASSERT_NE(run.scene, nullptr);
    ASSERT_TRUE(WaitForStreams(7, 20000)) << tones::HeardSongs();
    EXPECT_TRUE(run.process.Running()) << "the show goes on while the songs change";
    run.Close();
    EXPECT_EQ(tones::HeardSongs().substr(0, 6), "abcabc");
}

class ShuffledShow : public ::testing::TestWithParam<int> {};

// Every pass plays each song once and, from the second pass on, never
// begins with the song that ended the pass before: one song repeats, two
// alternate.
TEST_P(ShuffledShow, PassesNeverBeginWithTheSongThatEndedThePreviousOne) {
    const int count = GetParam();
    const std::string letters = std::string("abc").substr(0, static_cast<std::size_t>(count));
    SongShow show("Shuffled Songs");
    for (char letter : letters) show.AddSong(std::string("juk_") + letter + "001.wav", letter);
    FullScreen run(show);
    ASSERT_NE(run.scene, nullptr);
    const int passes = 4;
    ASSERT_TRUE(WaitForStreams(static_cast<std::size_t>(passes * count + 1), 30000)) << tones::HeardSongs();
    run.Close();
    const std::string heard = tones::HeardSongs();
    for (int pass = 0; pass < passes; ++pass) {
        std::string played = heard.substr(static_cast<std::size_t>(pass * count), static_cast<std::size_t>(count));
        if (pass > 0 && count > 1) {
            EXPECT_NE(played.front(), heard[static_cast<std::size_t>(pass * count - 1)]) << heard;
        }
        std::sort(played.begin(), played.end());
        EXPECT_EQ(played, letters) << heard;
    }
}

INSTANTIATE_TEST_SUITE_P(SongCounts, ShuffledShow, ::testing::Values(1, 2, 3));

TEST(JukeboxShow, SoundOffUnderTheSettingsKeyIsSilent) {
    SongShow show("Silent Songs");
    show.SetSound(0);
    show.AddSong("juka0001.wav", 'a');
    FullScreen run(show);
    ASSERT_NE(run.scene, nullptr);
    e2e::Pump(2500);
    EXPECT_TRUE(run.process.Running());
    run.Close();
    EXPECT_EQ(tones::HeardSongs(), "");
}

TEST(JukeboxShow, SoundOnUnderTheSettingsKeyPlays) {
    SongShow show("Loud Songs");
    show.SetSound(1);
    show.AddSong("juka0001.wav", 'a');
    FullScreen run(show);
    ASSERT_NE(run.scene, nullptr);
    EXPECT_TRUE(WaitForStreams(2, 10000));
    run.Close();
    EXPECT_EQ(tones::HeardSongs().substr(0, 1), "a");
}

TEST(JukeboxShow, APreviewPlaysNothing) {
    SongShow show("Preview Songs");
    show.AddSong("juka0001.wav", 'a');
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FacetryJukeboxPreviewHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "Display settings", WS_POPUP | WS_VISIBLE, 100, 100, 152, 112,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(host, nullptr);
    e2e::Process process;
    ASSERT_TRUE(process.Start(show.Scr(), "/p " + std::to_string(reinterpret_cast<std::uintptr_t>(host))));
    HWND preview = e2e::WaitForChildWindow(host, kSaverClass, kStartTimeout);
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(e2e::WaitForChildWindow(preview, kSceneClass, kStartTimeout), nullptr);
    e2e::Pump(2500);
    PostMessageA(preview, WM_CLOSE, 0, 0);
    EXPECT_TRUE(process.WaitForExit(10000));
    DestroyWindow(host);
    EXPECT_EQ(tones::HeardSongs(), "");
}

// A folder named like a song and a text file among the songs: each is
// passed over at its turn, and the good songs play on, pass after pass.
TEST(JukeboxShow, SongsThatCannotPlayAreSkippedWhileTheShowGoesOn) {
    SongShow show("Bad Songs");
    show.AddSong("juka0001.wav", 'a');
    show.AddFolder("jukb0001.wav");
    show.AddText("jukc0001.mp3", "Words of a song, not its sound.\r\n");
    show.AddSong("jukd0001.wav", 'c');
    FullScreen run(show);
    ASSERT_NE(run.scene, nullptr);
    ASSERT_TRUE(WaitForStreams(4, 15000)) << tones::HeardSongs();
    EXPECT_TRUE(run.process.Running());
    EXPECT_TRUE(IsWindow(run.scene)) << "the show goes on";
    run.Close();
    EXPECT_EQ(tones::HeardSongs().substr(0, 3), "aca");
}

TEST(JukeboxShow, LosingTheFocusMidSongStopsItAtOnce) {
    SongShow show("Long Song");
    show.AddSong("juka0001.wav", 'a', 30.0);
    FullScreen run(show);
    ASSERT_NE(run.scene, nullptr);
    ASSERT_TRUE(WaitForStreams(1, 10000));
    e2e::Pump(300);

    // Losing the focus destroys the scene window, and the song with it.
    SendMessageA(run.saver, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(IsWindow(run.scene));
    const std::vector<std::string> streams = tones::CapturedStreams();
    ASSERT_EQ(streams.size(), 1u);
    const double heardAtLoss = tones::HeardSeconds(streams[0]);
    e2e::Pump(2000);
    EXPECT_EQ(tones::CapturedStreams().size(), 1u);
    // What was still on its way to the device when the song stopped.
    EXPECT_LT(tones::HeardSeconds(streams[0]), heardAtLoss + 0.5);
    EXPECT_LT(heardAtLoss, 20.0);
    EXPECT_TRUE(run.process.Running());
    run.Close();
    EXPECT_EQ(tones::HeardSongs(), "a");
}

}  // namespace
