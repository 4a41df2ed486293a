// The setup program that `showmaker setup` makes, run under Wine as a friend
// runs it: silently and through its pages. The saver it installs runs from
// the system folder and finds its show through the uninstall key, and
// uninstaller.exe then removes every trace of the installation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "tests/e2e/scene/SceneCapture.h"
#include "tests/e2e/support/E2E.h"
#include "tests/win/ToneSongs.h"
#include "tools/showmaker/SetupPicture.h"
#include "tools/showmaker/WindowsText.h"

namespace {

constexpr char kSaverClass[] = "WindowsScreenSaverClass";
constexpr char kSceneClass[] = "3DOpenGLWnd";
constexpr char kDialogClass[] = "#32770";
constexpr DWORD kStartTimeout = 15000;
constexpr char kUninstallPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kPhotoFolder[] = "/usr/share/backgrounds/mate/nature/";
// The pages' foot: the Modern UI's own text, and the plain one it stands in front of.
constexpr int kBrandingText = 1256;
constexpr int kPlainBrandingText = 1028;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A text for the Unix shell, where it is UTF-8.
std::string ShellWord(const std::string& ansi) {
    std::string word = "'";
    for (const char c : Windows1252ToUtf8(ansi)) {
        if (c == '\'') word += "'\\''";
        else word += c;
    }
    return word + "'";
}

std::string SystemFolder() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    return folder;
}

std::string ProgramFiles() {
    char folder[MAX_PATH] = {};
    GetEnvironmentVariableA("ProgramFiles", folder, MAX_PATH);
    return folder;
}

// The six photos of the show, sorted by name: the first is the front face.
std::vector<std::string> Photos() {
    std::vector<std::string> photos;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((e2e::WindowsPathOf(kPhotoFolder) + "*.jpg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return photos;
    do {
        photos.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(photos.begin(), photos.end());
    if (photos.size() > 6) photos.resize(6);
    return photos;
}

std::string RegText(HKEY root, const std::string& key, const char* value) {
    char text[1024] = {};
    DWORD size = sizeof text - 1, type = 0;
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return "(no key)";
    const LONG result = RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) return "(no value)";
    if (type == REG_DWORD) return "dword " + std::to_string(*reinterpret_cast<DWORD*>(text));
    return text;
}

int ValueCount(const std::string& key) {
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return -1;
    DWORD values = 0;
    RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(handle);
    return static_cast<int>(values);
}

bool WaitUntil(DWORD milliseconds, const auto& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        e2e::Pump(100);
    }
    return true;
}

// The first icon of a program, drawn 32 x 32 on black: what Explorer shows for it.
std::vector<std::uint32_t> IconPixels(const std::string& program) {
    std::vector<std::uint32_t> pixels;
    HICON icon = ExtractIconA(GetModuleHandleA(nullptr), program.c_str(), 0);
    if (!icon || icon == reinterpret_cast<HICON>(1)) return pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    GdiFlush();
    pixels.assign(static_cast<std::uint32_t*>(bits), static_cast<std::uint32_t*>(bits) + 32 * 32);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyIcon(icon);
    return pixels;
}

std::string VersionText(const std::string& program, const char* field) {
    DWORD handle = 0;
    std::vector<char> data(GetFileVersionInfoSizeA(program.c_str(), &handle));
    if (data.empty() || !GetFileVersionInfoA(program.c_str(), 0, static_cast<DWORD>(data.size()), data.data()))
        return "(no version information)";
    char* text = nullptr;
    UINT length = 0;
    const std::string query = std::string("\\StringFileInfo\\040904b0\\") + field;
    if (!VerQueryValueA(data.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return "(none)";
    return text;
}

// The text of the program's application manifest (resource type 24, id 1),
// the one the loader reads when it starts the program.
std::string ManifestText(const std::string& program) {
    std::string text;
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return text;
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)))
        if (const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found))))
            text.assign(bytes, SizeofResource(module, found));
    FreeLibrary(module);
    return text;
}

std::string ElementText(const std::string& xml, const std::string& element) {
    const std::size_t at = xml.find("<" + element);
    if (at == std::string::npos) return "(no " + element + ")";
    const std::size_t start = xml.find('>', at) + 1;
    return xml.substr(start, xml.find("</" + element, start) - start);
}

