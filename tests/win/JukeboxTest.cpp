// The jukebox under Wine with real MCI: tone songs written beside a show
// file play through ALSA into one captured stream per song, and each
// stream's tone tells which song was heard.

#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "saver/jukebox/Jukebox.h"
#include "saver/shell/ConfigText.h"
#include "tests/e2e/support/E2E.h"
#include "tests/win/ToneSongs.h"

namespace {

constexpr char kShowName[] = "Jukebox Test Show";
const std::string kSettingsKey = std::string(kSettingsKeyPrefix) + kShowName;

// Devices open in this process, of any kind.
DWORD OpenMciDevices() {
    DWORD count = 0;
    MCI_SYSINFO_PARMSA info{};
    info.lpstrReturn = reinterpret_cast<char*>(&count);
    info.dwRetSize = sizeof count;
    mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_QUANTITY | MCI_SYSINFO_OPEN,
                    reinterpret_cast<DWORD_PTR>(&info));
    return count;
}

int successfulEnds = 0;

// Stands in for the scene window: it hands MM_MCINOTIFY to the jukebox.
LRESULT CALLBACK SceneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
        if (wParam == MCI_NOTIFY_SUCCESSFUL) ++successfulEnds;
        return OnJukeboxNotify(wParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr char kSceneClass[] = "JukeboxTestScene";

class JukeboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = SceneProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kSceneClass;
        RegisterClassA(&windowClass);
        RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey.c_str());
        tones::ClearCapturedStreams();
        successfulEnds = 0;
        random.Seed(1);
        scene = CreateWindowA(kSceneClass, "scene", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(scene, nullptr);
    }

    void TearDown() override {
        StopJukebox();
        if (scene) DestroyWindow(scene);
        if (host) DestroyWindow(host);
        RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey.c_str());
    }

    void AddSong(const std::string& name, char tone, double seconds = 0.4) {
        ASSERT_TRUE(e2e::WriteFileBytes(folder / name, tones::ToneSong(tone, seconds))) << name;
    }

    bool Start() { return StartJukebox(scene, (folder / "Jukebox.dat").c_str(), kShowName, random); }

    // Pumps the scene window's messages until `songs` have ended or the time
    // is up, then stops the jukebox so every captured stream is complete.
    void PlayUntilEnded(int songs, DWORD milliseconds) {
        const DWORD start = GetTickCount();
        while (successfulEnds < songs && GetTickCount() - start < milliseconds) e2e::Pump(20);
        StopJukebox();
    }

    // value null: a key without "Sound"; empty: "Sound" holding no data.
    void SetSound(const DWORD* value, bool empty = false) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        if (value) RegSetValueExA(key, kSoundValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(value), sizeof *value);
        if (empty) RegSetValueExA(key, kSoundValueName, 0, REG_DWORD, nullptr, 0);
        RegCloseKey(key);
    }

    e2e::ScratchFolder folder{"jukebox"};
    PseudoRandom random;
    HWND scene = nullptr;
    HWND host = nullptr;
};

std::vector<std::string> ListedSongs() {
    std::vector<std::string> songs;
    const HWND list = CurrentSongList();
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[MAX_PATH] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        const std::string path = text;
        songs.push_back(path.substr(path.rfind('\\') + 1));
    }
    return songs;
}

TEST_F(JukeboxTest, SortedSongsPlayInListOrderAndAgainFromTheStart) {
    // Created in neither their byte order nor their case-blind order.
    AddSong("jukc0001.wav", 'c');
    AddSong("jukB0001.wav", 'b');
    AddSong("juka0001.wav", 'a');
    ASSERT_TRUE(Start());

    const HWND list = CurrentSongList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetParent(list), scene);
    EXPECT_EQ(GetDlgCtrlID(list), 729);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(ListedSongs(), (std::vector<std::string>{"juka0001.wav", "jukB0001.wav", "jukc0001.wav"}));

    PlayUntilEnded(7, 20000);
    EXPECT_EQ(tones::HeardSongs().substr(0, 7), "abcabca");
    EXPECT_EQ(CurrentSongList(), nullptr);
}

// A song whose type the platform cannot tell from its name opens on the
// "MPEGVideo" device instead, and the next song follows it.
TEST_F(JukeboxTest, ASongOfUnknownTypePlaysOnTheMpegVideoDevice) {
    AddSong("juka0001.tone", 'a');
    AddSong("jukb0001.wav", 'b');
    ASSERT_TRUE(Start());
    PlayUntilEnded(2, 15000);
    EXPECT_EQ(tones::HeardSongs().substr(0, 2), "ab");
}

// With mixed names the first match of the folder search decides for all.
// The list is a, b, c either way, and seed 1 shuffles it to c, b, a. The
// search returns the songs in the folder's own order (here, as created).
class MixedNamesTest : public JukeboxTest, public ::testing::WithParamInterface<std::vector<const char*>> {};

