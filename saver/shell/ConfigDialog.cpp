// The configuration dialog: the show's name and description from its show
// file, the saver's settings ("Sound", "Smooth", "EveryMonitor"), the
// header note, and the three
// small dialogs and the maker's web site behind its buttons.

#include <string>

#include "platform/scrnsave/ScreenSaver.h"

#include <shellapi.h>

#include "saver/resources/ResourceIds.h"
#include "saver/shell/ConfigAddresses.h"
#include "saver/shell/ConfigText.h"
#include "saver/shell/SaverSettings.h"
#include "saver/show/ShowFile.h"
#include "saver/show/ShowFolder.h"
#include "saver/win32/Guards.h"

namespace {

constexpr char kConnectFailed[] = "Could not connect to this site.";
constexpr char kSongPattern[] = "juk?????.*";
constexpr char kTextType[] = "TEXT";
constexpr UINT kNoteFlags = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
static_assert(kNoteFlags == 0x811);

// Kept between the dialog's messages and for the rest of the process.
struct ConfigState {
    char showName[kPathSize] = {};
    // False when the show file could not be read: then no key is read or
    // written, not even the prefix alone.
    bool showRead = false;
    const char* makerSiteAddress = "";
};

ConfigState g_config;

class ScopedPaint {
public:
    explicit ScopedPaint(HWND hwnd) : window(hwnd), hdc(BeginPaint(hwnd, &paint)) {}
    ~ScopedPaint() { EndPaint(window, &paint); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;
    HDC Get() const { return hdc; }

private:
    HWND window;
    PAINTSTRUCT paint{};
    HDC hdc;
};

HINSTANCE InstanceOf(HWND hwnd) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)); }

// The shell's "open" on an address, maximized and without owner; a refusal
// tells the user in a box owned by the asking dialog.
void OpenAddress(HWND asking, const char* address) {
    SHELLEXECUTEINFOA request{};
    request.cbSize = sizeof request;
    request.lpVerb = "open";
    request.lpFile = address;
    request.nShow = SW_SHOWMAXIMIZED;
    if (address[0] && ShellExecuteExA(&request)) return;
    MessageBoxA(asking, kConnectFailed, address, MB_OK | MB_ICONERROR);
}

bool HasSongs(const char* showFilePath) {
    char pattern[kPathSize];
    if (!FolderOfPath(showFilePath, pattern, sizeof pattern) || !AppendText(pattern, sizeof pattern, kSongPattern))
        return false;
    WIN32_FIND_DATAA found{};
    ScopedFindFile search(pattern, found);
    return search.Found();
}

void SetTitle(HWND dialog) {
    char format[kPathSize] = {};
    if (LoadStringA(InstanceOf(dialog), IDS_TITLE_FORMAT, format, sizeof format) <= 0) return;
    char title[kPathSize];
    FormatTitle(format, g_config.showName, title, sizeof title);
    SetWindowTextA(dialog, title);
}

// The settings' boxes, each stored under its value in the show's key.
struct SettingBox {
    int id;
    const char* valueName;
};
constexpr SettingBox kSettingBoxes[] = {
    {IDC_ENABLE_SOUND, kSoundValueName},
    {IDC_SMOOTH_PICTURES, kSmoothValueName},
    {IDC_EVERY_MONITOR, kEveryMonitorValueName},
};

// The boxes show what the saver will do; without a show they are ticked.
void ShowStoredSettings(HWND dialog) {
    for (const SettingBox& box : kSettingBoxes) {
        const bool ticked = !g_config.showRead || ReadSaverSwitch(g_config.showName, box.valueName);
        CheckDlgButton(dialog, box.id, ticked ? BST_CHECKED : BST_UNCHECKED);
    }
}

BOOL OnInitDialog(HWND dialog) {
    g_config = ConfigState{};
    SetDlgItemTextA(dialog, IDC_WEB_SITE, FACETRY_MAKER_ADDRESS_CAPTION);

    char modulePath[kPathSize];
    if (!GetModulePath(modulePath)) return TRUE;
    char saverName[kPathSize];
    FormSaverName(modulePath, saverName);
    char folder[kPathSize];
    if (!FindShowFolder(folder)[0]) return TRUE;
    char showFilePath[kPathSize];
    if (!FormShowFilePath(folder, saverName, showFilePath, sizeof showFilePath)) return TRUE;
    std::string name;
    std::string description;
    if (!ReadShowNameAndDescription(showFilePath, name, description)) return TRUE;

    g_config.makerSiteAddress = FACETRY_MAKER_SITE_ADDRESS;
    // A name too long for the key path is shown, but owns no setting.
    g_config.showRead = CopyText(g_config.showName, sizeof g_config.showName, name.c_str());
    SetDlgItemTextA(dialog, IDC_SHOW_NAME, name.c_str());
    if (!HasSongs(showFilePath)) ShowWindow(GetDlgItem(dialog, IDC_ENABLE_SOUND), SW_HIDE);
    SetTitle(dialog);
    ShowStoredSettings(dialog);
    SetDlgItemTextA(dialog, IDC_SHOW_DESCRIPTION, description.c_str());
    return TRUE;
}