// The mean colour of the part of the photo that the setup's pages show: the
// show stores its centred square, and the side picture is the centred part
// of that square in the pages' tall proportions.
bool MeanOfSidePart(const std::string& unixPhoto, scene_e2e::Rgb& mean) {
    const std::string out = scene_e2e::UnixTempPath("side-part.rgb");
    const std::string w = std::to_string(kSidePictureWidth), h = std::to_string(kSidePictureHeight);
    if (!scene_e2e::RunUnixShell("set -- $(identify -format '%w %h' " + ShellWord(unixPhoto) +
                                 ")\nside=$(( $1 < $2 ? $1 : $2 ))\nwidth=$(( (side * " + w + " + " + h + " / 2) / " + h +
                                 " ))\nconvert " + ShellWord(unixPhoto) +
                                 " -gravity center -crop ${width}x${side}+0+0 +repage -resize 1x1! -depth 8 rgb:" + out))
        return false;
    const std::string rgb = ReadAll(scene_e2e::WindowsPathOfUnix(out));
    DeleteFileA(scene_e2e::WindowsPathOfUnix(out).c_str());
    if (rgb.size() != 3) return false;
    mean = {static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]), static_cast<unsigned char>(rgb[2])};
    return true;
}

// "NAME Setup.exe", made by the native showmaker from the photos and tone
// songs, in a folder under /tmp that goes with the object.
class MadeSetup {
public:
    MadeSetup(const std::string& saverName, const std::string& songs) : name(saverName) {
        unixFolder = scene_e2e::UnixTempPath("setup-" + std::to_string(++made));
        folder = scene_e2e::WindowsPathOfUnix(unixFolder);
        CreateDirectoryA(folder.c_str(), nullptr);
        std::string command = "set -e\ncd " + unixFolder + "\nsm=" + ShellWord(FACETRY_NATIVE_SHOWMAKER) +
                              "\n\"$sm\" build " + ShellWord(name) + " -q --name " + ShellWord(name) +
                              " --description " + ShellWord("Photos of nature, given to a friend.") +
                              " --mode cube --distance 1 --spin-x 0 --spin-y 0 --saver " + ShellWord(FACETRY_SCR);
        for (const char song : songs) {
            const std::string file = std::string("tone-") + song + ".wav";
            EXPECT_TRUE(e2e::WriteFileBytes(folder + "\\" + file, tones::ToneSong(song, 0.4)));
            command += " --song " + file;
        }
        for (const std::string& photo : Photos()) {
            command += ' ';
            command += ShellWord(kPhotoFolder + photo);
        }
        command += "\n\"$sm\" setup " + ShellWord(name) + " --uninstaller " + ShellWord(FACETRY_UNINSTALLER) +
                   " --publisher 'Facetry tests' --version 2.5";
        ok = scene_e2e::RunUnixShell("(" + command + "\n) >showmaker.log 2>&1");
        output = ReadAll(folder + "\\showmaker.log");
    }
    ~MadeSetup() { scene_e2e::RunUnixShell("rm -rf " + unixFolder); }
    MadeSetup(const MadeSetup&) = delete;
    MadeSetup& operator=(const MadeSetup&) = delete;

    std::string Exe() const { return folder + "\\" + name + " Setup.exe"; }

    bool ok = false;
    std::string output;  // what showmaker and makensis printed

private:
    static inline int made = 0;
    std::string name, unixFolder, folder;
};

// What one installation of a saver NAME leaves on the system.
struct Installation {
    std::string name, folder;

    std::string Saver() const { return SystemFolder() + "\\" + name + ".scr"; }
    std::string Key() const { return kUninstallPath + name; }
    std::string Uninstaller() const { return folder + "\\uninstaller.exe"; }

    DWORD Run(const std::string& setup, const std::string& arguments) const {
        e2e::Process process;
        if (!process.Start(setup, arguments)) return 999;
        if (!process.WaitForExit(120000)) return 998;
        return process.ExitCode();
    }

    // The install log's exact bytes for the songs juk00001 to jukN.
    std::string ExpectedLog(int songs) const {
        std::string log = Saver() + "\r\n" + folder + "\\" + name + ".dat\r\n";
        for (int i = 1; i <= songs; ++i) log += folder + "\\juk0000" + std::to_string(i) + ".wav\r\n";
        return log + Uninstaller() + "\r\n";
    }

