// The jukebox under Wine with real MCI: tone songs written beside a show
// file play through ALSA into one captured file per song, and each file's
// tone tells which song was heard.

#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "saver/jukebox/Jukebox.h"
#include "tests/e2e/support/E2E.h"

namespace {

constexpr char kShowName[] = "Jukebox Test Show";
constexpr char kSettingsKey[] = "Software\\Orlenbrook\\Made with Fotovane\\Jukebox Test Show";
constexpr int kRate = 22050;

// Each song is one steady tone; the letter names it in the expectations.
struct Tone {
    char letter;
    double hz;
};
constexpr Tone kTones[] = {{'a', 400}, {'b', 800}, {'c', 1600}};

double HzOf(char letter) {
    for (const Tone& tone : kTones)
        if (tone.letter == letter) return tone.hz;
    return 0;
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A mono 16-bit WAV song of one sine tone.
std::vector<std::uint8_t> ToneSong(double hz, double seconds) {
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * kRate);
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put(out, 36 + frames * 2, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double sample = 12000.0 * std::sin(2 * 3.14159265358979 * hz * i / kRate);
        Put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample))), 2);
    }
    return out;
}

std::string SoundFolder() { return e2e::WindowsPathOf(FACETRY_JUKEBOX_SOUND) + "\\"; }

// The captured streams in the order they were opened: song.wav, then
// song.wav.0001, song.wav.0002 ...
std::vector<std::string> CapturedFiles() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((SoundFolder() + "song.wav*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(SoundFolder() + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

void ClearCapture() {
    for (const std::string& name : CapturedFiles()) DeleteFileA(name.c_str());
}

std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

struct Heard {
    double seconds = 0;
    double hz = 0;
};

// The length and tone of one captured stream (16-bit PCM, first channel),
// the tone from the rate of upward zero crossings.
Heard Listen(const std::string& path) {
    Heard heard;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return heard;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);

    std::uint32_t channels = 0, rate = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4);
        std::size_t size = Le(bytes, at + 4, 4);
        at += 8;
        if (id == "fmt " && at + 16 <= bytes.size()) {
            channels = Le(bytes, at + 2, 2);
            rate = Le(bytes, at + 4, 4);
            bits = Le(bytes, at + 14, 2);
        } else if (id == "data") {
            // A stream still open may not have its length written yet.
            size = std::min(size == 0 ? bytes.size() : size, bytes.size() - at);
            if (bits != 16 || channels == 0 || rate == 0) return heard;
            const std::size_t frameBytes = 2 * channels;
            const std::size_t frames = size / frameBytes;
            int crossings = 0;
            std::int16_t previous = 0;
            for (std::size_t f = 0; f < frames; ++f) {
                const auto sample = static_cast<std::int16_t>(Le(bytes, at + f * frameBytes, 2));
                if (previous < 0 && sample >= 0) ++crossings;
                previous = sample;
            }
            heard.seconds = static_cast<double>(frames) / rate;
            if (heard.seconds > 0) heard.hz = crossings / heard.seconds;
            return heard;
        }
        at += size + (size & 1);
    }
    return heard;
}

// The songs heard so far as tone letters ('?' for anything else).
std::string HeardSongs() {
    std::string letters;
    for (const std::string& path : CapturedFiles()) {
        const Heard heard = Listen(path);
        char letter = '?';
        for (const Tone& tone : kTones)
            if (std::fabs(heard.hz - tone.hz) < tone.hz * 0.05) letter = tone.letter;
        letters += letter;
    }
    return letters;
}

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
        RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
        ClearCapture();
        successfulEnds = 0;
        random.Seed(1);
        scene = CreateWindowA(kSceneClass, "scene", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(scene, nullptr);
    }

    void TearDown() override {
        StopJukebox();
        if (scene) DestroyWindow(scene);
        if (host) DestroyWindow(host);
        RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
    }

    void AddSong(const std::string& name, char tone, double seconds = 0.4) {
        ASSERT_TRUE(e2e::WriteFileBytes(folder / name, ToneSong(HzOf(tone), seconds))) << name;
    }

    bool Start() { return StartJukebox(scene, (folder / "Jukebox.dat").c_str(), kShowName, random); }

    // Pumps the scene window's messages until `songs` have ended or the time
    // is up, then stops the jukebox so every captured stream is complete.
    void PlayUntilEnded(int songs, DWORD milliseconds) {
        const DWORD start = GetTickCount();
        while (successfulEnds < songs && GetTickCount() - start < milliseconds) e2e::Pump(20);
        StopJukebox();
    }

    void SetSound(const DWORD* value) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        if (value) RegSetValueExA(key, "Sound", 0, REG_DWORD, reinterpret_cast<const BYTE*>(value), sizeof *value);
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
    EXPECT_EQ(HeardSongs().substr(0, 7), "abcabca");
    EXPECT_EQ(CurrentSongList(), nullptr);
}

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
    const std::string heard = HeardSongs();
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
};