void StoreSettings(HWND dialog) {
    if (!g_config.showRead) return;
    for (const SettingBox& box : kSettingBoxes)
        StoreSaverSwitch(g_config.showName, box.valueName, IsDlgButtonChecked(dialog, box.id) == BST_CHECKED);
}

// Started without arguments, the saver was configured on its own: the
// display settings follow, as they would have been the caller. The control
// panel is started by its full path in the system folder: the search path
// begins with the saver's own folder, where a downloaded control.exe could
// lie, and the current folder.
void StartDisplayControlPanel() {
    char systemFolder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(systemFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::string program(systemFolder, length);
    if (program.back() != '\\') program += '\\';
    program += "control.exe";
    std::string commandLine = "\"" + program + "\" desk.cpl,@0,1";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

void EndConfiguration(HWND dialog, int id) {
    const bool ownerless = GetWindow(dialog, GW_OWNER) == nullptr;
    EndDialog(dialog, id);
    if (id == IDOK && ownerless) StartDisplayControlPanel();
}

INT_PTR CALLBACK WarrantyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM);
INT_PTR CALLBACK MakeYourOwnProc(HWND dialog, UINT message, WPARAM wParam, LPARAM);
INT_PTR CALLBACK TroubleshootingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM);

void RunSmallDialog(HWND owner, int id, DLGPROC procedure) {
    DialogBoxParamA(InstanceOf(owner), MAKEINTRESOURCEA(id), owner, procedure, 0);
}

BOOL OnCommand(HWND dialog, int id) {
    switch (id) {
    case IDOK:
        StoreSettings(dialog);
        EndConfiguration(dialog, id);
        return TRUE;
    case IDCANCEL:
        EndConfiguration(dialog, id);
        return TRUE;
    case IDC_WARRANTY:
        RunSmallDialog(dialog, IDD_WARRANTY, WarrantyProc);
        return FALSE;
    case IDC_MAKE_YOUR_OWN:
        RunSmallDialog(dialog, IDD_MAKE_YOUR_OWN, MakeYourOwnProc);
        return FALSE;
    case IDC_TROUBLESHOOTING:
        RunSmallDialog(dialog, IDD_TROUBLESHOOTING, TroubleshootingProc);
        return FALSE;
    case IDC_WEB_SITE:
        OpenAddress(dialog, g_config.makerSiteAddress);
        return FALSE;
    default:
        return FALSE;
    }
}

// The note is restored into a buffer of its own on every paint; the stored
// scrambled copy is only read.
void DrawHeaderNote(HWND dialog, HDC dc) {
    char note[kNoteBufferSize];
    DescrambleNote(kScrambledNote, note);
    RECT client;
    GetClientRect(dialog, &client);
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextA(dc, note, -1, &client, kNoteFlags);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

BOOL OnPaint(HWND dialog) {
    ScopedPaint paint(dialog);
    if (paint.Get()) DrawHeaderNote(dialog, paint.Get());
    return FALSE;
}

// Both ids end a small dialog with themselves as its result.
bool EndsSmallDialog(HWND dialog, WPARAM wParam) {
    const int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL) return false;
    EndDialog(dialog, id);
    return true;
}

// The text resource carries no terminating zero: it is copied by its size.
void ShowWarrantyText(HWND dialog) {
    const HINSTANCE instance = InstanceOf(dialog);
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(IDR_WARRANTY_TEXT), kTextType);
    if (!found) return;
    const DWORD size = SizeofResource(instance, found);
    HGLOBAL loaded = LoadResource(instance, found);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes) return;
    const std::string text(bytes, size);
    SetDlgItemTextA(dialog, IDC_WARRANTY_TEXT, text.c_str());
    FreeResource(loaded);
}

INT_PTR CALLBACK WarrantyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        ShowWarrantyText(dialog);
        return TRUE;
    case WM_COMMAND:
        return EndsSmallDialog(dialog, wParam);
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK MakeYourOwnProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) return EndsSmallDialog(dialog, wParam);
    return FALSE;
}

INT_PTR CALLBACK TroubleshootingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDC_DOWNLOAD_NOW) {
        OpenAddress(dialog, FACETRY_OPENGL_DOWNLOAD_ADDRESS);
        return TRUE;
    }
    return EndsSmallDialog(dialog, wParam);
}

}  // namespace

extern "C" BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam));
    case WM_PAINT:
        return OnPaint(dialog);
    default:
        return FALSE;
    }
}

extern "C" BOOL WINAPI RegisterDialogClasses(HANDLE) { return TRUE; }
