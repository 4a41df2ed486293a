// The configuration dialog created from its template with the real
// procedure, driven through its messages, against a real show folder and
// the real registry of the Wine prefix.

#include <gtest/gtest.h>

#include <shlobj.h>
#include <winver.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/scrnsave/ScreenSaver.h"
#include "FacetryVersion.h"
#include "saver/resources/ResourceIds.h"
#include "saver/shell/ConfigAddresses.h"
#include "saver/shell/ConfigText.h"
#include "tests/e2e/support/E2E.h"
#include "tools/showmaker/ShowWriter.h"

namespace {

// SetUp and TearDown delete the registry key of this name. A test that stores settings under
// another show name has to delete that key itself.
constexpr char kShowName[] = "Config Test Show";
// The window class that Windows gives to dialogs and message boxes alike.
constexpr char kDialogClass[] = "#32770";

std::string KeyPathOf(const std::string& showName) { return kSettingsKeyPrefix + showName; }

// The result is ignored, since the key is often not there.
void DeleteKey(const std::string& showName) { RegDeleteKeyA(HKEY_CURRENT_USER, KeyPathOf(showName).c_str()); }

bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Registry reads are live: what another writer stored shows at once.
std::optional<DWORD> StoredSetting(const std::string& keyPath, const char* valueName) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD value = 0, size = sizeof value, type = 0;
    const LONG status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != 4) return std::nullopt;
    return value;
}

std::optional<DWORD> StoredSound(const std::string& keyPath) { return StoredSetting(keyPath, kSoundValueName); }

// The ASSERT leaves only this helper on failure, not the test that called it; it does mark that
// test as failed.
void StoreSetting(const std::string& showName, const char* valueName, DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPathOf(showName).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void StoreSound(const std::string& showName, DWORD value) { StoreSetting(showName, kSoundValueName, value); }

// A setting's value that holds no data at all.
void StoreEmptySetting(const std::string& showName, const char* valueName) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPathOf(showName).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The value exists with the right type but a size of 0, which is a different case for the
    // reader than a missing value.
    EXPECT_EQ(RegSetValueExA(key, valueName, 0, REG_DWORD, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);
}

// The create call opens a key that is already there, so any settings in it are deleted to reach
// the same state in both cases.
void MakeKeyWithoutSettings(const std::string& showName) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPathOf(showName).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    for (const char* name : {kSoundValueName, kSmoothValueName, kEveryMonitorValueName}) RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// The test program plays the saver: its own file name, without folder and extension, is what the
// show folder and the show file are named after.
std::string SaverNameOfThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.rfind('\\') + 1);
    return name.substr(0, name.rfind('.'));
}

// The first place the show folder lookup tries for this program: the
// authoring tool's area of the common application data.
std::string AuthoringFolderOfThisProgram() {
    char common[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common);
    return std::string(common) + "\\Orlenbrook\\Fotovane\\" + SaverNameOfThisProgram();
}