    void ExpectInstalled(int songs) const {
        EXPECT_TRUE(Exists(Saver())) << Saver();
        EXPECT_TRUE(Exists(folder + "\\" + name + ".dat"));
        for (int i = 1; i <= songs; ++i) EXPECT_TRUE(Exists(folder + "\\juk0000" + std::to_string(i) + ".wav")) << i;
        EXPECT_FALSE(Exists(folder + "\\juk0000" + std::to_string(songs + 1) + ".wav")) << "no song of another show";
        EXPECT_TRUE(Exists(Uninstaller()));
        EXPECT_EQ(ReadAll(folder + "\\INSTALL.LOG"), ExpectedLog(songs))
            << "the saver first, then every other file, CR LF, in the ANSI code page";

        const struct {
            const char* value;
            std::string expected;
        } values[] = {{"DisplayName", name},
                      {"UninstallString", '"' + Uninstaller() + '"'},
                      {"InstallLocation", folder},
                      {"DisplayIcon", Saver()},
                      {"Publisher", "Facetry tests"},
                      {"VersionMajor", "dword 2"},
                      {"VersionMinor", "dword 5"}};
        for (const auto& v : values) EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, Key(), v.value), v.expected) << v.value;
        EXPECT_EQ(ValueCount(Key()), 7) << "the seven values that the uninstaller removes, no more";
    }

    // uninstaller.exe /S from the install folder, as the list of installed
    // programs starts it; its removal script then takes itself and the folder.
    void Uninstall() const {
        char previous[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, previous);
        SetCurrentDirectoryA("C:\\");
        e2e::Process process;
        const bool started = process.Start(Uninstaller(), "/S");
        SetCurrentDirectoryA(previous);
        ASSERT_TRUE(started) << Uninstaller();
        ASSERT_TRUE(process.WaitForExit(30000));
        EXPECT_TRUE(WaitUntil(20000, [&] { return !Exists(folder) && !Exists("C:\\DelUS.bat"); }))
            << "the folder and the removal script go";
    }

    void ExpectRemoved() const {
        EXPECT_FALSE(Exists(Saver())) << Saver();
        EXPECT_FALSE(Exists(folder)) << "no show, songs, log or uninstaller, no folder";
        EXPECT_EQ(ValueCount(Key()), -1) << "no uninstall key";
    }
};

// The current screen saver as the display settings keep it, put back after each test.
class SetupTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetFileAttributesA(e2e::WindowsPathOf(FACETRY_NATIVE_SHOWMAKER).c_str()) == INVALID_FILE_ATTRIBUTES,
                  false)
            << "the native showmaker " << FACETRY_NATIVE_SHOWMAKER << " is built first (cmake --preset native)";
        ASSERT_EQ(Photos().size(), 6u) << "mate-backgrounds photos";
        savedSaver = RegText(HKEY_CURRENT_USER, kDesktopKey, "SCRNSAVE.EXE");
        tones::ClearCapturedStreams();
    }
    void TearDown() override {
        HKEY desktop;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_SET_VALUE, &desktop) != ERROR_SUCCESS) return;
        if (savedSaver.front() == '(') RegDeleteValueA(desktop, "SCRNSAVE.EXE");
        else RegSetValueExA(desktop, "SCRNSAVE.EXE", 0, REG_SZ, reinterpret_cast<const BYTE*>(savedSaver.c_str()),
                            static_cast<DWORD>(savedSaver.size() + 1));
        RegCloseKey(desktop);
    }
    std::string savedSaver;
};

// A top-level window of the test's own that hears what a change of the
// system settings announces, as the display settings and the shell do.
class SettingsListener {
public:
    SettingsListener() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FacetrySetupTestListener";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
        heard = 0;
    }
    ~SettingsListener() { DestroyWindow(window); }
    SettingsListener(const SettingsListener&) = delete;
    SettingsListener& operator=(const SettingsListener&) = delete;
    // WM_SETTINGCHANGE for the screen saver: SPI_SETSCREENSAVEACTIVE, or the desktop's registry section.
    static inline int heard = 0;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_SETTINGCHANGE &&
            (wParam == SPI_SETSCREENSAVEACTIVE ||
             (lParam && lstrcmpiA(reinterpret_cast<const char*>(lParam), kDesktopKey) == 0)))
            ++heard;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    HWND window = nullptr;
};

void ExpectCurrentSaver(const Installation& installed) {
    const std::string current = RegText(HKEY_CURRENT_USER, kDesktopKey, "SCRNSAVE.EXE");
    char longPath[MAX_PATH] = {};
    GetLongPathNameA(current.c_str(), longPath, MAX_PATH);
    EXPECT_EQ(lstrcmpiA(longPath, installed.Saver().c_str()), 0) << current << " names the installed saver";
    EXPECT_EQ(current.find(' '), std::string::npos) << "Windows runs it as \"" << current << " /s\"";
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveActive"), "1");
}

