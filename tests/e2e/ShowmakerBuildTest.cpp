// showmaker.exe run under Wine as a user runs it: `build` makes a saver
// folder from real photos and tone songs, `info` finds it sound, and the
// NAME.scr in that folder, started as the host starts it, shows its
// pictures and banner and plays its songs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/scene/SceneCapture.h"
#include "tests/e2e/support/E2E.h"
#include "tests/win/ToneSongs.h"

namespace {

constexpr char kSaverClass[] = "WindowsScreenSaverClass";
constexpr char kSceneClass[] = "3DOpenGLWnd";
constexpr DWORD kStartTimeout = 15000;
constexpr char kName[] = "Nature Show";
constexpr char kSettingsKey[] = "Software\\Orlenbrook\\Made with Fotovane\\Nature Show";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The real photos that mate-backgrounds installs, sorted by name.
std::vector<std::string> Photos(std::size_t count) {
    const std::string folder = e2e::WindowsPathOf("/usr/share/backgrounds/mate/nature/");
    std::vector<std::string> photos;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*.jpg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return photos;
    do {
        photos.push_back(folder + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(photos.begin(), photos.end());
    if (photos.size() > count) photos.resize(count);
    return photos;
}

// The mean colour of the pixels that are not black: the front face alone
// while the cube stands still.
scene_e2e::Rgb MeanOfLitPixels(const scene_e2e::Frame& frame, int& lit) {
    long long sum[3] = {0, 0, 0};
    lit = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const scene_e2e::Rgb p = frame.At(x, y);
            if (p.red + p.green + p.blue < 30) continue;
            ++lit;
            sum[0] += p.red;
            sum[1] += p.green;
            sum[2] += p.blue;
        }
    if (lit == 0) return {};
    return {static_cast<int>(sum[0] / lit), static_cast<int>(sum[1] / lit), static_cast<int>(sum[2] / lit)};
}

// A photo's mean colour, as ImageMagick averages it.
bool MeanOfPhoto(const std::string& unixPhoto, scene_e2e::Rgb& mean) {
    const std::string out = "/tmp/facetry-showmaker-mean-" + std::to_string(GetCurrentProcessId()) + ".rgb";
    if (!scene_e2e::RunUnixShell("convert " + unixPhoto + " -resize 1x1! -depth 8 rgb:" + out)) return false;
    unsigned char rgb[3] = {};
    FILE* file = std::fopen(e2e::WindowsPathOf(out).c_str(), "rb");
    const bool read = file && std::fread(rgb, 1, 3, file) == 3;
    if (file) std::fclose(file);
    DeleteFileA(e2e::WindowsPathOf(out).c_str());
    mean = {rgb[0], rgb[1], rgb[2]};
    return read;
}

bool WaitForStreams(std::size_t streams, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (tones::CapturedStreams().size() < streams) {
        if (GetTickCount() - start > milliseconds) return false;
        e2e::Pump(50);
    }
    return true;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

long long SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

DWORD RunShowmaker(const std::string& arguments) {
    e2e::Process showmaker;
    if (!showmaker.Start(e2e::WindowsPathOf(FACETRY_SHOWMAKER), arguments)) return 999;
    if (!showmaker.WaitForExit(120000)) return 998;
    return showmaker.ExitCode();
}



// The saver folder that `showmaker build` makes from six photos and two
// tone songs, in a scratch folder of its own.
class BuiltShow : public testing::Test {
protected:
    void SetUp() override {
        const std::vector<std::string> photos = Photos(6);
        ASSERT_EQ(photos.size(), 6u) << "mate-backgrounds photos";
        firstPhoto = photos[0].substr(photos[0].rfind('\\') + 1);
        ASSERT_TRUE(e2e::WriteFileBytes(work / "tone a.wav", tones::ToneSong('a', 0.4)));
        ASSERT_TRUE(e2e::WriteFileBytes(work / "tone b.wav", tones::ToneSong('b', 0.4)));
        dir = work / kName;
        std::string arguments = "build " + Quoted(dir) + " --name " + Quoted(kName) +
                                " --mode cube --distance 1 --spin-x 0 --spin-y 0 --banner " + Quoted("Nature photos made with showmaker") +
                                " --song " + Quoted(work / "tone a.wav") + " --song " + Quoted(work / "tone b.wav");
        for (const std::string& photo : photos) {
            arguments += ' ';
            arguments += Quoted(photo);
        }
        ASSERT_EQ(RunShowmaker(arguments), 0u);
        scr = dir + "\\" + kName + ".scr";
        dat = dir + "\\" + kName + ".dat";
        RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
        tones::ClearCapturedStreams();
    }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey); }

    // Started as the host starts a saver: true once its scene window exists.
    bool Start() {
        if (!saver.Start(scr, "/s")) return false;
        window = e2e::WaitForTopLevelWindow(saver, kSaverClass, kStartTimeout);
        if (window) scene = e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout);
        return scene != nullptr;
    }
    void Close() {
        PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_TRUE(saver.WaitForExit(10000)) << "a key press closes the saver";
    }