class SoundSettingTest : public JukeboxTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundSettingTest, OnlyAStoredZeroSilences) {
    const SoundCase& c = GetParam();
    if (c.makeKey) SetSound(c.hasValue ? &c.value : nullptr);
    AddSong("juka0001.wav", 'a');
    EXPECT_EQ(Start(), c.plays);
    EXPECT_EQ(CurrentSongList() != nullptr, c.plays);
    PlayUntilEnded(1, c.plays ? 5000 : 1500);
    // A single sorted song starts again when it ends.
    EXPECT_EQ(HeardSongs().substr(0, 1), c.plays ? "a" : "");
}

INSTANTIATE_TEST_SUITE_P(Settings, SoundSettingTest,
                         ::testing::ValuesIn(std::vector<SoundCase>{
                             {"NoKey", false, false, 0, true},
                             {"NoValue", true, false, 0, true},
                             {"Off", true, true, 0, false},
                             {"On", true, true, 1, true},
                             {"OtherValue", true, true, 5, true},
                         }),
                         [](const ::testing::TestParamInfo<SoundCase>& c) { return std::string(c.param.name); });

TEST_F(JukeboxTest, PreviewPlaysNothing) {
    // A preview's scene window sits in a saver window that has a parent.
    DestroyWindow(scene);
    host = CreateWindowA(kSceneClass, "settings", 0, 0, 0, 100, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    const HWND saver = CreateWindowA(kSceneClass, "saver", WS_CHILD, 0, 0, 100, 100, host, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    scene = CreateWindowA(kSceneClass, "scene", WS_CHILD, 0, 0, 100, 100, saver, nullptr, GetModuleHandleA(nullptr),
                          nullptr);
    ASSERT_NE(scene, nullptr);
    AddSong("juka0001.wav", 'a');
    EXPECT_FALSE(Start());
    EXPECT_EQ(CurrentSongList(), nullptr);
    PlayUntilEnded(1, 1500);
    EXPECT_EQ(HeardSongs(), "");
    scene = nullptr;  // destroyed with the host
}

TEST_F(JukeboxTest, NoSongsNoJukebox) {
    ASSERT_TRUE(e2e::WriteFileBytes(folder / "notes.wav", ToneSong(400, 0.2)));
    EXPECT_FALSE(Start());
    EXPECT_EQ(CurrentSongList(), nullptr);
    PlayUntilEnded(1, 1000);
    EXPECT_EQ(HeardSongs(), "");
}

TEST_F(JukeboxTest, FolderNamedLikeASongIsListedAndSilencesTheJukeboxAtItsTurn) {
    AddSong("juka0001.wav", 'a');
    ASSERT_TRUE(CreateDirectoryA((folder / "jukb0001.wav").c_str(), nullptr));
    AddSong("jukc0001.wav", 'c');
    ASSERT_TRUE(Start());
    EXPECT_EQ(ListedSongs(), (std::vector<std::string>{"juka0001.wav", "jukb0001.wav", "jukc0001.wav"}));

    // The first song ends; the folder's turn comes and nothing follows, while
    // the message loop keeps going.
    const DWORD start = GetTickCount();
    while (successfulEnds < 1 && GetTickCount() - start < 5000) e2e::Pump(20);
    ASSERT_EQ(successfulEnds, 1);
    e2e::Pump(2000);
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_EQ(successfulEnds, 1);
    EXPECT_EQ(OpenMciDevices(), 0u);
    EXPECT_NE(CurrentSongList(), nullptr);
    StopJukebox();
    EXPECT_EQ(HeardSongs(), "a");
}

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
    const std::vector<std::string> files = CapturedFiles();
    ASSERT_EQ(files.size(), 1u);
    const double heardSeconds = Listen(files[0]).seconds;
    e2e::Pump(1500);
    EXPECT_EQ(successfulEnds, 0);
    EXPECT_EQ(CapturedFiles().size(), 1u);
    EXPECT_EQ(Listen(files[0]).seconds, heardSeconds);
    EXPECT_LT(heardSeconds, 20.0);
    EXPECT_EQ(HeardSongs(), "a");
}

}  // namespace