// The installed saver from the system folder: its show is not beside it, so
// it can only come through "InstallLocation".
void ExpectTheSaverRunsItsShow(const Installation& installed) {
    e2e::Process saver;
    ASSERT_TRUE(saver.Start(installed.Saver(), "/s"));
    HWND window = e2e::WaitForTopLevelWindow(saver, kSaverClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    HWND scene = e2e::WaitForChildWindow(window, kSceneClass, kStartTimeout);
    ASSERT_NE(scene, nullptr) << "the show file was found";
    const RECT client = e2e::ClientRectOf(scene);
    scene_e2e::Frame frame;
    int lit = 0;
    WaitUntil(10000, [&] {
        frame = scene_e2e::CaptureGlWindow(client.right, client.bottom);
        scene_e2e::MeanOfLitPixels(frame, lit);
        return lit > 0;
    });
    ASSERT_FALSE(frame.Empty()) << "no frame could be read";
    const scene_e2e::Rgb face = scene_e2e::MeanOfLitPixels(frame, lit);
    EXPECT_GT(lit, frame.width * frame.height / 100) << "the front face is drawn";
    scene_e2e::Rgb photo;
    ASSERT_TRUE(scene_e2e::MeanOfPhoto(kPhotoFolder + Photos().front(), photo));
    EXPECT_TRUE(scene_e2e::Near(face, photo, 30))
        << Photos().front() << " averages " << photo.red << "," << photo.green << "," << photo.blue << "; the face "
        << face.red << "," << face.green << "," << face.blue;
    EXPECT_TRUE(WaitUntil(30000, [] { return tones::CapturedStreams().size() >= 3; })) << tones::HeardSongs();
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(saver.WaitForExit(10000));
    EXPECT_EQ(tones::HeardSongs().substr(0, 3), "aba") << "juk00001 (a), juk00002 (b), then the first again";

    e2e::Process configure;
    ASSERT_TRUE(configure.Start(installed.Saver(), "/c"));
    HWND dialog = e2e::WaitForTopLevelWindow(configure, kDialogClass, kStartTimeout);
    ASSERT_NE(dialog, nullptr);
    // The dialog exists before its initialisation has filled it in.
    char text[512] = {};
    WaitUntil(kStartTimeout, [&] {
        SendMessageA(GetDlgItem(dialog, 1000), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return IsWindowVisible(dialog) && text[0] != '\0';
    });
    EXPECT_EQ(std::string(text), installed.name) << "the configuration dialog shows the show's name";
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(configure.WaitForExit(10000));
}

class SilentSetup : public SetupTest, public testing::WithParamInterface<const char*> {};

TEST_P(SilentSetup, InstallsRunsAndUninstallsWithoutATrace) {
    const Installation installed{GetParam(), ProgramFiles() + "\\" + GetParam()};
    MadeSetup setup(installed.name, "ab");
    ASSERT_TRUE(setup.ok) << setup.output;
    ASSERT_TRUE(Exists(setup.Exe())) << setup.output;
    EXPECT_EQ(VersionText(setup.Exe(), "ProductName"), installed.name);
    EXPECT_EQ(VersionText(setup.Exe(), "FileVersion"), "2.5");
    const std::vector<std::uint32_t> icon = IconPixels(setup.Exe());
    EXPECT_FALSE(icon.empty());
    EXPECT_EQ(icon, IconPixels(e2e::WindowsPathOf(FACETRY_SCR))) << "the setup carries the saver's icon";
    const std::string manifest = ManifestText(setup.Exe());
    EXPECT_EQ(ElementText(manifest, "dpiAware"), "true") << "Windows does not blur the setup on a scaled screen:\n"
                                                          << manifest;

    SettingsListener listener;
    ASSERT_EQ(installed.Run(setup.Exe(), "/S /CURRENT"), 0u);
    installed.ExpectInstalled(2);
    ExpectCurrentSaver(installed);
    e2e::Pump(500);
    EXPECT_GT(SettingsListener::heard, 0) << "the change of the screen saver is announced";
    ExpectTheSaverRunsItsShow(installed);

    installed.Uninstall();
    installed.ExpectRemoved();
}

INSTANTIATE_TEST_SUITE_P(Names, SilentSetup, testing::Values("Nature Setup", "Caf\xE9 Saver"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param[3] == '\xE9' ? "non_ascii" : "ascii");
                         });

TEST_F(SetupTest, InstallingAgainLeavesOneSetOfFiles) {
    const std::string name = "Nature Twice";
    MadeSetup first(name, "ab"), second(name, "a");
    ASSERT_TRUE(first.ok) << first.output;
    ASSERT_TRUE(second.ok) << second.output;
    const Installation before{name, ProgramFiles() + "\\" + name};
    ASSERT_EQ(before.Run(first.Exe(), "/S"), 0u);
    before.ExpectInstalled(2);
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, kDesktopKey, "SCRNSAVE.EXE"), savedSaver) << "not asked to make it current";

    // The same folder again, then another one.
    ASSERT_EQ(before.Run(second.Exe(), "/S"), 0u);
    before.ExpectInstalled(1);
    const Installation after{name, "C:\\Savers\\" + name};
    ASSERT_EQ(after.Run(second.Exe(), "/S /D=" + after.folder), 0u);
    after.ExpectInstalled(1);
    EXPECT_FALSE(Exists(before.folder)) << "the earlier folder goes with its files";

    // Another saver's setup keeps its hands off this installation.
    MadeSetup other("Other Show", "a");
    ASSERT_TRUE(other.ok) << other.output;
    const Installation intruder{"Other Show", after.folder};
    EXPECT_EQ(intruder.Run(other.Exe(), "/S /D=" + after.folder), 2u) << "refused";
    after.ExpectInstalled(1);
    EXPECT_FALSE(Exists(intruder.Saver()));
    EXPECT_EQ(ValueCount(intruder.Key()), -1);

    after.Uninstall();
    after.ExpectRemoved();
    RemoveDirectoryA("C:\\Savers");
}

