// The setup program that `showmaker setup` makes, run under Wine as a friend
// runs it: silently and through its pages. The saver it installs runs from
// the system folder and finds its show through the uninstall key, and
// uninstaller.exe then removes every trace of the installation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "uninstaller/RemovalScript.h"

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

// A removal script of the uninstaller still in the temporary folder.
bool RemovalScriptThere() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(temp) + kRemovalScriptPattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

std::string SystemFolder() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    return folder;
}

// A 32-bit program on 64-bit Windows, where the system folder that it sees
// is SysWOW64 under the name system32.
bool OnWow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// The command interpreter of the system's own kind: 64-bit on 64-bit Windows,
// like the screen saver launcher and the programs list.
std::string NativeProgram(const std::string& name) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + (OnWow64() ? "\\sysnative\\" : "\\system32\\") + name;
}

std::uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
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

// A file opened with no sharing, as a program that plays or runs it may hold it.
class HeldFile {
public:
    explicit HeldFile(const std::string& path)
        : handle(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return handle != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Held()) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle;
};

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

// The part of the photo that a side picture of width x height shows, made
// at that size by ImageMagick's area filter: 8-bit RGB.
std::string SidePartAt(const std::string& unixPhoto, int width, int height) {
    const std::string out = scene_e2e::UnixTempPath("side-part-at.rgb");
    const std::string w = std::to_string(width), h = std::to_string(height);
    if (!scene_e2e::RunUnixShell("set -- $(identify -format '%w %h' " + ShellWord(unixPhoto) +
                                 ")\nside=$(( $1 < $2 ? $1 : $2 ))\nwidth=$(( (side * " + w + " + " + h + " / 2) / " + h +
                                 " ))\nconvert " + ShellWord(unixPhoto) +
                                 " -gravity center -crop ${width}x${side}+0+0 +repage -filter box -resize " + w + "x" + h +
                                 "! -depth 8 rgb:" + out))
        return "";
    const std::string rgb = ReadAll(scene_e2e::WindowsPathOfUnix(out));
    DeleteFileA(scene_e2e::WindowsPathOfUnix(out).c_str());
    return rgb;
}

// "NAME Setup.exe", made by the native showmaker from the photos and tone
// songs, in a folder under /tmp that goes with the object.
class MadeSetup {
public:
    // Texts in the test's ANSI code page, as the other names.
    struct Texts {
        std::string description = "Photos of nature, given to a friend.";
        std::string publisher = "Facetry tests";
        std::string url;
    };
    MadeSetup(const std::string& saverName, const std::string& songs) : MadeSetup(saverName, songs, Texts()) {}
    MadeSetup(const std::string& saverName, const std::string& songs, const Texts& texts) : name(saverName) {
        unixFolder = scene_e2e::UnixTempPath("setup-" + std::to_string(++made));
        folder = scene_e2e::WindowsPathOfUnix(unixFolder);
        CreateDirectoryA(folder.c_str(), nullptr);
        std::string command = "set -e\ncd " + unixFolder + "\nsm=" + ShellWord(FACETRY_NATIVE_SHOWMAKER) +
                              "\n\"$sm\" build " + ShellWord(name) + " -q --name " + ShellWord(name) +
                              " --description " + ShellWord(texts.description) +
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
                   " --publisher " + ShellWord(texts.publisher) + " --version 2.5" +
                   (texts.url.empty() ? std::string() : " --url " + ShellWord(texts.url));
        ok = scene_e2e::RunUnixShell("cd " + unixFolder + " && (" + command + "\n) >showmaker.log 2>&1");
        output = ReadAll(folder + "\\showmaker.log");
    }
    ~MadeSetup() { scene_e2e::RunUnixShell("rm -rf " + unixFolder); }
    MadeSetup(const MadeSetup&) = delete;
    MadeSetup& operator=(const MadeSetup&) = delete;

    std::string Exe() const { return folder + "\\" + name + " Setup.exe"; }
    // The setup under another (ASCII) name beside it: for a name the test's
    // code page cannot spell.
    std::string CopyAs(const std::string& file) const {
        scene_e2e::RunUnixShell("cp " + ShellWord(unixFolder + "/" + name + " Setup.exe") + " " +
                                ShellWord(unixFolder + "/" + file));
        return folder + "\\" + file;
    }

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
    // The saver's file as a program of the system's own kind finds it.
    std::string SaverPath() const {
        if (!OnWow64()) return Saver();
        char windows[MAX_PATH] = {};
        GetWindowsDirectoryA(windows, MAX_PATH);
        return std::string(windows) + "\\SysWOW64\\" + name + ".scr";
    }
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

