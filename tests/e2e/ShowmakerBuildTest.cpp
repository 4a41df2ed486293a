// showmaker.exe run under Wine as a user runs it: `build` makes a saver
// folder from real photos and tone songs, `info` finds it sound, and the
// NAME.scr in that folder, started as the host starts it, shows its
// pictures and banner and plays its songs; names and folders outside ASCII
// reach the files as typed, and a name the saver could not find its show by
// is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "saver/shell/ConfigText.h"
#include "tests/e2e/scene/SceneCapture.h"
#include "tests/e2e/support/E2E.h"
#include "tests/win/ToneSongs.h"

namespace {

// Classes of the saver's top-level window and of the scene window inside it; the wait helpers find
// the windows by these strings, so they must match what the saver registers.
constexpr char kSaverClass[] = "WindowsScreenSaverClass";
constexpr char kSceneClass[] = "3DOpenGLWnd";
// Milliseconds for one wait. The top-level window and the scene window are waited for in turn, so
// a start may take up to 30 seconds before it fails.
constexpr DWORD kStartTimeout = 15000;
constexpr char kName[] = "Nature Show";
// The saver's settings in the registry of the current user, deleted before and after a test so
// that one run's settings don't reach the next. It repeats the text of kName: change both
// together.
const std::string kSettingsKey = std::string(kSettingsKeyPrefix) + "Nature Show";

// Nothing is escaped: the text must hold no quote and must not end in a backslash, which would
// escape the closing quote when the command line is split.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The real photos that mate-backgrounds installs, sorted by name.
std::vector<std::string> Photos(std::size_t count) {
    const std::string folder = e2e::WindowsPathOf("/usr/share/backgrounds/mate/nature/");
    std::vector<std::string> photos;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*.jpg").c_str(), &found);
    // A missing folder or one without a .jpg gives an empty list; callers either check the size or
    // let at(0) throw, which fails the test.
    if (search == INVALID_HANDLE_VALUE) return photos;
    do {
        photos.push_back(folder + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The search returns files in the order of the file system. Sorting before the cut makes the
    // same photos come first on each machine.
    std::sort(photos.begin(), photos.end());
    if (photos.size() > count) photos.resize(count);
    return photos;
}

bool WaitForStreams(std::size_t streams, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (tones::CapturedStreams().size() < streams) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 milliseconds.
        if (GetTickCount() - start > milliseconds) return false;
        e2e::Pump(50);
    }
    return true;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

long long SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32.
    // High 1 and low 5 give 4294967301.
    return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// Returns the program's own exit code, or 999 if it didn't start and 998 if it still ran after two
// minutes; both fail a check for 0.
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
        // The bare file name, because the photo test joins it to the Unix folder to read the same
        // picture. Without a backslash, npos + 1 wraps to 0 and the whole string stays.
        firstPhoto = photos[0].substr(photos[0].rfind('\\') + 1);
        ASSERT_TRUE(e2e::WriteFileBytes(work / "tone a.wav", tones::ToneSong('a', 0.4)));
        ASSERT_TRUE(e2e::WriteFileBytes(work / "tone b.wav", tones::ToneSong('b', 0.4)));
        dir = work / kName;
        // The tests lean on these options: with both spins at 0 the cube holds still for the
        // comparison of its front face, and the songs are numbered and played in the order given,
        // a before b.
        std::string arguments = "build " + Quoted(dir) + " --name " + Quoted(kName) +
                                " --mode cube --distance 1 --spin-x 0 --spin-y 0 --banner " + Quoted("Nature photos made with showmaker") +
                                " --song " + Quoted(work / "tone a.wav") + " --song " + Quoted(work / "tone b.wav");
        for (const std::string& photo : photos) {
            arguments += ' ';
            arguments += Quoted(photo);
        }
        // A fatal failure here skips the test body, so no test starts a saver that wasn't built;
        // TearDown still runs.
        ASSERT_EQ(RunShowmaker(arguments), 0u);
        scr = dir + "\\" + kName + ".scr";
        dat = dir + "\\" + kName + ".dat";
        RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey.c_str());
        // The song test counts streams from zero, so anything captured earlier must go before the
        // saver starts.
        tones::ClearCapturedStreams();
    }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey.c_str()); }

    // Started as the host starts a saver: true once its scene window exists.
    bool Start() {
        // "/s" is the standard argument that tells a screen saver to run its show at full screen.
        if (!saver.Start(scr, "/s")) return false;
        window = e2e::WaitForTopLevelWindow(saver, kSaverClass, kStartTimeout);
        if (window) scene = e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout);
        return scene != nullptr;
    }
    // Needs the window that Start found. The key is posted, not sent, so the test doesn't hang on
    // a saver that has stopped answering; the wait below then reports it.
    void Close() {
        PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_TRUE(saver.WaitForExit(10000)) << "a key press closes the saver";
    }

    // Declared before the saver process, so destroyed after it: the process object is gone before
    // the folder that holds its program.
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
    // Two songs were given, so the numbering must stop at 2.
    EXPECT_FALSE(Exists(dir + "\\juk00003.wav"));
    EXPECT_EQ(RunShowmaker("info " + Quoted(dat)), 0u) << "the built show checks sound";

    ASSERT_TRUE(Start());
    const RECT sceneRect = e2e::ScreenRectOf(scene);
    // The strip from the scene's lower edge to the bottom of the screen, at full screen width. A
    // scene ending at 700 on a screen 768 high leaves 68 rows.
    const RECT band{0, sceneRect.bottom, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ASSERT_GT(band.bottom - band.top, 0) << "a band for the banner";
    bool text = false;
    // Looks every 100 milliseconds for about 6 seconds and stops at the first bright pixel, since
    // the text needs time to scroll into view.
    for (int i = 0; i < 60 && !text; ++i) {
        e2e::Pump(100);
        const e2e::Capture capture = e2e::CaptureScreen(band);
        text = std::any_of(capture.pixels.begin(), capture.pixels.end(), [](std::uint32_t p) { return e2e::IsBright(p); });
    }
    EXPECT_TRUE(text) << "the banner scrolls in the band";
    // Kept for a person to look at; no check reads it.
    e2e::CaptureScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)})
        .Save(std::string(FACETRY_E2E_SHOTS) + "/showmaker-built-screen.bmp");
    Close();
}