// The setup's own pages, clicked through with xdotool.
class InteractiveSetup : public SetupTest {
protected:
    static std::string TextOf(HWND control) {
        char text[512] = {};
        SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return text;
    }
    struct Search {
        std::string start;
        HWND found = nullptr;
    };
    static BOOL CALLBACK Visit(HWND child, LPARAM data) {
        auto& s = *reinterpret_cast<Search*>(data);
        if (IsWindowVisible(child) && TextOf(child).rfind(s.start, 0) == 0) s.found = child;
        return s.found == nullptr;
    }
    // Any shown control of the window, on its current page, whose text begins so.
    static HWND FindText(HWND window, const std::string& start) {
        Search search{start};
        EnumChildWindows(window, Visit, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    // A real click where the button is on the X screen (Wine starts no window manager: screen coordinates are X's).
    static bool Click(HWND button) {
        const RECT r = e2e::ScreenRectOf(button);
        return scene_e2e::RunUnixShell("xdotool mousemove " + std::to_string((r.left + r.right) / 2) + " " +
                                       std::to_string((r.top + r.bottom) / 2) + " click 1");
    }
    static BOOL CALLBACK VisitPicture(HWND child, LPARAM data) {
        char kind[16] = {};
        GetClassNameA(child, kind, sizeof kind);
        if (IsWindowVisible(child) && lstrcmpiA(kind, "Static") == 0 &&
            (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
            *reinterpret_cast<HWND*>(data) = child;
        return *reinterpret_cast<HWND*>(data) == nullptr;
    }
    static scene_e2e::Rgb MeanOf(const e2e::Capture& shot) {
        long long sum[3] = {0, 0, 0};
        for (const std::uint32_t p : shot.pixels)
            for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c)) & 0xFF;
        const auto n = std::max<long long>(1, static_cast<long long>(shot.pixels.size()));
        return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
    }
    // The picture beside the text of a welcome or finish page, as the screen shows it, against
    // the part of the show's first photo that it is made from.
    static void ExpectTheShowsFirstPhotoBeside(HWND window, const char* page) {
        scene_e2e::Rgb photo;
        ASSERT_TRUE(MeanOfSidePart(kPhotoFolder + Photos().front(), photo));
        // A page that has just come up may not have painted its picture yet.
        HWND picture = nullptr;
        e2e::Capture shot;
        scene_e2e::Rgb seen;
        WaitUntil(10000, [&] {
            picture = nullptr;
            EnumChildWindows(window, VisitPicture, reinterpret_cast<LPARAM>(&picture));
            if (!picture) return false;
            shot = e2e::CaptureScreen(e2e::ScreenRectOf(picture));
            seen = MeanOf(shot);
            return scene_e2e::Near(seen, photo, 24);
        });
        ASSERT_NE(picture, nullptr) << "the " << page << " page has a side picture";
        EXPECT_GE(shot.height, kSidePictureHeight) << "the " << page << " page's picture is full height";
        EXPECT_TRUE(scene_e2e::Near(seen, photo, 24))
            << "the " << page << " page's picture averages " << seen.red << "," << seen.green << "," << seen.blue
            << "; the middle of " << Photos().front() << " " << photo.red << "," << photo.green << "," << photo.blue;
        shot.Save(std::string(FACETRY_E2E_SHOTS) + "/setup-" + page + "-picture.bmp");
    }
    // Waits for the main button to read `label` and take clicks, then clicks it.
    static bool ClickWhenReady(HWND window, const std::string& label) {
        HWND button = GetDlgItem(window, IDOK);
        if (!WaitUntil(60000, [&] { return TextOf(button) == label && IsWindowEnabled(button); })) return false;
        e2e::Pump(500);
        return Click(button);
    }
};

TEST_F(InteractiveSetup, ShowsTheShowsNameAndInstallsWhenClickedThrough) {
    const std::string name = "Nature Pages";
    MadeSetup setup(name, "ab");
    ASSERT_TRUE(setup.ok) << setup.output;
    const Installation installed{name, ProgramFiles() + "\\" + name};

    e2e::Process process;
    ASSERT_TRUE(process.Start(setup.Exe(), ""));
    HWND window = e2e::WaitForTopLevelWindow(process, kDialogClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    HWND title = nullptr;
    WaitUntil(kStartTimeout, [&] { return (title = FindText(window, "Welcome to " + name + " Setup")) != nullptr; });
    ASSERT_NE(title, nullptr) << "the first page names the show";
    EXPECT_NE(FindText(window, "Photos of nature, given to a friend."), nullptr) << "and gives its description";
    e2e::Pump(1000);  // let it paint
    const std::string shot = std::string(FACETRY_E2E_SHOTS) + "/setup-welcome.png";
    EXPECT_TRUE(scene_e2e::RunUnixShell("import -window root " + shot));
    const e2e::Capture titleShot = e2e::CaptureScreen(e2e::ScreenRectOf(title));
    EXPECT_GT(std::count_if(titleShot.pixels.begin(), titleShot.pixels.end(),
                            [](std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96; }),
              50)
        << "the title is drawn on the screen (" << shot << ")";
    ExpectTheShowsFirstPhotoBeside(window, "welcome");

    ASSERT_TRUE(ClickWhenReady(window, "&Next >"));
    ASSERT_TRUE(WaitUntil(10000, [&] { return TextOf(GetDlgItem(window, IDOK)) == "&Install"; })) << "the folder page";
    EXPECT_NE(FindText(window, installed.folder), nullptr) << "the folder page offers " << installed.folder;
    // The foot of the pages names us, not the tool that made the setup.
    HWND branding = GetDlgItem(window, kBrandingText);
    EXPECT_TRUE(IsWindowVisible(branding));
    std::string foot = TextOf(branding);
    foot.erase(foot.find_last_not_of(' ') + 1);
    EXPECT_EQ(foot, "Facetry");
    EXPECT_EQ(TextOf(GetDlgItem(window, kPlainBrandingText)).find("Nullsoft"), std::string::npos);
    ASSERT_TRUE(ClickWhenReady(window, "&Install"));
    // The progress page gives way to the finish page when the files are in.
    HWND current = nullptr;
    ASSERT_TRUE(WaitUntil(10000, [&] { return (current = FindText(window, "Make it the current screen saver")) != nullptr; }));
    EXPECT_EQ(SendMessageA(current, BM_GETCHECK, 0, 0), BST_CHECKED) << "ticked by default";
    HWND settings = FindText(window, "Open the screen saver settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(SendMessageA(settings, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ExpectTheShowsFirstPhotoBeside(window, "finish");
    ASSERT_TRUE(ClickWhenReady(window, "&Finish"));
    ASSERT_TRUE(process.WaitForExit(20000));
    EXPECT_EQ(process.ExitCode(), 0u);

    installed.ExpectInstalled(2);
    ExpectCurrentSaver(installed);
    installed.Uninstall();
    installed.ExpectRemoved();
}

}  // namespace