        ExpectEntry(songs, "Facetry tests", "");
    }

    // The uninstall key as the programs list shows it.
    void ExpectEntry(int songs, const std::string& publisher, const std::string& url) const {
        std::uint64_t bytes = FileSize(Saver()) + FileSize(folder + "\\" + name + ".dat") + FileSize(Uninstaller());
        for (int i = 1; i <= songs; ++i) bytes += FileSize(folder + "\\juk0000" + std::to_string(i) + ".wav");
        const struct {
            const char* value;
            std::string expected;
        } values[] = {{"DisplayName", name},
                      {"UninstallString", '"' + Uninstaller() + '"'},
                      {"QuietUninstallString", '"' + Uninstaller() + "\" /S"},
                      {"InstallLocation", folder},
                      {"Publisher", publisher},
                      {"VersionMajor", "dword 2"},
                      {"VersionMinor", "dword 5"},
                      {"DisplayVersion", "2.5"},
                      {"EstimatedSize", "dword " + std::to_string((bytes + 1023) / 1024)},
                      {"NoModify", "dword 1"},
                      {"NoRepair", "dword 1"},
                      {"URLInfoAbout", url.empty() ? "(no value)" : url},
                      {"HelpLink", url.empty() ? "(no value)" : url}};
        for (const auto& v : values) EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, Key(), v.value), v.expected) << v.value;
        EXPECT_EQ(lstrcmpiA(RegText(HKEY_LOCAL_MACHINE, Key(), "DisplayIcon").c_str(), SaverPath().c_str()), 0)
            << RegText(HKEY_LOCAL_MACHINE, Key(), "DisplayIcon") << " names the saver where every program finds it";
        EXPECT_EQ(ValueCount(Key()), url.empty() ? 12 : 14) << "no value beyond these";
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
        EXPECT_TRUE(WaitUntil(20000, [&] { return !Exists(folder) && !RemovalScriptThere(); }))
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
        // The current saver is judged as this test's setup leaves it, not as
        // an earlier run in the same prefix did.
        HKEY desktop;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_SET_VALUE, &desktop) == ERROR_SUCCESS) {
            RegDeleteValueA(desktop, "SCRNSAVE.EXE");
            RegCloseKey(desktop);
        }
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
    EXPECT_EQ(lstrcmpiA(longPath, installed.SaverPath().c_str()), 0) << current << " names the installed saver";
    EXPECT_EQ(current.find(' '), std::string::npos) << "Windows runs it as \"" << current << " /s\"";
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveActive"), "1");
}

// The current saver and the entry's icon as the system's own programs see
// them, and the saver started as the launcher starts it: "VALUE /s", by a
// process of the system's kind (64-bit on 64-bit Windows).
void ExpectTheSystemStartsTheCurrentSaver(const Installation& installed) {
    const std::string cmd = NativeProgram("cmd.exe");
    for (const std::string& path : {RegText(HKEY_CURRENT_USER, kDesktopKey, "SCRNSAVE.EXE"),
                                    RegText(HKEY_LOCAL_MACHINE, installed.Key(), "DisplayIcon")}) {
        e2e::Process check;
        ASSERT_TRUE(check.Start(cmd, "/c if exist \"" + path + "\" (exit 0) else (exit 3)")) << cmd;
        ASSERT_TRUE(check.WaitForExit(20000));
        EXPECT_EQ(check.ExitCode(), 0u) << cmd << " does not find " << path;
    }
    const std::string current = RegText(HKEY_CURRENT_USER, kDesktopKey, "SCRNSAVE.EXE");
    e2e::Process launcher;
    ASSERT_TRUE(launcher.Start(cmd, "/c " + current + " /s"));
    HWND window = nullptr;
    EXPECT_TRUE(WaitUntil(kStartTimeout, [&] { return (window = FindWindowA(kSaverClass, nullptr)) != nullptr; }))
        << cmd << " /c " << current << " /s shows no saver";
    if (window) PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(launcher.WaitForExit(15000));
    EXPECT_TRUE(WaitUntil(10000, [] { return FindWindowA(kSaverClass, nullptr) == nullptr; }));
}

// The installed saver from the system folder: its show is not beside it, so
// it can only come through "InstallLocation".
void ExpectTheSaverRunsItsShow(const Installation& installed) {
    // Only this saver's songs: one started before it (through cmd, say) may
    // have played its first song before its key closed it.
    tones::ClearCapturedStreams();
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
    ExpectTheSystemStartsTheCurrentSaver(installed);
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
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, kDesktopKey, "SCRNSAVE.EXE"), "(no value)") << "not asked to make it current";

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