TEST_F(BuiltShow, ItsSaverShowsTheFirstPhotoOnTheFrontFace) {
    ASSERT_TRUE(Start());
    const RECT client = e2e::ClientRectOf(scene);
    scene_e2e::Frame frame;
    int lit = 0;
    // Tries for about 10 seconds, until a frame has lit pixels. The first frames may come before
    // the scene is drawn, and the last one read stays in frame for the checks below.
    for (int i = 0; i < 40 && lit == 0; ++i) {
        e2e::Pump(250);
        frame = scene_e2e::CaptureGlWindow(client.right, client.bottom);
        // Called for the count it leaves in lit; the mean colour is taken after the loop, from the
        // frame that was kept.
        scene_e2e::MeanOfLitPixels(frame, lit);
    }
    ASSERT_FALSE(frame.Empty()) << "no frame could be read";
    frame.SavePng(std::string(FACETRY_E2E_SHOTS) + "/showmaker-built-show.png");
    const scene_e2e::Rgb face = scene_e2e::MeanOfLitPixels(frame, lit);
    // At least one percent of the frame must be lit, so that stray pixels don't pass for a face:
    // at 640 by 480 that is more than 3072.
    EXPECT_GT(lit, frame.width * frame.height / 100) << "the front face is drawn";
    scene_e2e::Rgb photo;
    ASSERT_TRUE(scene_e2e::MeanOfPhoto("/usr/share/backgrounds/mate/nature/" + firstPhoto, photo));
    // Mean colours are compared because the face shows the photo at another size, so single pixels
    // cannot match; the tolerance of 30 leaves room for what scaling and drawing change.
    EXPECT_TRUE(scene_e2e::Near(face, photo, 30))
        << firstPhoto << " averages " << photo.red << "," << photo.green << "," << photo.blue << "; the face "
        << face.red << "," << face.green << "," << face.blue;
    Close();
}