    e2e::ScratchFolder work{"showmaker build"};
    std::string dir, scr, dat;
    std::string firstPhoto;  // the front face's
    e2e::Process saver;
    HWND window = nullptr;
    HWND scene = nullptr;
};

TEST_F(BuiltShow, HoldsTheSaverItsShowAndTheSongsAndStartsWithItsBanner) {
    EXPECT_EQ(SizeOf(scr), SizeOf(e2e::WindowsPathOf(FACETRY_SCR))) << "a copy of Facetry.scr";
    EXPECT_GT(SizeOf(dat), 100000);
    EXPECT_TRUE(Exists(dir + "\\juk00001.wav"));
    EXPECT_TRUE(Exists(dir + "\\juk00002.wav"));
    EXPECT_FALSE(Exists(dir + "\\juk00003.wav"));
    EXPECT_EQ(RunShowmaker("info " + Quoted(dat)), 0u) << "the built show checks sound";

    ASSERT_TRUE(Start());
    const RECT sceneRect = e2e::ScreenRectOf(scene);
    const RECT band{0, sceneRect.bottom, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ASSERT_GT(band.bottom - band.top, 0) << "a band for the banner";
    bool text = false;
    for (int i = 0; i < 60 && !text; ++i) {
        e2e::Pump(100);
        const e2e::Capture capture = e2e::CaptureScreen(band);
        text = std::any_of(capture.pixels.begin(), capture.pixels.end(), [](std::uint32_t p) { return e2e::IsBright(p); });
    }
    EXPECT_TRUE(text) << "the banner scrolls in the band";
    e2e::CaptureScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)})
        .Save(std::string(FACETRY_E2E_SHOTS) + "/showmaker-built-screen.bmp");
    Close();
}

TEST_F(BuiltShow, ItsSaverShowsTheFirstPhotoOnTheFrontFace) {
    ASSERT_TRUE(Start());
    const RECT client = e2e::ClientRectOf(scene);
    scene_e2e::Frame frame;
    int lit = 0;
    for (int i = 0; i < 40 && lit == 0; ++i) {
        e2e::Pump(250);
        frame = scene_e2e::CaptureGlWindow(client.right, client.bottom);
        MeanOfLitPixels(frame, lit);
    }
    ASSERT_FALSE(frame.Empty()) << "no frame could be read";
    frame.SavePng(std::string(FACETRY_E2E_SHOTS) + "/showmaker-built-show.png");
    const scene_e2e::Rgb face = MeanOfLitPixels(frame, lit);
    EXPECT_GT(lit, frame.width * frame.height / 100) << "the front face is drawn";
    scene_e2e::Rgb photo;
    ASSERT_TRUE(MeanOfPhoto("/usr/share/backgrounds/mate/nature/" + firstPhoto, photo));
    EXPECT_TRUE(scene_e2e::Near(face, photo, 30))
        << firstPhoto << " averages " << photo.red << "," << photo.green << "," << photo.blue << "; the face "
        << face.red << "," << face.green << "," << face.blue;
    Close();
}

TEST_F(BuiltShow, ItsSaverPlaysTheSongsInTheGivenOrder) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(WaitForStreams(3, 30000)) << tones::HeardSongs();
    Close();
    EXPECT_EQ(tones::HeardSongs().substr(0, 3), "aba") << "juk00001 (a), juk00002 (b), then the first again";
}

TEST(ShowmakerBuild, ABrokenPhotoLeavesNoFolderBehind) {
    e2e::ScratchFolder work("showmaker broken");
    std::vector<std::uint8_t> cut(2000, 0x41);
    cut[0] = 0xFF;
    cut[1] = 0xD8;
    ASSERT_TRUE(e2e::WriteFileBytes(work / "cut.jpg", cut));
    const std::string dir = work / "Broken";
    std::string arguments = "build " + Quoted(dir) + " --name Broken --mode panel " + Quoted(Photos(1).at(0)) + " " +
                            Quoted(work / "cut.jpg");
    EXPECT_NE(RunShowmaker(arguments), 0u);
    EXPECT_FALSE(Exists(dir + "\\Broken.dat"));
    EXPECT_FALSE(Exists(dir + "\\Broken.scr"));
}

}  // namespace