// An update while a file of the installed saver is in use changes nothing:
// the silent setup ends with 2 and the installation stays whole, removable
// by its uninstaller. Once the files are free, an update to a show with
// fewer songs leaves none of the old ones to play.
TEST_F(SetupTest, ReinstallingWhileAFileIsInUseChangesNothing) {
    const std::string name = "Nature In Use";
    MadeSetup first(name, "abc"), second(name, "a");
    ASSERT_TRUE(first.ok) << first.output;
    ASSERT_TRUE(second.ok) << second.output;
    const Installation installed{name, ProgramFiles() + "\\" + name};
    ASSERT_EQ(installed.Run(first.Exe(), "/S"), 0u);
    installed.ExpectInstalled(3);

    // The saver, a song in the middle of the log, and its last entry.
    for (const std::string& path : {installed.Saver(), installed.folder + "\\juk00002.wav", installed.Uninstaller()}) {
        HeldFile held(path);
        ASSERT_TRUE(held.Held()) << path;
        EXPECT_EQ(installed.Run(second.Exe(), "/S"), 2u) << path << " is in use";
        installed.ExpectInstalled(3);
    }
    {
        e2e::Process saver;
        ASSERT_TRUE(saver.Start(installed.Saver(), "/s"));
        HWND window = e2e::WaitForTopLevelWindow(saver, kSaverClass, kStartTimeout);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(installed.Run(second.Exe(), "/S"), 2u) << "the saver runs";
        installed.ExpectInstalled(3);
        PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_TRUE(saver.WaitForExit(10000));
    }
    installed.Uninstall();
    installed.ExpectRemoved();

    ASSERT_EQ(installed.Run(first.Exe(), "/S"), 0u);
    ASSERT_EQ(installed.Run(second.Exe(), "/S"), 0u);
    installed.ExpectInstalled(1);
    for (const char* song : {"juk00002.wav", "juk00003.wav"})
        EXPECT_FALSE(Exists(installed.folder + "\\" + song)) << song << " of the old show stays";
    installed.Uninstall();
    installed.ExpectRemoved();
}