TEST_F(BuiltShow, ItsSaverPlaysTheSongsInTheGivenOrder) {
    ASSERT_TRUE(Start());
    // One stream more than there are songs, so that the return to the first song is seen too.
    EXPECT_TRUE(WaitForStreams(3, 30000)) << tones::HeardSongs();
    Close();
    // More songs may have started before the saver closed, so only the first three letters count.
    // A shorter string is compared as it is and fails without an exception.
    EXPECT_EQ(tones::HeardSongs().substr(0, 3), "aba") << "juk00001 (a), juk00002 (b), then the first again";
}

TEST(ShowmakerBuild, ABrokenPhotoLeavesNoFolderBehind) {
    e2e::ScratchFolder work("showmaker broken");
    // FF D8 is the mark that opens a JPEG file. The 1998 bytes after it are all the letter A, so
    // the file starts like a photo but holds no picture to decode.
    std::vector<std::uint8_t> cut(2000, 0x41);
    cut[0] = 0xFF;
    cut[1] = 0xD8;
    ASSERT_TRUE(e2e::WriteFileBytes(work / "cut.jpg", cut));
    const std::string dir = work / "Broken";
    // The good photo comes first, so the build has to fail on its second picture, not on its
    // first.
    std::string arguments = "build " + Quoted(dir) + " --name Broken --mode panel " + Quoted(Photos(1).at(0)) + " " +
                            Quoted(work / "cut.jpg");
    EXPECT_NE(RunShowmaker(arguments), 0u);
    EXPECT_FALSE(Exists(dir + "\\Broken.dat"));
    EXPECT_FALSE(Exists(dir + "\\Broken.scr"));
}