std::string TextOf(HWND dialog, int id) {
    char text[4096] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Reads the control's own style bit. IsWindowVisible would also ask whether the windows above it
// are visible.
bool Shown(HWND control) { return (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0; }

// Gives each test an empty show folder and no stored settings for kShowName. A test first writes
// the show, the songs and the registry values, then calls Open, then drives the dialog with
// Command or clicks.
class ConfigDialog : public testing::Test {
protected:
    void SetUp() override {
        folder = AuthoringFolderOfThisProgram();
        // A run that was broken off can leave files behind, and an old show or song would change
        // what the dialog shows.
        RemoveFolder();
        SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
        ASSERT_NE(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
        DeleteKey(kShowName);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FacetryConfigOwner";
        // For the second and later tests the class is already registered and this call fails; its
        // result is not needed, as the window below uses the class by name.
        RegisterClassA(&wc);
        // Owned, as the display settings own it: OK starts no control panel.
        owner = CreateWindowExA(0, wc.lpszClassName, "Display settings", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
        ASSERT_NE(owner, nullptr);
    }

    // Destroying the owner also destroys the windows it owns, which takes care of dialogs that a
    // test replaced by opening another one.
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
        DestroyWindow(owner);
        DeleteKey(kShowName);
        RemoveFolder();
    }

    // Deletes the files and then the folder, which must be empty to go. The entries "." and ".."
    // are found too, but DeleteFileA does not remove folders.
    void RemoveFolder() {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do DeleteFileA((folder + "\\" + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(folder.c_str());
    }

    // Composes a real show file with two faces and no pictures, and puts it where the dialog looks
    // for it. Name and description are the parts these tests read back.
    void WriteShow(const std::string& name, const std::string& description) {
        ShowContent show;
        show.name = name;
        show.description = description;
        show.settings.faceCount = 2;
        show.pictures = {std::nullopt, std::nullopt};
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ComposeShow(show, bytes, error)) << error;
        ASSERT_TRUE(e2e::WriteFileBytes(folder + "\\" + SaverNameOfThisProgram() + ".dat", bytes));
    }

    // Two bytes are no playable song; for the dialog the file name alone has to be enough.
    void AddSong(const char* fileName) { ASSERT_TRUE(e2e::WriteFileBytes(folder + "\\" + fileName, {'R', 'I'})); }

    // WM_INITDIALOG is handled before the create call returns, so files and settings must be in
    // place by now, and the controls can be read right afterwards. The dialog is modeless, which
    // lets the test go on while it is open.
    void Open() {
        dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONFIGURE), owner,
                                    ScreenSaverConfigureDialog, 0);
        ASSERT_NE(dialog, nullptr);
    }

    // Sent, not posted, so whatever the command stores is in the registry when this returns.
    void Command(int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    bool Ticked() const { return IsDlgButtonChecked(dialog, IDC_ENABLE_SOUND) == BST_CHECKED; }
    HWND SoundBox() const { return GetDlgItem(dialog, IDC_ENABLE_SOUND); }

    std::string folder;
    HWND owner = nullptr;
    HWND dialog = nullptr;
};

TEST_F(ConfigDialog, ShowsTheShowsNameAndDescription) {
    WriteShow("Sea & Sky", "Waves, gulls and the evening light over the bay.");
    AddSong("juk00001.wav");
    Open();
    EXPECT_EQ(e2e::TitleOf(dialog), "Sea & Sky Screen Saver");
    EXPECT_EQ(TextOf(dialog, IDC_SHOW_NAME), "Sea & Sky");
    EXPECT_EQ(TextOf(dialog, IDC_SHOW_DESCRIPTION), "Waves, gulls and the evening light over the bay.");
    EXPECT_EQ(TextOf(dialog, IDC_WEB_SITE), FACETRY_MAKER_ADDRESS_CAPTION);
    EXPECT_TRUE(Shown(SoundBox()));
    DeleteKey("Sea & Sky");
}

// What static 1000 puts on the screen, and the same text drawn both ways in
// its font: the ampersand must show, not underline the letter after it.
struct Ink {
    // One flag for each pixel, row by row from the top left; true where the pixel is dark enough
    // to be text.
    std::vector<bool> dark;
    bool operator==(const Ink&) const = default;
};

// Counts the pixels that differ. Both pictures must have the same size, as they do when they are
// rendered for the same control.
int Differences(const Ink& a, const Ink& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.dark.size(); ++i) count += a.dark[i] != b.dark[i];
    return count;
}

template <typename Draw>
Ink Render(HWND control, Draw draw) {
    const RECT area = e2e::ClientRectOf(control);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    FillRect(memory, &area, GetSysColorBrush(COLOR_BTNFACE));
    draw(memory, area);
    Ink ink;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x) {
            const COLORREF c = GetPixel(memory, x, y);
            // Dark means that the three parts add up to less than 288: black gives 0, while a
            // light grey of 192 in each part gives 576.
            ink.dark.push_back(GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96);
        }
    // The bitmap has to be out of the device context before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ink;
}

// The picture of the control need not match either drawing exactly; it only has to be nearer to
// the one made with DT_NOPREFIX. The title is a plain window text and is compared as such.
TEST_F(ConfigDialog, ANameWithAnAmpersandShowsAsTyped) {
    WriteShow("Tom & Jerry", "");
    Open();
    HWND name = GetDlgItem(dialog, IDC_SHOW_NAME);
    const auto font = reinterpret_cast<HFONT>(SendMessageA(name, WM_GETFONT, 0, 0));
    const auto drawText = [&](UINT extra) {
        return [&, extra](HDC dc, RECT area) {
            SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            DrawTextA(dc, "Tom & Jerry", -1, &area, DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS | extra);
        };
    };
    // WM_PRINTCLIENT makes the control paint itself into the given device context, so nothing else
    // on the screen can get into the picture.
    const Ink shown = Render(name, [&](HDC dc, RECT) {
        SendMessageA(name, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
    const Ink asTyped = Render(name, drawText(DT_NOPREFIX));
    const Ink withMnemonic = Render(name, drawText(0));
    ASSERT_NE(asTyped, withMnemonic) << "the two ways must differ for the check to mean anything";
    EXPECT_LT(Differences(shown, asTyped), Differences(shown, withMnemonic));
    EXPECT_EQ(e2e::TitleOf(dialog), "Tom & Jerry Screen Saver");
    // This show has its own key name, which TearDown does not know.
    DeleteKey("Tom & Jerry");
}

// The dialog's setting boxes and the values they stand for.
struct SettingBox {
    const char* name;
    int id;
    const char* valueName;
};

// Also the list that the tests walk through, so a box added here is covered by the tests below.
const SettingBox kSettingBoxes[] = {
    {"Sound", IDC_ENABLE_SOUND, kSoundValueName},
    {"Smooth", IDC_SMOOTH_PICTURES, kSmoothValueName},
    {"EveryMonitor", IDC_EVERY_MONITOR, kEveryMonitorValueName},
};

// What the registry holds for a box's value before the dialog opens, and
// the box it shows.
struct StoredCase {
    // What is printed when the case fails; the test's name uses the number of the case instead.
    const char* what;
    bool key;
    std::optional<DWORD> stored;
    bool ticked;
    // Defaults to false, so only the last case has to name it.
    bool emptyValue = false;  // the value there, but holding no data
};

// Only a stored 0 turns a box off. Missing, empty and unexpected values all leave it on.
const StoredCase kStoredCases[] = {
    {"no key: on", false, std::nullopt, true},
    {"key without value: on", true, std::nullopt, true},
    {"0: off", true, 0, false},
    {"1: on", true, 1, true},
    {"other values: on, as the saver takes them", true, 7, true},
    {"a value with no data: on, as the saver takes it", true, std::nullopt, true, true},
};

// Each box is run with each stored state: 3 x 6 = 18 tests.
class SettingFromRegistry : public ConfigDialog,
                            public testing::WithParamInterface<std::tuple<SettingBox, StoredCase>> {};

TEST_P(SettingFromRegistry, SetsTheBoxAndOkStoresItAsOneOrZero) {
    const auto& [box, c] = GetParam();
    WriteShow(kShowName, "");
    AddSong("juk00001.mp3");
    // The order matters: the case of the empty value also has key set, so it must be taken before
    // the plain key. With none of the three, the key stays missing as SetUp left it.
    if (c.stored) StoreSetting(kShowName, box.valueName, *c.stored);
    else if (c.emptyValue) StoreEmptySetting(kShowName, box.valueName);
    else if (c.key) MakeKeyWithoutSettings(kShowName);
    // Makes sure that the starting state is the one meant, before the dialog is opened on it.
    ASSERT_EQ(KeyExists(KeyPathOf(kShowName)), c.key);
    Open();
    EXPECT_EQ(IsDlgButtonChecked(dialog, box.id) == BST_CHECKED, c.ticked) << c.what;
    Command(IDOK);
    // OK writes the box and not the old value: a stored 7 ticks the box and comes back as 1, and a
    // missing value becomes 1 too.
    EXPECT_EQ(StoredSetting(KeyPathOf(kShowName), box.valueName), std::optional<DWORD>(c.ticked ? 1 : 0)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(ConfigDialog, SettingFromRegistry,
                         testing::Combine(testing::ValuesIn(kSettingBoxes), testing::ValuesIn(kStoredCases)),
                         [](const auto& p) {
                             // Combine runs through its last list fastest, so the index modulo 6
                             // is the number of the stored case: index 7 is Smooth with case 1.
                             // The 6 must equal the length of kStoredCases, or two tests could get
                             // the same name.
                             return std::string(std::get<0>(p.param).name) + "Case" + std::to_string(p.index % 6);
                         });

// Each box stands for its own value only: clearing one stores 0 under its
// name and leaves the others on.
TEST_F(ConfigDialog, EachBoxStoresItsOwnValue) {
    WriteShow(kShowName, "");
    AddSong("juk00001.mp3");
    // Each round starts without the key, so the boxes open ticked and no value from the last round
    // can hide a box that is not stored.
    for (const SettingBox& cleared : kSettingBoxes) {
        DeleteKey(kShowName);
        Open();
        for (const SettingBox& box : kSettingBoxes) ASSERT_EQ(IsDlgButtonChecked(dialog, box.id), BST_CHECKED) << box.name;
        // BM_CLICK goes through the button as a mouse click would, so its own toggling is tested
        // as well.
        SendMessageA(GetDlgItem(dialog, cleared.id), BM_CLICK, 0, 0);
        Command(IDOK);
        DestroyWindow(dialog);
        // The addresses can be compared because both loops take references into the same array.
        for (const SettingBox& box : kSettingBoxes)
            EXPECT_EQ(StoredSetting(KeyPathOf(kShowName), box.valueName), std::optional<DWORD>(&box == &cleared ? 0 : 1))
                << "after clearing " << cleared.name << ": " << box.name;
        // Opens a second time to see that the values are also read back into the right boxes.
        Open();
        for (const SettingBox& box : kSettingBoxes)
            EXPECT_EQ(IsDlgButtonChecked(dialog, box.id) == BST_CHECKED, &box != &cleared)
                << "read back after clearing " << cleared.name << ": " << box.name;
        DestroyWindow(dialog);
        // Stops TearDown from destroying a window that is already gone.
        dialog = nullptr;
    }
}

// Goes through both changes, from on to off and back to on, with a new dialog each time. The
// second one has to start from the 0 that the first one stored.
TEST_F(ConfigDialog, OkStoresTheBoxAsTheUserLeftIt) {
    WriteShow(kShowName, "");
    AddSong("juk00001.mp3");
    Open();
    ASSERT_TRUE(Ticked());
    SendMessageA(SoundBox(), BM_CLICK, 0, 0);
    ASSERT_FALSE(Ticked());
    Command(IDOK);
    EXPECT_EQ(StoredSound(KeyPathOf(kShowName)), std::optional<DWORD>(0)) << "first use creates the key";

    Open();
    EXPECT_FALSE(Ticked());
    SendMessageA(SoundBox(), BM_CLICK, 0, 0);
    Command(IDOK);
    EXPECT_EQ(StoredSound(KeyPathOf(kShowName)), std::optional<DWORD>(1));
}

// Looks at both states: with no key before, Cancel must not create one, and with a stored 0, it
// must survive a box that was ticked on the screen.
TEST_F(ConfigDialog, CancelStoresNothing) {
    WriteShow(kShowName, "");
    AddSong("juk00001.mp3");
    Open();
    SendMessageA(SoundBox(), BM_CLICK, 0, 0);
    Command(IDCANCEL);
    EXPECT_FALSE(KeyExists(KeyPathOf(kShowName))) << "no key is made";

    StoreSound(kShowName, 0);
    Open();
    SendMessageA(SoundBox(), BM_CLICK, 0, 0);
    ASSERT_TRUE(Ticked());
    Command(IDCANCEL);
    EXPECT_EQ(StoredSound(KeyPathOf(kShowName)), std::optional<DWORD>(0));
}

// OK writes the sound setting even when its box cannot be seen. The hidden box must therefore be
// loaded from the registry, or OK would replace the user's choice: a stored 0 stays 0 and a
// missing key becomes 1.
TEST_F(ConfigDialog, WithoutSongsTheBoxIsHiddenAndOkStillStoresIt) {
    WriteShow(kShowName, "");
    AddSong("song0001.mp3");  // not a song name
    StoreSound(kShowName, 0);
    Open();
    EXPECT_FALSE(Shown(SoundBox()));
    EXPECT_FALSE(Ticked()) << "the hidden box still gets the stored state";
    Command(IDOK);
    EXPECT_EQ(StoredSound(KeyPathOf(kShowName)), std::optional<DWORD>(0));

    // Second half, with no stored setting: hidden or not, the box starts ticked.
    DeleteKey(kShowName);
    Open();
    EXPECT_FALSE(Shown(SoundBox()));
    Command(IDOK);
    EXPECT_EQ(StoredSound(KeyPathOf(kShowName)), std::optional<DWORD>(1));
}

// With no show there is no name to build a key from. The texts are then those of the template, and
// the sound box stays visible and unticked because nothing has set it.
TEST_F(ConfigDialog, WithoutItsShowFileTheTemplateShowsAndNothingIsStored) {
    AddSong("juk00001.mp3");
    // The size of the array counts the terminating zero as well, so 2 less drops both the zero and
    // the backslash.
    const std::string prefixKey(kSettingsKeyPrefix, sizeof kSettingsKeyPrefix - 2);  // without its final backslash
    // With an empty name the path would be the prefix itself. That key is the parent of the keys
    // of all shows and may exist already, so its value is compared before and after.
    const std::optional<DWORD> prefixBefore = StoredSound(prefixKey);
    Open();
    EXPECT_EQ(e2e::TitleOf(dialog), "NAME Screen Saver");
    EXPECT_EQ(TextOf(dialog, IDC_SHOW_NAME), "NAME");
    EXPECT_EQ(TextOf(dialog, IDC_SHOW_DESCRIPTION), "");
    EXPECT_TRUE(Shown(SoundBox()));
    EXPECT_FALSE(Ticked());
    EXPECT_EQ(TextOf(dialog, IDC_WEB_SITE), FACETRY_MAKER_ADDRESS_CAPTION);
    Command(IDOK);
    EXPECT_EQ(StoredSound(prefixKey), prefixBefore) << "no show name: no setting of its own to store";
}

TEST_F(ConfigDialog, ANameTooLongForItsKeyIsShownButStoresNothing) {
    // The prefix and the name together may take 255 characters; the name is made one longer than
    // what is left.
    const std::size_t room = 255 - std::string(kSettingsKeyPrefix).size();
    const std::string name(room + 1, 'L');
    WriteShow(name, "long");
    AddSong("juk00001.mp3");
    Open();
    EXPECT_EQ(TextOf(dialog, IDC_SHOW_NAME), name);
    EXPECT_EQ(e2e::TitleOf(dialog), name + " Screen Saver");
    EXPECT_TRUE(Ticked()) << "no key to read: on";
    Command(IDOK);
    // A path cut to fit would name the key of another show, one whose name is just the first part
    // of this one.
    EXPECT_FALSE(KeyExists(KeyPathOf(name.substr(0, room)))) << "never a cut name's key";
}

// The small dialogs run modally inside the command; a thread timer, which
// the modal loop dispatches, looks at the one that opened and closes it.
struct SmallDialogCase {
    const char* what;
    int command;
    const char* caption;
    int control;         // a control whose text is checked, or -1 for any static
    std::string text;
};

// The size comes from the resource itself, since its bytes have no terminating zero. A missing
// resource gives an empty string, which the tests using it report.
std::string WarrantyResource() {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_WARRANTY_TEXT), "TEXT");
    if (!found) return "";
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    return bytes ? std::string(bytes, SizeofResource(nullptr, found)) : "";
}

// The table is filled before main runs, so the warranty text is read from the module at that time.
// A failure there would leave an empty text, which the test checks for.
const SmallDialogCase kSmallDialogs[] = {
    {"warranty", IDC_WARRANTY, "Warranty", IDC_WARRANTY_TEXT, WarrantyResource()},
    {"make your own", IDC_MAKE_YOUR_OWN, "Fotovane Ordering Info", IDC_MAKER_ADDRESS, FACETRY_MAKER_ADDRESS_CAPTION},
    {"troubleshooting", IDC_TROUBLESHOOTING, "Troubleshooting", -1, FACETRY_OPENGL_DOWNLOAD_ADDRESS},
};

struct SmallDialogSeen {
    HWND configDialog = nullptr;
    int control = 0;
    bool found = false;
    bool ownedByConfig = false;
    std::string caption;
    std::vector<std::string> texts;
};

// Global because a timer procedure is given no pointer of the caller's. Each test sets it afresh
// before it starts its timer.
SmallDialogSeen g_seen;

BOOL CALLBACK CollectText(HWND child, LPARAM) {
    char text[4096] = {};
    GetWindowTextA(child, text, sizeof text);
    // A negative control number collects the text of all child windows; otherwise only the one
    // with that number is kept.
    if (g_seen.control < 0 || GetDlgCtrlID(child) == g_seen.control) g_seen.texts.push_back(text);
    return TRUE;
}

// Passes over the configuration dialog, windows of other classes and hidden ones by returning
// TRUE, which goes on to the next window. On the first match it takes down what the test needs and
// returns FALSE to stop.
BOOL CALLBACK LookAtSmallDialog(HWND window, LPARAM) {
    if (window == g_seen.configDialog || e2e::ClassOf(window) != kDialogClass || !IsWindowVisible(window)) return TRUE;
    g_seen.found = true;
    g_seen.ownedByConfig = GetWindow(window, GW_OWNER) == g_seen.configDialog;
    g_seen.caption = e2e::TitleOf(window);
    EnumChildWindows(window, CollectText, 0);
    // Posted, so that the dialog closes in its own modal loop after this callback has returned;
    // the texts have been collected by then.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return FALSE;
}

void CALLBACK OnLookTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), LookAtSmallDialog, 0);
    // The timer goes on until a dialog has been seen, as the first tick may come before it is
    // visible.
    if (g_seen.found) KillTimer(nullptr, timer);
}

class SmallDialogs : public ConfigDialog, public testing::WithParamInterface<SmallDialogCase> {};

TEST_P(SmallDialogs, OpenOwnedByTheDialogWithTheirTextsAndCloseOnOk) {
    const SmallDialogCase& c = GetParam();
    WriteShow(kShowName, "");
    Open();
    g_seen = SmallDialogSeen{};
    g_seen.configDialog = dialog;
    g_seen.control = c.control;
    // Without a window Windows picks the timer's number, so the returned one must be used to stop
    // it.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, OnLookTimer);
    Command(c.command);  // returns when the small dialog has ended
    // Stops the timer if no dialog was ever found. If the callback has already done so, this call
    // does nothing.
    KillTimer(nullptr, timer);
    ASSERT_TRUE(g_seen.found) << c.what;
    EXPECT_TRUE(g_seen.ownedByConfig);
    EXPECT_EQ(g_seen.caption, c.caption);
    EXPECT_FALSE(c.text.empty());
    // Looks for the whole text, so a warranty cut off by its control would not match.
    EXPECT_NE(std::find(g_seen.texts.begin(), g_seen.texts.end(), c.text), g_seen.texts.end())
        << "shows " << c.text.substr(0, 60);
    EXPECT_TRUE(IsWindow(dialog)) << "the configuration dialog stays";
}

INSTANTIATE_TEST_SUITE_P(ConfigDialog, SmallDialogs, testing::ValuesIn(kSmallDialogs),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

// Checks the copy in this program's resources: its length, and that the title line comes first
// with nothing before it.
TEST(WarrantyText, IsTheWhole1812BytesInTheModule) {
    const std::string text = WarrantyResource();
    EXPECT_EQ(text.size(), 1812u);
    EXPECT_EQ(text.rfind("LIMITED WARRANTY\r\n", 0), 0u);
}

// The shell opens addresses through the class of their scheme. The tests
// point it at this program, which records what it was asked to open and
// how, or at a program that does not exist, so no browser ever starts.
constexpr char kHttpsCommandKey[] = "Software\\Classes\\https\\shell\\open\\command";
// Tells main that the shell started this program in place of a browser.
constexpr char kRecordSwitch[] = "--record-open";
// The text by which the saver's own message box is told from other boxes.
constexpr char kConnectFailed[] = "Could not connect to this site.";

std::string ThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// The icon group as the display settings list it: one 32 x 32 image of 16
// colours; the version and the title format as the saver carries them.
#pragma pack(push, 2)
struct IconGroupEntry {
    // Packed to 2 bytes, an entry takes 14 bytes, as it does in the resource; with the usual
    // alignment it would be padded to 16.
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroup {
    // These three fields take 6 bytes and the entries follow at once. Without the packing they
    // would start at 8 and be read from the wrong place.
    WORD reserved, type, count;
    IconGroupEntry entries[1];
};
#pragma pack(pop)

TEST(Resources, IconVersionAndTitleFormat) {
    HRSRC group = FindResourceA(nullptr, "SSAVERICON", MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* icons = static_cast<const IconGroup*>(LockResource(LoadResource(nullptr, group)));
    ASSERT_NE(icons, nullptr);
    // Asserted before entries[0] is read, the only element the structure declares.
    ASSERT_EQ(icons->count, 1);
    EXPECT_EQ(icons->entries[0].width, 32);
    EXPECT_EQ(icons->entries[0].height, 32);
    // 4 bits to a pixel make the 16 colours.
    EXPECT_EQ(icons->entries[0].bitCount, 4);
    EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), "SSAVERICON"), nullptr);

    const std::string self = ThisProgram();
    DWORD ignored = 0;
    // The size is 0 when the module has no version data, which the next line reports.
    std::vector<char> version(GetFileVersionInfoSizeA(self.c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(GetFileVersionInfoA(self.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
    char* fileVersion = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(version.data(), "\\StringFileInfo\\040904E4\\FileVersion",
                               reinterpret_cast<void**>(&fileVersion), &length));
    EXPECT_STREQ(fileVersion, FACETRY_VERSION_TEXT);

    char format[64] = {};
    EXPECT_GT(LoadStringA(GetModuleHandleA(nullptr), IDS_TITLE_FORMAT, format, sizeof format), 0);
    EXPECT_STREQ(format, "%s Screen Saver");
}

// A file that cannot be opened gives an empty text, so a missing record fails the compare and
// nothing else.
std::string ReadText(const std::string& path) {
    std::string text;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[1024];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
        std::fclose(in);
    }
    return text;
}

// One click on a button that opens an address, with what the shell will find when it is asked to.
struct ShellCase {
    const char* what;
    bool showFile;
    bool handlerRuns;  // false: the handler program does not exist
    int smallDialog;   // 0, or the command that opens the dialog holding the button
    int button;
    std::string address;  // what is opened, and the error box's caption
};

// Each of the two buttons is tried with a handler that runs and with one that is missing. In the
// last case the handler would run, so a record would appear if the shell were asked after all.
const ShellCase kShellCases[] = {
    {"web site opens", true, true, 0, IDC_WEB_SITE, FACETRY_MAKER_SITE_ADDRESS},
    {"web site fails", true, false, 0, IDC_WEB_SITE, FACETRY_MAKER_SITE_ADDRESS},
    {"download opens", true, true, IDC_TROUBLESHOOTING, IDC_DOWNLOAD_NOW, FACETRY_OPENGL_DOWNLOAD_ADDRESS},
    {"download fails", true, false, IDC_TROUBLESHOOTING, IDC_DOWNLOAD_NOW, FACETRY_OPENGL_DOWNLOAD_ADDRESS},
    // No show file, no stored site: the box, and nothing handed to the shell.
    {"web site without show file", false, true, 0, IDC_WEB_SITE, ""},
};

// What the thread timer saw while the commands ran modally.
struct ShellWatch {
    HWND configDialog = nullptr;
    HWND smallDialog = nullptr;
    int button = 0;
    bool pressed = false;
    bool boxSeen = false;
    HWND boxOwner = nullptr;
    std::string boxCaption;
    // Boxes that were already told to close. They can still be there at the next tick and must not
    // be looked at twice.
    std::vector<HWND> closed;
    int ticks = 0;
    // The handler's record; that it exists shows that the address was opened.
    std::string recordFile;
};

ShellWatch g_shell;

// The vector to fill comes in through the LPARAM, so this callback needs no global.
BOOL CALLBACK CollectBoxText(HWND child, LPARAM texts) {
    reinterpret_cast<std::vector<std::string>*>(texts)->push_back(e2e::TitleOf(child));
    return TRUE;
}

// Without mask flags the shell may put up a box of its own first; every box
// is closed, and ours is the one with our text.
BOOL CALLBACK LookAtShellWindows(HWND window, LPARAM) {
    if (window == g_shell.configDialog || e2e::ClassOf(window) != kDialogClass || !IsWindowVisible(window))
        return TRUE;
    // The dialog that holds the button is kept open and remembered once. Other dialog windows of
    // this thread are treated as message boxes.
    if (e2e::TitleOf(window) == "Troubleshooting" && !g_shell.smallDialog) {
        g_shell.smallDialog = window;
    } else if (window != g_shell.smallDialog &&
               std::find(g_shell.closed.begin(), g_shell.closed.end(), window) == g_shell.closed.end()) {
        std::vector<std::string> texts;
        EnumChildWindows(window, CollectBoxText, reinterpret_cast<LPARAM>(&texts));
        if (std::find(texts.begin(), texts.end(), kConnectFailed) != texts.end()) {
            g_shell.boxSeen = true;
            g_shell.boxOwner = GetWindow(window, GW_OWNER);
            g_shell.boxCaption = e2e::TitleOf(window);
        }
        // Each box is closed, with our text or without, since an open one would keep the command
        // from returning.
        g_shell.closed.push_back(window);
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    // Goes on through all windows, as the small dialog and a box above it can be open together.
    return TRUE;
}

// Runs every 50 ms inside the modal loops. It closes boxes first; then, if a small dialog is open,
// it presses the button once and later closes the dialog.
void CALLBACK OnShellTimer(HWND, UINT, UINT_PTR, DWORD) {
    ++g_shell.ticks;
    EnumThreadWindows(GetCurrentThreadId(), LookAtShellWindows, 0);
    if (!g_shell.smallDialog) return;
    if (!g_shell.pressed) {
        // Posted, so this callback returns before the button is handled, which may open another
        // modal box.
        PostMessageA(g_shell.smallDialog, WM_COMMAND, MAKEWPARAM(g_shell.button, BN_CLICKED), 0);
        g_shell.pressed = true;
        return;
    }
    // The small dialog stays open after its button; close it once the
    // request has had its answer.
    const bool answered = g_shell.boxSeen || GetFileAttributesA(g_shell.recordFile.c_str()) != INVALID_FILE_ATTRIBUTES;
    // The dialog is closed after an answer, but not in the first two ticks, and after 100 ticks,
    // about 5 seconds, in any case, so that a missing answer ends as a failed check and not as a
    // test that hangs.
    if ((answered && g_shell.ticks > 2) || g_shell.ticks > 100)
        PostMessageA(g_shell.smallDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Adds a changed https handler to the show folder and settings. The old command is saved before
// the test points the key elsewhere, and put back before the folder is removed.
class ShellRequests : public ConfigDialog, public testing::WithParamInterface<ShellCase> {
protected:
    void SetUp() override {
        ConfigDialog::SetUp();
        char saved[1024] = {};
        LONG size = sizeof saved;
        // RegQueryValueA reads the default value of the key, which is where the shell keeps the
        // command.
        hadCommand = RegQueryValueA(HKEY_LOCAL_MACHINE, kHttpsCommandKey, saved, &size) == ERROR_SUCCESS;
        savedCommand = saved;
        // Lies in the show folder, so it is gone at the start of each test and RemoveFolder
        // deletes it at the end.
        recordFile = folder + "\\opened.txt";
    }
    void TearDown() override {
        if (hadCommand)
            RegSetValueA(HKEY_LOCAL_MACHINE, kHttpsCommandKey, REG_SZ, savedCommand.c_str(),
                         static_cast<DWORD>(savedCommand.size()));
        ConfigDialog::TearDown();
    }
    void PointHttpsAt(const std::string& command) {
        ASSERT_EQ(RegSetValueA(HKEY_LOCAL_MACHINE, kHttpsCommandKey, REG_SZ, command.c_str(),
                               static_cast<DWORD>(command.size())),
                  ERROR_SUCCESS);
    }

    bool hadCommand = false;
    std::string savedCommand;
    std::string recordFile;
};

TEST_P(ShellRequests, OpenTheAddressMaximizedOrSayTheSiteCannotBeReached) {
    const ShellCase& c = GetParam();
    if (c.showFile) WriteShow(kShowName, "");
    // The shell puts the address in place of %1. Program, switch, record file and address make the
    // four arguments that main looks for, and the quotes keep paths with blanks in one piece.
    PointHttpsAt(c.handlerRuns ? "\"" + ThisProgram() + "\" " + kRecordSwitch + " \"" + recordFile + "\" \"%1\""
                               : "\"C:\\no such folder\\nobrowser.exe\" \"%1\"");
    Open();
    g_shell = ShellWatch{};
    g_shell.configDialog = dialog;
    g_shell.button = c.button;
    g_shell.recordFile = recordFile;
    // Started before the command, because Command does not return while a small dialog or a box is
    // open.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, OnShellTimer);
    Command(c.smallDialog ? c.smallDialog : c.button);  // returns when its modal windows have ended
    // The handler is a process of its own and may write its record after the command has returned.
    // The wait lasts up to 100 times 50 ms, and is skipped where no record is expected.
    for (int i = 0; i < 100 && c.handlerRuns && !c.address.empty() &&
                    GetFileAttributesA(recordFile.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++i)
        e2e::Pump(50);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open";
    if (c.smallDialog) {
        EXPECT_NE(g_shell.smallDialog, nullptr);
    }

    if (c.handlerRuns && !c.address.empty()) {
        EXPECT_FALSE(g_shell.boxSeen) << g_shell.boxCaption;
        // The record holds the address and how the window was to be shown, so both are checked
        // with one compare.
        EXPECT_EQ(ReadText(recordFile), c.address + "\nshow " + std::to_string(SW_SHOWMAXIMIZED));
        return;
    }
    // Reached when the handler is missing or there is no address. Both must end in the same box,
    // with no record written.
    EXPECT_EQ(GetFileAttributesA(recordFile.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing was opened";
    ASSERT_TRUE(g_shell.boxSeen) << "a box says: " << kConnectFailed;
    EXPECT_EQ(g_shell.boxCaption, c.address);
    // The box must belong to the window whose button was pressed, so that it blocks that one and
    // not a window behind it.
    EXPECT_EQ(g_shell.boxOwner, c.smallDialog ? g_shell.smallDialog : dialog);
}

INSTANTIATE_TEST_SUITE_P(ConfigDialog, ShellRequests, testing::ValuesIn(kShellCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

// Started by the shell in place of a browser: writes the address it was
// given and how it was asked to show itself.
int RecordOpen(const char* file, const char* address) {
    STARTUPINFOA startup{};
    // The size field is set as the structure asks, then the system fills in how this process was
    // started.
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    // wShowWindow has a meaning only when the flag is set; -1 stands for a start that asked for
    // nothing and matches no expected record.
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    // Written aside and renamed, so the test never reads a half-written record.
    const std::string partial = std::string(file) + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) return 1;
    std::fprintf(out, "%s\nshow %d", address, show);
    // Buffered text may be written only on closing, so a failure here counts as one, and no record
    // is put in place.
    if (std::fclose(out) != 0) return 1;
    // The rename is the last step: once the file is there under its final name, it is complete.
    return MoveFileA(partial.c_str(), file) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before GoogleTest starts, so a start by the shell writes its record and ends without
    // running the tests again.
    if (argc == 4 && std::string(argv[1]) == kRecordSwitch) return RecordOpen(argv[2], argv[3]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