// The setup's own pages, clicked through with xdotool.
class InteractiveSetup : public SetupTest {
protected:
    static std::string TextOf(HWND control) {
        char text[2048] = {};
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
    // A shown dialog of the process other than its main window: a message box.
    static HWND OtherDialogOf(const e2e::Process& process, HWND main) {
        HWND found = nullptr;
        while ((found = FindWindowExA(nullptr, found, kDialogClass, nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(found, &owner);
            if (found != main && owner == process.Id() && IsWindowVisible(found)) return found;
        }
        return nullptr;
    }
    static BOOL CALLBACK LongestText(HWND child, LPARAM data) {
        auto& longest = *reinterpret_cast<std::string*>(data);
        const std::string text = TextOf(child);
        if (text.size() > longest.size()) longest = text;
        return TRUE;
    }
    // The message of a box once it holds `expected`: the box is shown before
    // its text is set, and on a busy machine the buttons' text may be all there
    // is for a while. What it holds after 10 s otherwise.
    static std::string MessageOf(HWND box, const std::string& expected) {
        std::string text;
        WaitUntil(10000, [&] {
            text.clear();
            EnumChildWindows(box, LongestText, reinterpret_cast<LPARAM>(&text));
            return text.find(expected) != std::string::npos;
        });
        return text;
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
    // From the welcome page, once it is up, through the folder page as it comes.
    static bool ClickThroughToInstall(HWND window, const std::string& name) {
        return WaitUntil(kStartTimeout, [&] { return FindText(window, "Welcome to " + name + " Setup") != nullptr; }) &&
               ClickWhenReady(window, "&Next >") && ClickWhenReady(window, "&Install");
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
    HWND folderBox = FindText(window, installed.folder);
    ASSERT_NE(folderBox, nullptr) << "the folder page offers " << installed.folder;
    // The foot of the pages names us, not the tool that made the setup.
    HWND branding = GetDlgItem(window, kBrandingText);
    EXPECT_TRUE(IsWindowVisible(branding));
    std::string foot = TextOf(branding);
    foot.erase(foot.find_last_not_of(' ') + 1);
    EXPECT_EQ(foot, "Facetry");
    EXPECT_EQ(TextOf(GetDlgItem(window, kPlainBrandingText)).find("Nullsoft"), std::string::npos);

    // A folder that cannot be used keeps the user on the page, with a
    // message the width of a dialog, and lets them choose again.
    const std::string others = "C:\\Savers\\Other Program";
    CreateDirectoryA("C:\\Savers", nullptr);
    CreateDirectoryA(others.c_str(), nullptr);
    const std::string othersLog = "C:\\Savers\\Other Program\\other.exe\r\n";
    ASSERT_TRUE(e2e::WriteFileBytes(others + "\\INSTALL.LOG", std::vector<std::uint8_t>(othersLog.begin(), othersLog.end())));
    const std::string tooLong = "C:\\Savers\\" + std::string(240, 'x');
    for (const auto& [folder, says] : {std::pair{others, std::string("holds the installation of another program")},
                                       std::pair{tooLong, std::string("is too long for the install log")}}) {
        SendMessageA(folderBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        ASSERT_TRUE(ClickWhenReady(window, "&Install"));
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil(10000, [&] { return (box = OtherDialogOf(process, window)) != nullptr; })) << folder;
        const std::string text = MessageOf(box, says);
        EXPECT_NE(text.find(says), std::string::npos) << text;
        const RECT r = e2e::ScreenRectOf(box);
        EXPECT_LT(r.right - r.left, 640) << "a message box of a dialog's width, not a page: " << text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitUntil(10000, [&] { return !IsWindow(box); }));
        EXPECT_EQ(TextOf(GetDlgItem(window, IDOK)), "&Install") << "still on the folder page";
    }
    EXPECT_FALSE(Exists(installed.Saver())) << "nothing installed yet";
    EXPECT_EQ(ReadAll(others + "\\INSTALL.LOG"), othersLog);
    DeleteFileA((others + "\\INSTALL.LOG").c_str());
    RemoveDirectoryA(others.c_str());
    RemoveDirectoryA("C:\\Savers");
    SendMessageA(folderBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(installed.folder.c_str()));
    ASSERT_TRUE(ClickWhenReady(window, "&Install"));
    // The progress page gives way to the finish page when the files are in.
    HWND current = nullptr;
    ASSERT_TRUE(WaitUntil(10000, [&] { return (current = FindText(window, "Make it the current screen saver")) != nullptr; }));
    EXPECT_EQ(SendMessageA(current, BM_GETCHECK, 0, 0), BST_CHECKED) << "ticked by default";
    // Offered only where the system has the display settings to open.
    HWND settings = FindText(window, "Open the screen saver settings");
    if (Exists(SystemFolder() + "\\desk.cpl")) {
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(SendMessageA(settings, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    } else {
        EXPECT_EQ(settings, nullptr) << "a box that would open nothing";
    }
    ExpectTheShowsFirstPhotoBeside(window, "finish");
    ASSERT_TRUE(ClickWhenReady(window, "&Finish"));
    ASSERT_TRUE(process.WaitForExit(20000));
    EXPECT_EQ(process.ExitCode(), 0u);

    installed.ExpectInstalled(2);
    ExpectCurrentSaver(installed);
    installed.Uninstall();
    installed.ExpectRemoved();
}

// On a screen of 144 DPI the pages' picture frame is half as large again:
// the picture fills it as sharp as the photo made at the frame's own size,
// not the 96 DPI picture enlarged and stretched.
TEST_F(InteractiveSetup, TheSidePictureIsMadeForAScaledScreen) {
    e2e::SystemDpi scaled(144);
    ASSERT_TRUE(scaled.Set());
    MadeSetup setup("Nature Scaled", "");
    ASSERT_TRUE(setup.ok) << setup.output;
    e2e::Process process;
    ASSERT_TRUE(process.Start(setup.Exe(), ""));
    HWND window = e2e::WaitForTopLevelWindow(process, kDialogClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    HWND picture = nullptr;
    ASSERT_TRUE(WaitUntil(kStartTimeout, [&] {
        EnumChildWindows(window, VisitPicture, reinterpret_cast<LPARAM>(&picture));
        return picture != nullptr;
    }));
    e2e::Pump(1500);  // let it paint
    const e2e::Capture shot = e2e::CaptureScreen(e2e::ScreenRectOf(picture));
    shot.Save(std::string(FACETRY_E2E_SHOTS) + "/setup-welcome-144dpi-picture.bmp");
    ASSERT_GE(shot.width, kSidePictureWidth * 4 / 3) << "the frame grows with the DPI";
    const std::string part = SidePartAt(kPhotoFolder + Photos().front(), shot.width, shot.height);
    ASSERT_EQ(part.size(), static_cast<std::size_t>(shot.width) * shot.height * 3);
    long long difference = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            for (int c = 0; c < 3; ++c)
                difference += std::abs(static_cast<int>((shot.At(x, y) >> (16 - 8 * c)) & 0xFF) -
                                       static_cast<unsigned char>(part[(static_cast<std::size_t>(y) * shot.width + x) * 3 + c]));
    const double mean = static_cast<double>(difference) / (3.0 * shot.width * shot.height);
    EXPECT_LT(mean, 3.0) << "the mean difference from the photo made at " << shot.width << " x " << shot.height;
    TerminateProcess(process.Handle(), 0);
    process.WaitForExit(10000);
}

// Where the system has the display settings module, the finish page offers
// to open the settings and opens them with this saver chosen, as Windows
// installs a screen saver: "rundll32 desk.cpl,InstallScreenSaver SAVER".
TEST_F(InteractiveSetup, TheFinishPageOpensTheSettingsWithThisSaverChosen) {
    const std::string module = SystemFolder() + "\\desk.cpl";
    ASSERT_FALSE(Exists(module)) << "a system of its own display settings";
    ASSERT_TRUE(CopyFileA(e2e::WindowsPathOf(FACETRY_SETTINGS_MODULE).c_str(), module.c_str(), TRUE));
    struct Remove {
        std::string path;
        ~Remove() { DeleteFileA(path.c_str()); }
    } removeModule{module};
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string asked = std::string(temp) + "facetry-install-screen-saver.txt";
    DeleteFileA(asked.c_str());
    const Remove removeAsked{asked};

    const std::string name = "Nature Settings";
    MadeSetup setup(name, "");
    ASSERT_TRUE(setup.ok) << setup.output;
    const Installation installed{name, ProgramFiles() + "\\" + name};
    e2e::Process process;
    ASSERT_TRUE(process.Start(setup.Exe(), ""));
    HWND window = e2e::WaitForTopLevelWindow(process, kDialogClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ClickThroughToInstall(window, name));
    HWND settings = nullptr;
    ASSERT_TRUE(WaitUntil(20000, [&] { return (settings = FindText(window, "Open the screen saver settings")) != nullptr; }));
    EXPECT_EQ(SendMessageA(settings, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    e2e::Pump(500);
    ASSERT_TRUE(Click(settings));
    ASSERT_TRUE(WaitUntil(5000, [&] { return SendMessageA(settings, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    ASSERT_TRUE(ClickWhenReady(window, "&Finish"));
    ASSERT_TRUE(process.WaitForExit(20000));
    EXPECT_EQ(process.ExitCode(), 0u);

    ASSERT_TRUE(WaitUntil(20000, [&] { return Exists(asked) && !ReadAll(asked).empty(); })) << "the settings were not opened";
    const std::string saver = ReadAll(asked);
    char longPath[MAX_PATH] = {};
    GetLongPathNameA(saver.c_str(), longPath, MAX_PATH);
    EXPECT_EQ(lstrcmpiA(longPath, installed.SaverPath().c_str()), 0) << saver << " is not the installed saver";
    EXPECT_EQ(saver.find(' '), std::string::npos) << saver;
    installed.Uninstall();
    installed.ExpectRemoved();
}

// A song in use when the pages install again: the box names it and says
// what to do; Retry asks again while it stays in use, and Cancel leaves the
// installation whole.
TEST_F(InteractiveSetup, ASongInUseIsNamedAndCancelLeavesTheInstallationWhole) {
    const std::string name = "Nature Song In Use";
    MadeSetup setup(name, "ab");
    ASSERT_TRUE(setup.ok) << setup.output;
    const Installation installed{name, ProgramFiles() + "\\" + name};
    ASSERT_EQ(installed.Run(setup.Exe(), "/S"), 0u);
    const std::string song = installed.folder + "\\juk00001.wav";
    HeldFile held(song);
    ASSERT_TRUE(held.Held());

    e2e::Process process;
    ASSERT_TRUE(process.Start(setup.Exe(), ""));
    HWND window = e2e::WaitForTopLevelWindow(process, kDialogClass, kStartTimeout);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ClickThroughToInstall(window, name));
    for (const int answer : {IDRETRY, IDCANCEL}) {
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil(20000, [&] { return (box = OtherDialogOf(process, window)) != nullptr; }));
        const std::string text = MessageOf(box, song);
        EXPECT_NE(text.find(song), std::string::npos) << text;
        EXPECT_NE(text.find("Close the screen saver settings and any running screen saver"), std::string::npos) << text;
        EXPECT_NE(GetDlgItem(box, IDRETRY), nullptr);
        EXPECT_NE(GetDlgItem(box, IDCANCEL), nullptr);
        installed.ExpectInstalled(2);
        PostMessageA(box, WM_COMMAND, answer, 0);
        EXPECT_TRUE(WaitUntil(10000, [&] { return !IsWindow(box); }));
    }
    // The pages end as a failed installation ends: Cancel closes them.
    HWND cancel = GetDlgItem(window, IDCANCEL);
    ASSERT_TRUE(WaitUntil(20000, [&] { return IsWindowEnabled(cancel); }));
    e2e::Pump(500);
    ASSERT_TRUE(Click(cancel));
    ASSERT_TRUE(process.WaitForExit(20000));
    EXPECT_EQ(process.ExitCode(), 2u);
    installed.ExpectInstalled(2);
    held.Release();
    installed.Uninstall();
    installed.ExpectRemoved();
}

// Wine's own programs list: the show is listed under its name and removed
// through the entry's UninstallString, the client started with its current
// folder on the Linux drive, as a shell starts it.
TEST_F(SetupTest, TheSystemsProgramsListShowsAndRemovesTheShow) {
    const Installation installed{"Nature Listed", ProgramFiles() + "\\Nature Listed"};
    MadeSetup setup(installed.name, "a");
    ASSERT_TRUE(setup.ok) << setup.output;
    ASSERT_EQ(installed.Run(setup.Exe(), "/S"), 0u);
    installed.ExpectInstalled(1);

    const std::string listing = scene_e2e::UnixTempPath("programs.txt");
    ASSERT_TRUE(scene_e2e::RunUnixShell("wine uninstaller --list >" + listing + " 2>/dev/null"));
    const std::string listed = ReadAll(scene_e2e::WindowsPathOfUnix(listing));
    EXPECT_NE(listed.find(installed.name + "|||" + installed.name), std::string::npos) << listed;

    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA("Z:\\tmp");
    e2e::Process client;
    const bool started = client.Start(NativeProgram("uninstaller.exe"), "--remove \"" + installed.name + "\"");
    SetCurrentDirectoryA(previous);
    ASSERT_TRUE(started);
    const auto press = [](const char* caption, int button) {
        HWND box = nullptr;
        if (!WaitUntil(20000, [&] { return (box = FindWindowA(kDialogClass, caption)) != nullptr; })) return false;
        PostMessageA(box, WM_COMMAND, button, 0);
        return true;
    };
    EXPECT_TRUE(press("Confirm File Deletion", IDYES));
    EXPECT_TRUE(press("Program Removed", IDOK));
    EXPECT_TRUE(client.WaitForExit(30000));
    EXPECT_TRUE(WaitUntil(30000, [&] { return !Exists(installed.folder); })) << "the folder goes";
    installed.ExpectRemoved();
    EXPECT_FALSE(Exists("Z:\\DelUS.bat")) << "no removal script left behind";
}

// The texts that a show may carry, which makensis would read as its own
// syntax, come out as they went in: the version information, the welcome
// page, the programs list. (Test texts are in the ANSI code page.)
TEST_F(SetupTest, TheShowsTextsStayText) {
    std::string thirtyLines;
    for (int i = 1; i <= 30; ++i) thirtyLines += "Line " + std::to_string(i) + "\n";
    const struct {
        std::string name, description, publisher, url, firstLine;
    } cases[] = {
        {"Show ${NSISDIR}", "Made ${__DATE__}; ${If} ok\f$\\n $\\t end", "$$ and $(^Name)",
         "https://example.org/a?b=1&c=%20", "Made ${__DATE__}; ${If} ok $\\n $\\t end"},
        {"Back`quote; #1 100%", "!include x\n\"quoted\" 'single'\ttab", "Pub ${X} `q` ;", "", "!include x"},
        {"Anna\x92s Show", thirtyLines, "Anna\x92s", "", "Line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeSetup setup(c.name, "", {c.description, c.publisher, c.url});
        ASSERT_TRUE(setup.ok) << setup.output;
        EXPECT_EQ(VersionText(setup.Exe(), "ProductName"), c.name);
        EXPECT_EQ(VersionText(setup.Exe(), "CompanyName"), c.publisher);

        // The welcome page, read and left without installing anything.
        e2e::Process pages;
        ASSERT_TRUE(pages.Start(setup.Exe(), ""));
        HWND window = e2e::WaitForTopLevelWindow(pages, kDialogClass, kStartTimeout);
        ASSERT_NE(window, nullptr);
        HWND text = nullptr;
        WaitUntil(kStartTimeout, [&] {
            text = GetDlgItem(FindWindowExA(window, nullptr, kDialogClass, nullptr), 1202);
            return text && IsWindowVisible(text) && GetWindowTextLengthA(text) > 0;
        });
        ASSERT_NE(text, nullptr);
        char buffer[2048] = {};
        GetWindowTextA(GetDlgItem(FindWindowExA(window, nullptr, kDialogClass, nullptr), 1201), buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), "Welcome to " + c.name + " Setup");
        GetWindowTextA(text, buffer, sizeof buffer);
        const std::string welcome = buffer;
        EXPECT_EQ(welcome.rfind(c.firstLine + "\r\n", 0), 0u) << welcome;
        EXPECT_NE(welcome.find("Setup installs the screen saver " + c.name + " on this computer."), std::string::npos)
            << welcome;
        const std::string click = "Click Next to continue.";
        ASSERT_GE(welcome.size(), click.size());
        EXPECT_EQ(welcome.substr(welcome.size() - click.size()), click);
        // The whole text, wrapped as the label wraps it, fits the label.
        RECT label{};
        GetClientRect(text, &label);
        RECT needed = label;
        HDC dc = GetDC(text);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0)));
        DrawTextA(dc, welcome.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(text, dc);
        EXPECT_LE(needed.bottom, label.bottom) << "the page's own lines stay in view";
        TerminateProcess(pages.Handle(), 0);
        pages.WaitForExit(10000);

        const Installation installed{c.name, ProgramFiles() + "\\" + c.name};
        ASSERT_EQ(installed.Run(setup.Exe(), "/S"), 0u);
        EXPECT_EQ(ReadAll(installed.folder + "\\INSTALL.LOG"), installed.ExpectedLog(0));
        installed.ExpectEntry(0, c.publisher, c.url);
        installed.Uninstall();
        installed.ExpectRemoved();
    }
}

// An uninstall entry of the same name that another program owns is never
// read, written or removed.
TEST_F(SetupTest, LeavesAnotherProgramsEntryOfTheSameNameAlone) {
    const std::string name = "Zip Tool";
    const std::string key = std::string(kUninstallPath) + name, folder = ProgramFiles() + "\\Zip Tool";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(e2e::WriteFileBytes(folder + "\\zt.exe", {'M', 'Z'}));
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    const std::string uninstall = '"' + folder + "\\zt.exe\" /uninstall";
    for (const auto& [value, text] : {std::pair<const char*, std::string>{"DisplayName", "Zip Tool 24"},
                                      {"InstallLocation", folder},
                                      {"UninstallString", uninstall}})
        RegSetValueExA(handle, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    RegCloseKey(handle);

    MadeSetup setup(name, "a");
    ASSERT_TRUE(setup.ok) << setup.output;
    const Installation intruder{name, folder};
    for (const std::string& arguments : {std::string("/S"), std::string("/S /D=C:\\Savers\\Zip Tool")}) {
        EXPECT_EQ(intruder.Run(setup.Exe(), arguments), 2u) << arguments << ": refused";
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, key, "DisplayName"), "Zip Tool 24");
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, key, "InstallLocation"), folder);
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, key, "UninstallString"), uninstall);
        EXPECT_EQ(ValueCount(key), 3);
        EXPECT_TRUE(Exists(folder + "\\zt.exe"));
        EXPECT_FALSE(Exists(folder + "\\INSTALL.LOG"));
        EXPECT_FALSE(Exists(intruder.Saver()));
        EXPECT_FALSE(Exists("C:\\Savers\\Zip Tool"));
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    DeleteFileA((folder + "\\zt.exe").c_str());
    RemoveDirectoryA(folder.c_str());
    RemoveDirectoryA("C:\\Savers");
}

// A setup that fails, or is ended while it copies, leaves no saver that
// nothing could remove: whatever stays is named by its install log.
TEST_F(SetupTest, AFailedOrEndedSetupLeavesNothingThatCannotBeRemoved) {
    const std::string name = "Nature Broken";
    MadeSetup setup(name, "ab");
    ASSERT_TRUE(setup.ok) << setup.output;
    const std::string aFile = scene_e2e::WindowsPathOfUnix(scene_e2e::UnixTempPath("a-file"));
    ASSERT_TRUE(e2e::WriteFileBytes(aFile, {'x'}));
    for (const std::string& folder : {aFile, aFile + "\\sub"}) {
        const Installation failed{name, folder};
        EXPECT_EQ(failed.Run(setup.Exe(), "/S /D=" + folder), 2u) << folder;
        EXPECT_FALSE(Exists(failed.Saver())) << folder;
        EXPECT_EQ(ValueCount(failed.Key()), -1) << folder;
        EXPECT_EQ(ReadAll(aFile), "x");
    }
    DeleteFileA(aFile.c_str());

    // Ended at the first file it writes: the saver, the log or a show file.
    const Installation ended{name, ProgramFiles() + "\\" + name};
    e2e::Process process;
    ASSERT_TRUE(process.Start(setup.Exe(), "/S"));
    const DWORD start = GetTickCount();
    while (process.Running() && GetTickCount() - start < 60000 && !Exists(ended.Saver()) &&
           !Exists(ended.folder + "\\INSTALL.LOG") && !Exists(ended.Uninstaller()))
        Sleep(0);
    TerminateProcess(process.Handle(), 1);
    process.WaitForExit(10000);
    const std::string log = ReadAll(ended.folder + "\\INSTALL.LOG");
    if (Exists(ended.Saver())) {
        EXPECT_EQ(log.rfind(ended.Saver() + "\r\n", 0), 0u) << "a saver without its log";
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((ended.folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string file = found.cFileName;
            if (file == "." || file == ".." || file == "INSTALL.LOG") continue;
            EXPECT_NE(log.find(ended.folder + "\\" + file + "\r\n"), std::string::npos) << file << " is in no log";
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // The next setup takes it from there.
    ASSERT_EQ(ended.Run(setup.Exe(), "/S"), 0u);
    ended.ExpectInstalled(2);
    ended.Uninstall();
    ended.ExpectRemoved();
}

// Run in the Cyrillic ANSI code page 1251 (e2e_setup_cp1251).
class SetupInCp1251 : public SetupTest {
protected:
    static bool ExistsW(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    static std::wstring Wide(const std::string& ansi) {
        wchar_t text[MAX_PATH] = {};
        MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, text, MAX_PATH);
        return text;
    }
    static BOOL CALLBACK LongestTextW(HWND child, LPARAM data) {
        auto& longest = *reinterpret_cast<std::wstring*>(data);
        wchar_t text[2048] = {};
        GetWindowTextW(child, text, 2048);
        if (wcslen(text) > longest.size()) longest = text;
        return TRUE;
    }
};

// A saver's name that the code page cannot hold is refused at the start,
// naming it, before anything is written; it never reaches the folder page.
TEST_F(SetupInCp1251, ANameTheCodePageCannotHoldIsRefusedAtTheStart) {
    ASSERT_EQ(GetACP(), 1251u) << "run under LC_ALL=ru_RU.UTF-8";
    const std::wstring name = L"Caf\u00e9 Show";
    MadeSetup setup("Caf\xE9 Show", "a");  // spelt in code page 1252 for showmaker
    ASSERT_TRUE(setup.ok) << setup.output;
    const std::string exe = setup.CopyAs("cafe-setup.exe");
    const auto expectNothingWritten = [&] {
        EXPECT_FALSE(ExistsW(Wide(SystemFolder()) + L"\\" + name + L".scr"));
        EXPECT_FALSE(ExistsW(Wide(ProgramFiles()) + L"\\" + name));
        HKEY key = nullptr;
        EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (Wide(kUninstallPath) + name).c_str(), 0, KEY_READ, &key),
                  ERROR_SUCCESS);
        if (key) RegCloseKey(key);
    };
    const Installation runner{"", ""};
    EXPECT_EQ(runner.Run(exe, "/S"), 2u);
    expectNothingWritten();

    e2e::Process process;
    ASSERT_TRUE(process.Start(exe, ""));
    HWND box = e2e::WaitForTopLevelWindow(process, kDialogClass, kStartTimeout);
    ASSERT_NE(box, nullptr);
    // The box is shown before its text is set: wait for the message itself.
    std::wstring text;
    WaitUntil(kStartTimeout, [&] {
        text.clear();
        EnumChildWindows(box, LongestTextW, reinterpret_cast<LPARAM>(&text));
        return text.find(L"\"" + name + L"\"") != std::wstring::npos;
    });
    EXPECT_NE(text.find(L"\"" + name + L"\""), std::wstring::npos) << "the message names the saver: " << text;
    EXPECT_EQ(text.find(L"folder"), std::wstring::npos) << "not a matter of the folder";
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr) << "no choice to make";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(process.WaitForExit(20000));
    EXPECT_EQ(process.ExitCode(), 2u);
    expectNothingWritten();
}

}  // namespace