// The command line and the paths below in wide characters, as a user types
// them in any language; the standard output and error come back as UTF-8.
std::wstring Wide(const std::string& utf8, UINT codePage = CP_UTF8) {
    // The first call measures, the second fills. The length is passed in, so no terminator is
    // counted: the 5 UTF-8 bytes of "Café" give 4 wide characters. Empty text gives 0 and skips
    // the second call. Paths from the 8-bit helpers need CP_ACP instead of the default.
    const int size = MultiByteToWideChar(codePage, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(codePage, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// For the helpers that take 8-bit strings. A character outside the code page is replaced without
// notice, so names passed here must fit it.
std::string Ansi(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), size, nullptr, nullptr);
    return ansi;
}

std::wstring QuotedW(const std::wstring& text) { return L"\"" + text + L"\""; }

bool ExistsW(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file that cannot be opened reads as empty. Bytes are appended undecoded, so a character split
// between two blocks of 4096 comes out whole.
std::string ReadUtf8(const std::wstring& path) {
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

struct ShowmakerRun {
    // Stays 999 when the program cannot be started or doesn't end in time.
    DWORD status = 999;
    std::string out, err;
};

// showmaker.exe started with a wide command line; with `temp`, TEMP and TMP
// name that folder for it.
ShowmakerRun RunShowmakerW(const std::wstring& arguments, const std::wstring& folder, const std::wstring& temp = {}) {
    ShowmakerRun run;
    // The folder must end in a backslash, as the names are appended directly. A later run in the
    // same folder overwrites both files, so their text is read before returning.
    const std::wstring outPath = folder + L"showmaker-out.txt", errPath = folder + L"showmaker-err.txt";
    // TRUE makes the two file handles inheritable; without it the child could not write to them.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    std::wstring environment;
    if (!temp.empty()) {
        const wchar_t* block = GetEnvironmentStringsW();
        // The block is a row of null-terminated strings closed by an empty one, so each step skips
        // the text and its terminator.
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
            // The old entries are dropped so that the new ones are not duplicates. Case is
            // ignored, as Windows does for variable names, and the "=" is compared too, so a
            // variable like TEMPLATE stays.
            if (_wcsnicmp(entry, L"TEMP=", 5) == 0 || _wcsnicmp(entry, L"TMP=", 4) == 0) continue;
            environment.append(entry).push_back(L'\0');
        }
        FreeEnvironmentStringsW(const_cast<wchar_t*>(block));
        environment.append(L"TEMP=" + temp).push_back(L'\0');
        environment.append(L"TMP=" + temp).push_back(L'\0');
        // The second null in a row ends the block.
        environment.push_back(L'\0');
    }
    const std::wstring application = Wide(e2e::WindowsPathOf(FACETRY_SHOWMAKER), CP_ACP);
    // CreateProcessW may write into its command line, so it gets a string of its own. The
    // program's path comes first because the child takes the first word as its own name.
    std::wstring commandLine = QuotedW(application) + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    // Inheriting handles is what passes the output files on. The Unicode flag goes with the wide
    // environment block; without a temp folder the pointer is null and the child gets this
    // process's environment.
    if (CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       environment.empty() ? nullptr : environment.data(), nullptr, &startup, &info)) {
        // After two minutes the process is ended; the 998 is its exit code only, and run.status
        // keeps 999.
        if (WaitForSingleObject(info.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &run.status);
        else TerminateProcess(info.hProcess, 998);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    run.out = ReadUtf8(outPath);
    run.err = ReadUtf8(errPath);
    return run;
}

// Names as users type them. Each builds in the folder "Fotos de José" from a
// photo, a song and a saver whose names hold ’ – “ ” €, and its saver, started
// from there, finds its show.
struct NameCase {
    // Becomes part of the test's name, where letters, digits and underscores are allowed; hence a
    // plain word apart from the name under test.
    const char* label;
    const char* name;  // UTF-8
};

// Found by GoogleTest when it prints a parameter, so a failure shows the label and not raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// A hex escape takes in every hex digit that follows it, so a name with a letter from a to f right
// after one must be split into two literals. Both names fit Windows-1252, which the 8-bit start
// below needs.
const NameCase kNames[] = {
    {"Accented", "Caf\xC3\xA9"},
    {"Apostrophe", "Anna\xE2\x80\x99s Show"},
};

class NonAsciiNames : public testing::TestWithParam<NameCase> {
protected:
    void TearDown() override {
        RegDeleteKeyA(HKEY_CURRENT_USER, settingsKey.c_str());
        // The scratch folder's 8-bit clean-up cannot name this one.
        RemoveDirectoryW(temp.c_str());
    }
    e2e::ScratchFolder work{"showmaker names"};
    std::string settingsKey;
    std::wstring temp;
};

TEST_P(NonAsciiNames, ReachTheFilesAsTypedAndTheSaverFindsItsShow) {
    ASSERT_EQ(GetACP(), 1252u) << "the names below are chosen for Windows-1252";
    const std::wstring root = Wide(work.Path(), CP_ACP);
    const std::wstring dir = root + Wide("Fotos de Jos\xC3\xA9") + L"\\";
    temp = root + Wide("Temp Jos\xC3\xA9 \xE2\x80\x9C\xE2\x82\xAC\xE2\x80\x9D \xD0\xAE\xD1\x80\xD0\xB8\xD0\xB9");
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
    const std::wstring photo = dir + Wide("Strand \xE2\x80\x93 Sommer.jpg");
    // The photo lies in the folder that build is told to fill, so the build must also work in a
    // folder that exists and isn't empty.
    ASSERT_TRUE(CopyFileW(Wide(Photos(1).at(0), CP_ACP).c_str(), photo.c_str(), FALSE));
    const std::wstring song = root + Wide("Anna\xE2\x80\x99s \xE2\x80\x9CSong\xE2\x80\x9D \xE2\x80\x93 5 \xE2\x82\xAC.wav");
    // This helper takes an 8-bit path, so the song is written under a plain name and then moved to
    // its real one with the wide call.
    ASSERT_TRUE(e2e::WriteFileBytes(work / "tone.wav", tones::ToneSong('a', 0.4)));
    ASSERT_TRUE(MoveFileW(Wide(work / "tone.wav", CP_ACP).c_str(), song.c_str()));
    const std::wstring saver = root + Wide("Saver \xE2\x80\x93 \xE2\x80\x9CTest\xE2\x80\x9D \xE2\x82\xAC.scr");
    ASSERT_TRUE(CopyFileW(Wide(e2e::WindowsPathOf(FACETRY_SCR), CP_ACP).c_str(), saver.c_str(), FALSE));

    const std::wstring name = Wide(GetParam().name);
    // No final backslash: before a quote it would escape it.
    const std::wstring folder = dir.substr(0, dir.size() - 1);
    const ShowmakerRun built = RunShowmakerW(L"build " + QuotedW(folder) + L" --name " + QuotedW(name) +
                                        L" --mode panel --spin-x 0 --spin-y 0 --banner \"Sea side\" --song " +
                                        QuotedW(song) + L" --saver " + QuotedW(saver) + L" " + QuotedW(photo) + L" none",
                                    root);
    ASSERT_EQ(built.status, 0u) << built.err;
    // The count is 2 because the closing "none" takes a picture's place beside the photo.
    EXPECT_NE(built.out.find("[1/2] Strand \xE2\x80\x93 Sommer.jpg"), std::string::npos) << built.out;
    EXPECT_NE(built.out.find("built "), std::string::npos) << built.out;
    const std::wstring scr = dir + name + L".scr", dat = dir + name + L".dat";
    EXPECT_TRUE(ExistsW(scr));
    EXPECT_TRUE(ExistsW(dat));
    EXPECT_TRUE(ExistsW(dir + L"juk00001.wav"));

    // With a temporary folder named outside ASCII, partly outside the code
    // page too, info still checks every picture through the saver's decode.
    const ShowmakerRun info = RunShowmakerW(L"info " + QuotedW(dat), root, temp);
    EXPECT_EQ(info.status, 0u) << info.err;
    EXPECT_NE(info.out.find("name:        " + std::string(GetParam().name) + "\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("loads in the saver"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("no problems found"), std::string::npos) << info.out;

    // The " 2" keeps this file apart from the one that build wrote, which the saver started below
    // still has to find.
    const ShowmakerRun created = RunShowmakerW(L"create " + QuotedW(dir + name + L" 2.dat") + L" --name " + QuotedW(name) +
                                          L" --mode panel " + QuotedW(photo) + L" none",
                                      root);
    EXPECT_EQ(created.status, 0u) << created.err;
    EXPECT_TRUE(ExistsW(dir + name + L" 2.dat"));

    // Started by the host as a saver of its own name, it shows its banner:
    // it found its show.
    settingsKey = kSettingsKeyPrefix + Ansi(name);
    RegDeleteKeyA(HKEY_CURRENT_USER, settingsKey.c_str());
    e2e::Process started;
    ASSERT_TRUE(started.Start(Ansi(scr), "/s"));
    const HWND window = e2e::WaitForTopLevelWindow(started, kSaverClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    const HWND scene = e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout);
    ASSERT_NE(scene, nullptr);
    const RECT sceneRect = e2e::ScreenRectOf(scene);
    const RECT band{0, sceneRect.bottom, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    bool text = false;
    for (int i = 0; i < 60 && !text; ++i) {
        e2e::Pump(100);
        const e2e::Capture capture = e2e::CaptureScreen(band);
        text = std::any_of(capture.pixels.begin(), capture.pixels.end(), [](std::uint32_t p) { return e2e::IsBright(p); });
    }
    EXPECT_TRUE(text) << "the banner of its show scrolls in the band";
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(started.WaitForExit(10000));
}

// The label ends the test's full name, as in "/Accented", so one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Names, NonAsciiNames, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& p) { return std::string(p.param.label); });

// A name that no ANSI code page holds would give a saver that cannot find
// its show: refused before anything is written.
TEST(ShowmakerBuild, ANameOutsideTheCodePageIsRefused) {
    e2e::ScratchFolder work("showmaker wave");
    const std::wstring root = Wide(work.Path(), CP_ACP);
    const std::wstring dir = root + L"Waves";
    // The four bytes are U+1F30A, which takes two UTF-16 units, D83C and DF0A. The message checked
    // below must name the one character, not its halves.
    const ShowmakerRun run = RunShowmakerW(L"build " + QuotedW(dir) + L" --name " + QuotedW(Wide("Wave \xF0\x9F\x8C\x8A")) +
                                      L" --mode panel --saver " + QuotedW(Wide(e2e::WindowsPathOf(FACETRY_SCR), CP_ACP)) +
                                      L" " + QuotedW(Wide(Photos(1).at(0), CP_ACP)) + L" none",
                                  root);
    EXPECT_NE(run.status, 0u);
    EXPECT_NE(run.err.find("U+1F30A, which the system's code page 1252 cannot hold"), std::string::npos) << run.err;
    // The test itself doesn't create this folder, so its absence shows that the build stopped
    // before making it.
    EXPECT_FALSE(ExistsW(dir)) << "nothing written";
}

}  // namespace