TEST_P(MixedNamesTest, TheFirstMatchDecidesBetweenSortedAndShuffled) {
    for (const char* name : GetParam()) AddSong(name, name[3] == '_' ? name[4] : name[3]);
    WIN32_FIND_DATAA first;
    const HANDLE search = FindFirstFileA((folder / "juk?????.*").c_str(), &first);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    const bool shuffled = first.cFileName[3] == '_';

    ASSERT_TRUE(Start());
    PlayUntilEnded(3, 10000);
    EXPECT_EQ(tones::HeardSongs().substr(0, 3), shuffled ? "cba" : "abc") << "first match " << first.cFileName;
}

INSTANTIATE_TEST_SUITE_P(Orders, MixedNamesTest,
                         ::testing::Values(std::vector<const char*>{"jukc0001.wav", "juk_a001.wav", "jukb0001.wav"},
                                           std::vector<const char*>{"juk_a001.wav", "jukc0001.wav", "jukb0001.wav"}));

// Shuffled songs: every pass plays each song once, and from the second pass
// on none begins with the song that ended the pass before. One song repeats,
// two alternate.
class ShuffledJukeboxTest : public JukeboxTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShuffledJukeboxTest, EachPassIsANewOrderThatNeverRepeatsTheLastSong) {
    const int count = GetParam();
    const std::string letters = std::string("abc").substr(0, static_cast<std::size_t>(count));
    for (char letter : letters) AddSong(std::string("juk_") + letter + "001.wav", letter);
    ASSERT_TRUE(Start());

    const int passes = 5;
    PlayUntilEnded(passes * count, 30000);
    const std::string heard = tones::HeardSongs();
    ASSERT_GE(heard.size(), static_cast<std::size_t>(passes * count)) << heard;
    int shuffledPasses = 0;
    for (int pass = 0; pass < passes; ++pass) {
        std::string played = heard.substr(static_cast<std::size_t>(pass * count), static_cast<std::size_t>(count));
        if (played != letters) ++shuffledPasses;
        if (pass > 0 && count > 1) {
            EXPECT_NE(played.front(), heard[static_cast<std::size_t>(pass * count - 1)]) << heard;
        }
        std::sort(played.begin(), played.end());
        EXPECT_EQ(played, letters) << heard;
    }
    if (count == 3) {
        EXPECT_GT(shuffledPasses, 0) << heard;
    }
}

INSTANTIATE_TEST_SUITE_P(SongCounts, ShuffledJukeboxTest, ::testing::Values(1, 2, 3));

// "Sound" under the show's settings key: only a stored 0 silences.
struct SoundCase {
    const char* name;
    bool makeKey;
    bool hasValue;
    DWORD value;
    bool plays;
    bool empty = false;
};

class SoundSettingTest : public JukeboxTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundSettingTest, OnlyAStoredZeroSilences) {
    const SoundCase& c = GetParam();
    if (c.makeKey) SetSound(c.hasValue ? &c.value : nullptr, c.empty);
    AddSong("juka0001.wav", 'a');
    EXPECT_EQ(Start(), c.plays);
    EXPECT_EQ(CurrentSongList() != nullptr, c.plays);
    PlayUntilEnded(1, c.plays ? 5000 : 1500);
    // A single sorted song starts again when it ends.
    EXPECT_EQ(tones::HeardSongs().substr(0, 1), c.plays ? "a" : "");
}

INSTANTIATE_TEST_SUITE_P(Settings, SoundSettingTest,
                         ::testing::ValuesIn(std::vector<SoundCase>{
                             {"NoKey", false, false, 0, true},
                             {"NoValue", true, false, 0, true},
                             {"Off", true, true, 0, false},
                             {"On", true, true, 1, true},
                             {"OtherValue", true, true, 5, true},
                             {"ValueWithNoData", true, false, 0, true, true},
                         }),
                         [](const ::testing::TestParamInfo<SoundCase>& c) { return std::string(c.param.name); });

TEST_F(JukeboxTest, NoSongsNoJukebox) {
    ASSERT_TRUE(e2e::WriteFileBytes(folder / "notes.wav", tones::ToneSong('a', 0.2)));
    EXPECT_FALSE(Start());
    EXPECT_EQ(CurrentSongList(), nullptr);
    PlayUntilEnded(1, 1000);
    EXPECT_EQ(tones::HeardSongs(), "");
}

// Files that the song search lists but that cannot play, among tone songs.
enum class Bad { Text, Empty, Picture, Folder };

struct SongFile {
    const char* name;
    char tone;  // the tone song's letter, or 0 for a bad file
    Bad bad;
};

struct BadSongCase {
    const char* name;
    std::vector<SongFile> files;
    int ends;            // songs to wait for
    const char* heard;   // what is heard of them, in order; for shuffled songs each pass sorted
    bool shuffled = false;
};

// A 2 x 2 bitmap picture, 24 bits: header, info header and two padded rows.
std::vector<std::uint8_t> SmallPicture() {
    std::vector<std::uint8_t> bytes = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                                       2,   0,   0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    bytes.resize(70, 0x80);
    return bytes;
}

void PrintTo(const BadSongCase& c, std::ostream* os) { *os << c.name; }

class BadSongTest : public JukeboxTest, public ::testing::WithParamInterface<BadSongCase> {};

