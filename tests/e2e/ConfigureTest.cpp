// Facetry.scr in configuration mode, started as the display settings start
// it ("/c", "/c:HWND") and as a user does (no argument), judged from the
// screen, the registry and the processes it starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "saver/resources/ResourceIds.h"
#include "saver/shell/ConfigText.h"
#include "tests/e2e/support/E2E.h"
#include "tests/e2e/support/SaverFolder.h"

#include <tlhelp32.h>
#include "tools/showmaker/ShowWriter.h"

namespace {

constexpr char kDialogClass[] = "#32770";
constexpr DWORD kStartTimeout = 15000;
constexpr char kShowName[] = "Sea & Sky";
constexpr char kDescription[] = "Waves, gulls and the evening light over the bay.";
const std::string kKeyPath = std::string(kSettingsKeyPrefix) + kShowName;

// NAME.scr, NAME.dat and one song in a scratch folder.
class SaverFolder : public e2e::SaverFolder {
public:
    explicit SaverFolder(const std::string& saverName) : e2e::SaverFolder(saverName, FACETRY_SCR) {
        ShowContent show = PanelShow(kShowName);
        show.description = kDescription;
        WriteShow(show);
        EXPECT_TRUE(e2e::WriteFileBytes(*this / "juk00001.wav", {'R', 'I', 'F', 'F'}));
    }
};

DWORD StoredSound() {
    HKEY key;
    DWORD value = 99, size = sizeof value;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 99;
    RegQueryValueExA(key, kSoundValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

// Pixels darker than the button face: text and lines.
int InkIn(const RECT& area) {
    const e2e::Capture shot = e2e::CaptureScreen(area);
    return static_cast<int>(std::count_if(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96;
    }));
}

// The dialog exists before its initialisation ends; a click counts once it shows.
bool WaitUntilShown(HWND dialog) {
    for (int i = 0; i < 200 && !IsWindowVisible(dialog); ++i) e2e::Pump(50);
    e2e::Pump(500);
    return IsWindowVisible(dialog) != FALSE;
}

RECT Inset(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

class Configure : public testing::Test {
protected:
    void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKeyPath.c_str()); }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKeyPath.c_str()); }
};

TEST_F(Configure, ShowsTheShowsNameDescriptionAndButtons) {
    SaverFolder saver("Sea Show");
    e2e::Process process;
    ASSERT_TRUE(process.Start(saver.Scr(), "/c"));
    HWND dialog = e2e::WaitForTopLevelWindow(process, kDialogClass, kStartTimeout);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntilShown(dialog));
    e2e::Pump(1000);  // let it paint
    EXPECT_EQ(e2e::TitleOf(dialog), "Sea & Sky Screen Saver");

    const RECT whole = e2e::ScreenRectOf(dialog);
    e2e::CaptureScreen(whole).Save(std::string(FACETRY_E2E_SHOTS) + "/configure.bmp");

    // WM_GETTEXT, which the system carries across processes, as GetWindowText does not for controls.
    const auto textOf = [&](int id) {
        char text[512] = {};
        SendMessageA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return std::string(text);
    };
    const auto screenOf = [&](int id) { return e2e::ScreenRectOf(GetDlgItem(dialog, id)); };
    EXPECT_EQ(textOf(IDC_SHOW_NAME), kShowName);
    EXPECT_EQ(textOf(IDC_SHOW_DESCRIPTION), kDescription);
    EXPECT_GT(InkIn(screenOf(IDC_SHOW_NAME)), 20) << "the show's name is drawn";
    // The description takes one line at the top of its box; the rest is empty.
    const RECT description = Inset(screenOf(IDC_SHOW_DESCRIPTION), 3);
    const int lineHeight = 16;
    EXPECT_GT(InkIn(RECT{description.left, description.top, description.right - 20, description.top + lineHeight}),
              50);
    EXPECT_EQ(InkIn(RECT{description.left, description.top + lineHeight + 4, description.right - 20,
                         description.bottom}),
              0);
    for (int id : {IDOK, IDCANCEL, IDC_WARRANTY, IDC_MAKE_YOUR_OWN, IDC_TROUBLESHOOTING, IDC_WEB_SITE, IDC_ENABLE_SOUND,
                   IDC_SMOOTH_PICTURES, IDC_EVERY_MONITOR}) {
        HWND control = GetDlgItem(dialog, id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(IsWindowVisible(control)) << id;
        EXPECT_GT(InkIn(Inset(e2e::ScreenRectOf(control), 2)), 20) << "control " << id << " shows its text";
    }
    // The header note runs along the top, above the name.
    const RECT client = e2e::ClientRectOf(dialog);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    const RECT noteBand{origin.x, origin.y, origin.x + client.right, origin.y + 14};
    EXPECT_GT(InkIn(noteBand), 100);
    // Every paint restores the note afresh from the same stored copy.
    const e2e::Capture firstPaint = e2e::CaptureScreen(noteBand);
    for (int paint = 0; paint < 2; ++paint) {
        InvalidateRect(dialog, nullptr, TRUE);
        e2e::Pump(700);
    }
    EXPECT_EQ(e2e::CaptureScreen(noteBand).pixels, firstPaint.pixels) << "the same note after two more paints";

    PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(process.WaitForExit(10000));
    EXPECT_EQ(process.ExitCode(), 0u);
    EXPECT_EQ(StoredSound(), 99u) << "Cancel stores nothing";
}