// A song that cannot play is passed over for the next; the good ones go on
// playing pass after pass, and with nothing playable the jukebox ends
// silent with no device left open.
TEST_P(BadSongTest, IsSkippedAndTheGoodSongsPlayOn) {
    const BadSongCase& c = GetParam();
    for (const SongFile& file : c.files) {
        if (file.tone) {
            AddSong(file.name, file.tone);
            continue;
        }
        switch (file.bad) {
        case Bad::Text: {
            const std::string text = "These are the notes of a song, not the song.\r\n";
            ASSERT_TRUE(e2e::WriteFileBytes(folder / file.name, std::vector<std::uint8_t>(text.begin(), text.end())));
            break;
        }
        case Bad::Empty: ASSERT_TRUE(e2e::WriteFileBytes(folder / file.name, {})); break;
        case Bad::Picture: ASSERT_TRUE(e2e::WriteFileBytes(folder / file.name, SmallPicture())); break;
        case Bad::Folder: ASSERT_TRUE(CreateDirectoryA((folder / file.name).c_str(), nullptr)); break;
        }
    }
    ASSERT_TRUE(Start());
    EXPECT_EQ(ListedSongs().size(), c.files.size()) << "every match is listed";

    const DWORD start = GetTickCount();
    while (successfulEnds < c.ends && GetTickCount() - start < 15000) e2e::Pump(20);
    if (c.ends == 0) e2e::Pump(1500);
    EXPECT_GE(successfulEnds, c.ends) << "songs that ended";
    if (c.ends == 0) {
        EXPECT_EQ(OpenMciDevices(), 0u) << "nothing playable leaves nothing open";
        EXPECT_NE(CurrentSongList(), nullptr) << "the show goes on without music";
    }
    StopJukebox();
    std::string heard = tones::HeardSongs().substr(0, std::strlen(c.heard));
    if (c.shuffled) {
        std::size_t good = 0;
        for (const SongFile& file : c.files) good += file.tone != 0;
        for (std::size_t pass = 0; pass + good <= heard.size(); pass += good)
            std::sort(heard.begin() + static_cast<std::ptrdiff_t>(pass),
                      heard.begin() + static_cast<std::ptrdiff_t>(pass + good));
    }
    EXPECT_EQ(heard, c.heard) << tones::HeardSongs();
    if (c.ends == 0) {
        EXPECT_EQ(tones::HeardSongs(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Songs, BadSongTest,
    ::testing::ValuesIn(std::vector<BadSongCase>{
        {"TextBetweenGoodSongs",
         {{"juka0001.wav", 'a', Bad::Text}, {"jukb0001.mp3", 0, Bad::Text}, {"jukc0001.wav", 'c', Bad::Text}},
         4,
         "acac"},
        {"TextEmptyAndPictureBeforeAGoodSong",
         {{"juka0001.mp3", 0, Bad::Text},
          {"jukb0001.wav", 0, Bad::Empty},
          {"jukc0001.bmp", 0, Bad::Picture},
          {"jukd0001.wav", 'b', Bad::Text}},
         3,
         "bbb"},
        {"FolderNamedLikeASong",
         {{"juka0001.wav", 'a', Bad::Text}, {"jukb0001.wav", 0, Bad::Folder}, {"jukc0001.wav", 'c', Bad::Text}},
         3,
         "aca"},
        {"ShuffledWithABadSong",
         {{"juk_a001.wav", 'a', Bad::Text}, {"juk_b001.mp3", 0, Bad::Empty}, {"juk_c001.wav", 'c', Bad::Text}},
         4,
         "acac",
         true},
        {"NothingPlayable", {{"juka0001.mp3", 0, Bad::Text}, {"jukb0001.wav", 0, Bad::Folder}}, 0, ""},
    }),
    [](const ::testing::TestParamInfo<BadSongCase>& c) { return std::string(c.param.name); });

TEST_F(JukeboxTest, StopEndsTheSongAtOnce) {
    AddSong("juka0001.wav", 'a', 30.0);
    ASSERT_TRUE(Start());
    EXPECT_EQ(OpenMciDevices(), 1u);
    e2e::Pump(300);

    const DWORD before = GetTickCount();
    StopJukebox();
    EXPECT_LT(GetTickCount() - before, 1000u);
    EXPECT_EQ(OpenMciDevices(), 0u);
    EXPECT_EQ(CurrentSongList(), nullptr);

    // Whatever notification follows the stop leads to nothing more.
    const std::vector<std::string> files = tones::CapturedStreams();
    ASSERT_EQ(files.size(), 1u);
    const double heardSeconds = tones::HeardSeconds(files[0]);
    e2e::Pump(1500);
    EXPECT_EQ(successfulEnds, 0);
    EXPECT_EQ(tones::CapturedStreams().size(), 1u);
    EXPECT_EQ(tones::HeardSeconds(files[0]), heardSeconds);
    EXPECT_LT(heardSeconds, 20.0);
    EXPECT_EQ(tones::HeardSongs(), "a");
}

}  // namespace