// Every process that the saver starts joins its job, so one that ends at
// once is still counted; the snapshot names it while it runs.
class WatchedProcess {
public:
    WatchedProcess() : job(CreateJobObjectA(nullptr, nullptr)) {}
    ~WatchedProcess() {
        if (job) {
            TerminateJobObject(job, 1);
            CloseHandle(job);
        }
    }
    WatchedProcess(const WatchedProcess&) = delete;
    WatchedProcess& operator=(const WatchedProcess&) = delete;

    bool Start(const std::string& application, const std::string& arguments) {
        return job && process.Start(application, arguments) && AssignProcessToJobObject(job, process.Handle());
    }
    e2e::Process& Process() { return process; }

    DWORD ProcessesEver() const {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr)) return 0;
        return info.TotalProcesses;
    }

    // Watches for a while; the full path of every program that a child of
    // the saver seen running was started from, in lower case.
    std::vector<std::string> ChildrenSeen(DWORD milliseconds) {
        using QueryImage = BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, PDWORD);
        const auto queryImage = reinterpret_cast<QueryImage>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA")));
        std::vector<DWORD> ids;
        std::vector<std::string> paths;
        const DWORD start = GetTickCount();
        do {
            HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
            PROCESSENTRY32 entry{};
            entry.dwSize = sizeof entry;
            for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
                if (entry.th32ParentProcessID != process.Id()) continue;
                if (std::find(ids.begin(), ids.end(), entry.th32ProcessID) != ids.end()) continue;
                char path[MAX_PATH] = {};
                DWORD size = MAX_PATH;
                HANDLE child = OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE, entry.th32ProcessID);
                const bool named = child && queryImage && queryImage(child, 0, path, &size);
                if (child) CloseHandle(child);
                if (!named) continue;  // not started far enough yet: the next look names it
                ids.push_back(entry.th32ProcessID);
                std::string name = path;
                CharLowerBuffA(name.data(), static_cast<DWORD>(name.size()));
                paths.push_back(name);
            }
            CloseHandle(snapshot);
            e2e::Pump(0);
            Sleep(2);
        } while (GetTickCount() - start < milliseconds);
        return paths;
    }

private:
    HANDLE job;
    e2e::Process process;
};

struct OkCase {
    const char* what;
    bool withOwner;
    bool controlPanel;
};

const OkCase kOkCases[] = {
    {"no owner: the display control panel follows", false, true},
    {"an owner: it does not", true, false},
};

class OkAfterConfiguring : public Configure, public testing::WithParamInterface<OkCase> {};

std::string Lower(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::string SystemControlPanel() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    return Lower(std::string(folder) + "\\control.exe");
}

// A 32-bit program on a 64-bit Windows that starts the system folder's
// control.exe gets the 32-bit one, which lies in the folder of 32-bit
// system programs; the system reports that folder's path for it.
bool IsSystemControlPanel(const std::string& path) {
    char wow64[MAX_PATH] = {};
    const UINT length = GetSystemWow64DirectoryA(wow64, MAX_PATH);
    return path == SystemControlPanel() ||
           (length > 0 && length < MAX_PATH && path == Lower(std::string(wow64) + "\\control.exe"));
}

// A control.exe beside the saver, as one may come with a downloaded saver,
// is the first that a search by name finds; the system's own must run.
TEST_P(OkAfterConfiguring, StoresSoundAndStartsTheControlPanelOnlyWithoutOwner) {
    const OkCase& c = GetParam();
    SaverFolder saver("Sea Ok");
    const std::string planted = saver / "control.exe";
    ASSERT_TRUE(e2e::CopyInto(SystemControlPanel(), planted));
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FacetryDisplaySettings";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, wc.lpszClassName, "Display settings", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(owner, nullptr);

    WatchedProcess watched;
    ASSERT_TRUE(watched.Start(saver.Scr(),
                              c.withOwner ? "/c:" + std::to_string(reinterpret_cast<std::uintptr_t>(owner)) : ""));
    HWND dialog = e2e::WaitForTopLevelWindow(watched.Process(), kDialogClass, kStartTimeout);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntilShown(dialog));
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), c.withOwner ? owner : nullptr);
    ASSERT_EQ(watched.ProcessesEver(), 1u);

    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    const std::vector<std::string> children = watched.ChildrenSeen(3000);
    ASSERT_TRUE(watched.Process().WaitForExit(10000));
    EXPECT_EQ(StoredSound(), 1u) << "OK stores the ticked box";

    const bool systemControlSeen = std::find_if(children.begin(), children.end(), IsSystemControlPanel) != children.end();
    std::string seen;
    for (const std::string& child : children) seen += " " + child;
    EXPECT_EQ(systemControlSeen, c.controlPanel) << "the control panel of the system folder; children:" << seen;
    EXPECT_EQ(std::find(children.begin(), children.end(), Lower(planted)), children.end())
        << "the control.exe beside the saver never runs";
    EXPECT_EQ(watched.ProcessesEver(), c.controlPanel ? 2u : 1u);
    DestroyWindow(owner);
}

INSTANTIATE_TEST_SUITE_P(Configure, OkAfterConfiguring, testing::ValuesIn(kOkCases),
                         [](const auto& p) { return p.param.withOwner ? "Owned" : "WithoutOwner"; });

}  // namespace
