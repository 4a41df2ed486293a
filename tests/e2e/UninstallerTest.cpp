// uninstaller.exe placed beside an installed saver in a scratch folder and
// run as a user would, its message boxes answered from here, judged by the
// files and registry keys that are left.
//
// The removal script goes to the temporary folder, which the uninstaller
// shares with the test, so nothing outside the prefix is written, and the
// script deletes only the scratch folder's uninstaller, its folder and
// itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "tests/e2e/scene/SceneCapture.h"
#include "tests/e2e/support/E2E.h"
#include "uninstaller/ExitCodes.h"
#include "uninstaller/RemovalScript.h"

namespace {

// Builds an installation on disk and in the registry, runs the real uninstaller on it, answers or
// records the windows it shows, and then checks what is left. InstalledSaver creates the state,
// starts the process and holds the common checks; WaitForBox and Press drive interactive runs,
// WatchQuietRun silent ones. What the process removes is checked once it has exited, while the
// work of the removal script, which outlives it, is waited for. The tests share registry keys, the
// temporary folder and the current directory, so they must run one after another, and a run may
// start only when no earlier script remains.
constexpr char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kSettingsRoot[] = "Software\\Wendlecraft\\Made with Saverloom";
constexpr DWORD kTimeout = 20000;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The path comes back with a trailing backslash, so callers append a file name directly. It is
// looked up anew on each call, and Windows reads TMP and then TEMP for it, so a ScopedVariable on
// those names changes the answer for as long as it lives.
std::string TempFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

// The removal scripts in the temporary folder, by their full paths.
std::vector<std::string> RemovalScripts() {
    std::vector<std::string> scripts;
    WIN32_FIND_DATAA found;
    // The pattern comes from the uninstaller's own header, so the search follows the naming of the
    // scripts. No match gives INVALID_HANDLE_VALUE and therefore an empty list, not an error. The
    // search yields bare file names, hence the folder put before each one below.
    HANDLE search = FindFirstFileA((TempFolder() + kRemovalScriptPattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return scripts;
    do {
        scripts.push_back(TempFolder() + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return scripts;
}

bool AnyScript() { return !RemovalScripts().empty(); }

// Looks at the condition before the clock, so a condition that already holds succeeds even with a
// limit of 0. The unsigned subtraction stays right when the tick counter wraps: started at
// 0xFFFFFFF0 and read at 0x10, the difference is 0x20, or 32 ms. The condition runs again after
// each pause of 50, so it should be cheap and repeatable.
bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= milliseconds) return false;
        e2e::Pump(50);
    }
    return true;
}

bool KeyExists(HKEY root, const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Tells a missing key (-1) from an existing key without values (0), which KeyExists cannot do. The
// checks compare the result with the number of values that SetValues wrote, so a single deleted
// value shows up as well as a deleted key.
int ValueCount(HKEY root, const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return static_cast<int>(values);
}

// An existing key is opened and added to, not replaced, so this also serves for the parent
// settings key. The assertion inside returns from this helper alone; the calling test goes on,
// marked as failed.
void SetValues(HKEY root, const std::string& name, const std::vector<std::string>& texts,
               const std::vector<std::string>& numbers) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << name;
    // The data means nothing to the tests, which count values by name. The size of 2 covers the
    // letter and its terminating NUL, as REG_SZ data should.
    for (const std::string& value : texts)
        RegSetValueExA(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    const DWORD one = 1;
    for (const std::string& value : numbers)
        RegSetValueExA(key, value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
}

// Shares reading, writing and deleting, so that looking at a removal script neither fails because
// the interpreter has it open nor keeps it from being deleted. A file that cannot be opened and an
// empty file both give an empty string.
std::string ReadAllBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char chunk[512];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

// A message box of the uninstaller: no owner, found by its caption.
struct Box {
    // Stays null when no box came in time or the process ended first; check it before using the
    // rest or calling Press.
    HWND window = nullptr;
    std::string text;
    std::vector<int> buttons;  // the command IDs of its push buttons
    bool hasIcon = false;
};

// Called for each child window of a box, with param pointing to the Box to fill. A message box
// shows its icon and its text both as "Static" children, so the icon is asked for by message and
// the longest title is taken as the text. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
    auto* box = reinterpret_cast<Box*>(param);
    const std::string cls = e2e::ClassOf(child);
    if (cls == "Button" && IsWindowVisible(child)) {
        box->buttons.push_back(GetDlgCtrlID(child));
    } else if (cls == "Static" && IsWindowVisible(child)) {
        if (SendMessageA(child, STM_GETICON, 0, 0)) box->hasIcon = true;
        const std::string text = e2e::TitleOf(child);
        if (text.size() > box->text.size()) box->text = text;
    }
    return TRUE;
}

// Polls for a visible dialog with this caption that belongs to this process. It also stops when
// the process ends, so a box that never comes costs the full time only if the process hangs. The
// result then has a null window, which ExpectNoRemovedBox relies on as its good outcome.
Box WaitForBox(const e2e::Process& process, const char* caption, DWORD milliseconds = kTimeout) {
    Box box;
    WaitUntil(
        [&] {
            HWND found = nullptr;
            // Passing the last window found makes the search continue behind it, so a box of
            // another process with the same caption is stepped over. The loop leaves found at the
            // match, or at null when the list is used up.
            while ((found = FindWindowExA(nullptr, found, "#32770", caption)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(found, &owner);
                if (owner == process.Id() && IsWindowVisible(found)) break;
            }
            box.window = found;
            return found != nullptr || !process.Running();
        },
        milliseconds);
    if (box.window) {
        EnumChildWindows(box.window, CollectChild, reinterpret_cast<LPARAM>(&box));
        // Sorted by ID so that a comparison does not depend on the order of the child windows.
        // Expected lists must be ascending too: {IDYES, IDNO} is {6, 7}.
        std::sort(box.buttons.begin(), box.buttons.end());
    }
    return box;
}

// Sends what a click on the button would send. The message is posted, so the test does not block
// while the uninstaller acts on it, and whatever follows has to be waited for. The window must not
// be null, since a post without a window goes to the calling thread itself.
void Press(const Box& box, int id) {
    PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, id)));
}

// Checks the box as a user sees it and presses its button.
void ExpectBoxAndPress(const e2e::Process& process, const char* caption, const std::string& text,
                       std::vector<int> buttons, int press) {
    const Box box = WaitForBox(process, caption);
    // A missing box ends this helper, not the test that called it. Callers therefore still reach
    // their wait for the process and any cleanup behind it.
    ASSERT_NE(box.window, nullptr) << "no box \"" << caption << "\"";
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, buttons);
    EXPECT_EQ(GetWindow(box.window, GW_OWNER), nullptr);
    EXPECT_FALSE(box.hasIcon);
    Press(box, press);
}

// The visible top-level windows of a process, as "caption: text".
struct ShownWindows {
    // Set before the enumeration starts; CollectShown compares the owner of each window with it.
    DWORD process;
    std::vector<std::string> windows;
};

BOOL CALLBACK CollectShown(HWND window, LPARAM param) {
    auto* shown = reinterpret_cast<ShownWindows*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Windows of other processes and hidden ones are passed over. TRUE is returned for them as
    // well, because FALSE would end the enumeration before the remaining windows were seen.
    if (owner != shown->process || !IsWindowVisible(window)) return TRUE;
    Box box;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&box));
    shown->windows.push_back(e2e::TitleOf(window) + ": " + box.text);
    // Answered, so that the run goes on: No to a question, OK to the rest.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    return TRUE;
}

// Waits for a run that must show nothing, watching for any window it shows.
struct QuietRun {
    // The defaults describe a run that was not started or did not end, so ExpectQuietRun fails on
    // them.
    bool ended = false;
    DWORD exitCode = 0;
    std::vector<std::string> windows;  // every window seen, once per look
};

// Looks at the desktop over and over while the process runs, instead of once at the end, because a
// box shown by mistake would halt the run. CollectShown answers such a box, so the run can finish
// and the report can quote the text. A window that outlasts several looks is recorded several
// times, so the count is of sightings.
QuietRun WatchQuietRun(e2e::Process& process) {
    QuietRun run;
    const DWORD start = GetTickCount();
    while (process.Running() && GetTickCount() - start < kTimeout) {
        ShownWindows shown{process.Id(), {}};
        EnumWindows(CollectShown, reinterpret_cast<LPARAM>(&shown));
        run.windows.insert(run.windows.end(), shown.windows.begin(), shown.windows.end());
        e2e::Pump(20);
    }
    // The loop may end by exit or by timeout, so a last second is granted before the run counts as
    // hung. The exit code is read only from an ended process; otherwise 999 is reported.
    run.ended = process.WaitForExit(1000);
    run.exitCode = run.ended ? process.ExitCode() : 999;
    return run;
}

void ExpectQuietRun(const QuietRun& run, DWORD exitCode) {
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, exitCode);
    EXPECT_TRUE(run.windows.empty()) << "silent, yet showed " << run.windows.size() << " window(s), the first "
                                     << (run.windows.empty() ? std::string() : run.windows.front());
}

// An installed saver: its files in a folder of the scratch folder,
// INSTALL.LOG naming them, the uninstaller, and the uninstall and
// uninstaller settings keys with their values.
class InstalledSaver {
public:
    // The members are initialised in their order of declaration, each from the ones before it. An
    // extension other than .scr, compared without regard to case, adds a "P" to the uninstall key:
    // "E2E Program" with ".exe" is registered under "E2E ProgramP", while "E2E Sea" with ".SCR"
    // keeps its plain name. The settings key has no such suffix.
    InstalledSaver(const std::string& folderName, const std::string& saverName, const char* extension = ".scr")
        : scratch("uninstaller"),
          folder(scratch / folderName),
          uninstaller(folder + "\\uninst.exe"),
          uninstallKey(std::string(kUninstallRoot) + "\\" + saverName + (lstrcmpiA(extension, ".scr") == 0 ? "" : "P")),
          settingsKey(std::string(kSettingsRoot) + "\\" + saverName) {
        EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        EXPECT_TRUE(e2e::CopyInto(e2e::WindowsPathOf(FACETRY_UNINSTALLER), uninstaller));
        // The order counts. Entry 0 is the saver itself and becomes the first line of the log, by
        // which the uninstaller recognises the installation; entry 1 is the show file, which
        // several tests hold open or make read-only by this index.
        listed = {folder + "\\" + saverName + extension, folder + "\\" + saverName + ".dat",
                  folder + "\\juk00001.mp3", folder + "\\" + saverName + " help.txt"};
        for (const std::string& file : listed) EXPECT_TRUE(e2e::WriteFileBytes(file, {'f', 'a', 'c', 'e'})) << file;
        std::string log;
        for (const std::string& file : listed) log += file + "\r\n";
        WriteLog(log);
        // Five texts and two numbers make the 7 values that ExpectNothingChanged and the
        // refused-log test count, and the three settings below make the 3. A value added here has
        // to be added to those numbers.
        SetValues(HKEY_LOCAL_MACHINE, uninstallKey,
                  {"DisplayName", "UninstallString", "InstallLocation", "DisplayIcon", "Publisher"},
                  {"VersionMajor", "VersionMinor"});
        SetValues(HKEY_CURRENT_USER, settingsKey, {}, {"Sound", "Duration", "Resize"});
        // The uninstaller's current folder is on the prefix's drive C:
        // unless a test says otherwise.
        tempFolder = TempFolder();
    }

    // Cleans up the keys after runs that were cancelled, refused or failed; after a successful run
    // they are already gone and the calls do nothing. A key that still has subkeys is not deleted
    // by this call, so a test that adds one must take it away first.
    ~InstalledSaver() {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, uninstallKey.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, settingsKey.c_str());
    }

    // Hands over the whole length of the string, not the text up to the first NUL, so a test can
    // put control characters into a log line.
    void WriteLog(const std::string& text) const {
        EXPECT_TRUE(e2e::WriteFileBytes(Log(), std::vector<std::uint8_t>(text.begin(), text.end())));
    }

    // Starts the uninstaller from a chosen current folder, by default the temporary one.
    // Expectations are used where a stop would be welcome, because fatal assertions do not compile
    // in a function that returns a value. An old script must be gone first: later checks judge by
    // whether any script exists and could not tell the two apart.
    bool Start(e2e::Process& process, const char* arguments, const std::string& currentFolder = {}) const {
        EXPECT_EQ(tempFolder.rfind("C:\\", 0), 0u) << "the script must land in the test prefix: " << tempFolder;
        EXPECT_FALSE(AnyScript()) << "a script of an earlier run is still there";
        char previous[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, previous);
        // A new process inherits the current folder of the one that starts it, so the test's own
        // is switched for the moment of the start and put back directly afterwards, whether or not
        // the start worked.
        EXPECT_TRUE(SetCurrentDirectoryA(currentFolder.empty() ? tempFolder.c_str() : currentFolder.c_str()));
        const bool started = process.Start(uninstaller, arguments);
        SetCurrentDirectoryA(previous);
        return started;
    }

    std::string Log() const { return folder + "\\INSTALL.LOG"; }

    // Meant for runs that were cancelled, refused or are still waiting for an answer. Registry
    // keys are judged by their number of values, files by their presence; contents are not
    // compared.
    void ExpectNothingChanged() const {
        for (const std::string& file : listed) EXPECT_TRUE(Exists(file)) << file;
        EXPECT_TRUE(Exists(Log()));
        EXPECT_TRUE(Exists(uninstaller));
        EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, uninstallKey), 7);
        EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, settingsKey), 3);
        // A script would be started by another process and might appear a little late, so it gets
        // a second to show itself before its absence counts.
        e2e::Pump(1000);
        EXPECT_FALSE(AnyScript()) << "no removal script is started";
    }

    // Covers what the uninstaller does itself and is therefore checked without waiting, after the
    // process has ended. The uninstaller's own file and the folder are left out, as these fall to
    // the script; ExpectScriptFinished looks at them.
    void ExpectSaverRemoved() const {
        for (const std::string& file : listed) EXPECT_FALSE(Exists(file)) << file;
        EXPECT_FALSE(Exists(Log()));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, uninstallKey));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, settingsKey));
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallRoot)) << "the parent keys stay";
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kSettingsRoot)) << "the parent keys stay";
    }

    // The script has run to its end: the uninstaller is gone and so is the
    // script; the folder only when nothing was left in it.
    void ExpectScriptFinished(bool folderRemoved) const {
        // The script works on after the uninstaller's exit, so the end is waited for. The folder
        // is looked at only once the script has vanished, which works because the script deletes
        // itself last: by then the folder is either removed or staying for good.
        EXPECT_TRUE(WaitUntil([&] { return !Exists(uninstaller) && !AnyScript(); }, kTimeout))
            << "uninstaller there: " << Exists(uninstaller) << ", script there: " << AnyScript();
        EXPECT_EQ(Exists(folder), !folderRemoved) << folder;
        EXPECT_TRUE(Exists(scratch.Path())) << "nothing above the uninstaller's folder is removed";
    }

    // Keep this first. The folder and the uninstaller's path are built from it during
    // construction, and members are initialised in the order they are declared, whatever the
    // initialiser list says.
    e2e::ScratchFolder scratch;
    std::string folder;
    std::string uninstaller;
    std::string uninstallKey;
    std::string settingsKey;
    std::vector<std::string> listed;
    std::string tempFolder;
};

struct Installation {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* what;
    const char* folder;
    const char* saverName;
    // Decides the uninstall key as well as the file name; see the constructor of InstalledSaver.
    const char* extension;
    bool readOnly = false;      // the uninstaller's own file
    bool readOnlyShow = false;  // the show file the log names
};

class SilentRemoval : public testing::TestWithParam<Installation> {};

TEST_P(SilentRemoval, RemovesTheSaverThenTheUninstallerAndItsFolder) {
    const Installation& c = GetParam();
    InstalledSaver saver(c.folder, c.saverName, c.extension);
    // Windows refuses to delete a read-only file until the attribute is cleared. For the
    // uninstaller this tests the script's "del /f", for the show file below it tests the
    // uninstaller's own deleting.
    if (c.readOnly) {
        ASSERT_TRUE(SetFileAttributesA(saver.uninstaller.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    if (c.readOnlyShow) {
        ASSERT_TRUE(SetFileAttributesA(saver.listed[1].c_str(), FILE_ATTRIBUTE_READONLY));
    }
    e2e::Process process;
    ASSERT_TRUE(saver.Start(process, "/s"));
    // The order follows the run: first the process must end in silence, then the saver's files and
    // keys must be gone at once, and last the script may take its time over the uninstaller and
    // the folder.
    ExpectQuietRun(WatchQuietRun(process), kExitRemoved);
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(true);
}

// A "%" in the folder's name must reach the script's commands as itself; a
// read-only uninstaller or show file goes all the same.
INSTANTIATE_TEST_SUITE_P(Installations, SilentRemoval,
                         testing::Values(Installation{"scr", "Ocean Saver", "E2E Ocean", ".scr"},
                                         Installation{"exe", "Ocean Program", "E2E Program", ".exe"},
                                         Installation{"percent", "Sea 100% of %USERNAME%", "E2E Sea", ".SCR"},
                                         Installation{"read_only", "Ocean Saver", "E2E Read Only", ".scr", true},
                                         Installation{"read_only_show", "Ocean Saver", "E2E Read Only Show", ".scr",
                                                      false, true}),
                         [](const testing::TestParamInfo<Installation>& p) { return std::string(p.param.what); });

// Silent, what stays is told by the exit code alone, and the folder stays
// with it.
struct Leftover {
    const char* what;
    bool heldOpen;  // the show file, by another program; else a file of the user's in the folder
};

class SilentLeftover : public testing::TestWithParam<Leftover> {};

TEST_P(SilentLeftover, KeepsTheFolderAndShowsNothing) {
    InstalledSaver saver("Ocean Saver", std::string("E2E Leftover ") + GetParam().what);
    // The held file is one the log names, the other a stranger in the folder. Either way the
    // folder is not empty at the end, and a folder with something in it must not be removed.
    const std::string kept = GetParam().heldOpen ? saver.listed[1] : saver.folder + "\\my notes.txt";
    HANDLE held = INVALID_HANDLE_VALUE;
    if (GetParam().heldOpen) {
        // Sharing reading and writing but not deleting makes any attempt to delete the file fail
        // for as long as this handle is open.
        held = CreateFileA(kept.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    } else {
        ASSERT_TRUE(e2e::WriteFileBytes(kept, {'n'}));
    }
    e2e::Process process;
    const bool started = saver.Start(process, "/s");
    const QuietRun run = started ? WatchQuietRun(process) : QuietRun{};
    // Closed before the first assertion that can leave the test, so that a failure does not leave
    // the file locked for later cleanup.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    ASSERT_TRUE(started);
    ExpectQuietRun(run, kExitSomethingStays);
    // One comparison serves both cases. Held open, kept is the show file, so that one must exist
    // and the other three must not; with the added notes, kept is not in the list at all, so all
    // four must be gone.
    for (const std::string& file : saver.listed) EXPECT_EQ(Exists(file), file == kept) << file;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, saver.uninstallKey));
    saver.ExpectScriptFinished(false);
    EXPECT_TRUE(Exists(kept));
}

INSTANTIATE_TEST_SUITE_P(Files, SilentLeftover,
                         testing::Values(Leftover{"added_later", false}, Leftover{"held_open", true}),
                         [](const testing::TestParamInfo<Leftover>& p) { return std::string(p.param.what); });

// An empty argument string gives the interactive run. The exit code tells a cancelled run from a
// refused one, though both leave everything as it was.
TEST(Uninstaller, InteractiveNoChangesNothing) {
    InstalledSaver saver("Ocean Saver", "E2E Ask");
    e2e::Process process;
    ASSERT_TRUE(saver.Start(process, ""));
    ExpectBoxAndPress(process, "Confirm File Deletion",
                      "Are you sure you want to completely remove E2E Ask and all of its components?",
                      {IDYES, IDNO}, IDNO);
    ASSERT_TRUE(process.WaitForExit(kTimeout)) << "No ends the run without another box";
    EXPECT_EQ(process.ExitCode(), static_cast<DWORD>(kExitCancelled));
    saver.ExpectNothingChanged();
}

TEST(Uninstaller, InteractiveYesRemovesAndSaysSo) {
    InstalledSaver saver("Ocean Saver", "E2E Ask");
    e2e::Process process;
    // An argument that is not the silent switch does not silence the run: the question is still
    // asked.
    ASSERT_TRUE(saver.Start(process, "-x"));
    const Box question = WaitForBox(process, "Confirm File Deletion");
    ASSERT_NE(question.window, nullptr);
    // Checked while the question is still open: nothing may be deleted before the user has
    // answered Yes.
    saver.ExpectNothingChanged();
    Press(question, IDYES);
    ExpectBoxAndPress(process, "Program Removed", "The program has been removed.", {IDOK}, IDOK);
    ASSERT_TRUE(process.WaitForExit(kTimeout));
    EXPECT_EQ(process.ExitCode(), static_cast<DWORD>(kExitRemoved));
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(true);
}

struct BadLog {
    const char* what;
    // The word FOLDER stands for the installation's folder, which is known only once the test has
    // made it.
    const char* log;  // null: no log at all
};

class RefusedLog : public testing::TestWithParam<BadLog> {};

// Interactive, a box says why; silent, the exit code alone.
TEST_P(RefusedLog, SaysProgramNotRemovedAndChangesNothing) {
    // Both modes run on a fresh installation. The saver is created inside the loop, so its
    // destructor clears the keys before the second round writes them again.
    for (const char* arguments : {"", "/s"}) {
        SCOPED_TRACE(*arguments ? "silent" : "interactive");
        InstalledSaver saver("Ocean Saver", "E2E Refused");
        // A string must not be built from a null pointer, so the missing log becomes an empty text
        // here; the branch below deletes the file in that case and does not write it.
        std::string log = GetParam().log ? GetParam().log : "";
        // Replaces six characters at a time until none are left, so "FOLDER\Ocean.dat" becomes the
        // full path of that file. The search starts from the beginning each time and ends only
        // because the folder's path does not itself contain FOLDER in capitals.
        for (std::size_t at; (at = log.find("FOLDER")) != std::string::npos;) log.replace(at, 6, saver.folder);
        if (GetParam().log)
            saver.WriteLog(log);
        else
            ASSERT_TRUE(DeleteFileA(saver.Log().c_str()));
        // What an empty saver name would remove: the parent settings key's values.
        SetValues(HKEY_CURRENT_USER, kSettingsRoot, {}, {"Sound", "Duration", "Resize"});

        e2e::Process process;
        ASSERT_TRUE(saver.Start(process, arguments));
        if (*arguments) {
            ExpectQuietRun(WatchQuietRun(process), kExitNotRemoved);
        } else {
            ExpectBoxAndPress(process, "Uninstall",
                              GetParam().log ? "Program not removed.  The first line of its install log '" +
                                                   saver.Log() + "' does not name a screen saver of this program."
                                             : "Program not removed.  Its install log '" + saver.Log() +
                                                   "' is missing or cannot be read.",
                              {IDOK}, IDOK);
            ASSERT_TRUE(process.WaitForExit(kTimeout));
            EXPECT_EQ(process.ExitCode(), static_cast<DWORD>(kExitNotRemoved));
        }
        if (GetParam().log) {
            EXPECT_TRUE(Exists(saver.Log()));
        }
        // Spelled out here instead of calling ExpectNothingChanged, which demands that INSTALL.LOG
        // exists; in the "missing" case it rightly does not. The count on the parent settings key
        // is added, as it is the key an empty saver name would lead to.
        for (const std::string& file : saver.listed) EXPECT_TRUE(Exists(file)) << file;
        EXPECT_TRUE(Exists(saver.uninstaller));
        EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, saver.uninstallKey), 7);
        EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, saver.settingsKey), 3);
        EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, kSettingsRoot), 3);
        EXPECT_FALSE(AnyScript());

        HKEY parent = nullptr;
        // The parent key is shared by the tests, so the three values are taken out again one by
        // one and the key itself stays. Otherwise they would still be there for the runs that
        // follow.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsRoot, 0, KEY_SET_VALUE, &parent) == ERROR_SUCCESS) {
            for (const char* value : {"Sound", "Duration", "Resize"}) RegDeleteValueA(parent, value);
            RegCloseKey(parent);
        }
    }
}

// A first entry that no setup of ours writes (two paths on one line, a
// file of the system's) names no saver of this installation either.
INSTANTIATE_TEST_SUITE_P(
    Logs, RefusedLog,
    testing::Values(BadLog{"empty", ""}, BadLog{"line_breaks_only", "\r\n\r\n\n"}, BadLog{"missing", nullptr},
                    BadLog{"no_dot", "FOLDER\\Ocean\r\nFOLDER\\Ocean.dat\r\n"},
                    BadLog{"no_backslash", "Ocean.scr\r\nFOLDER\\Ocean.dat\r\n"},
                    BadLog{"empty_saver_name", "FOLDER\\.scr\r\nFOLDER\\Ocean.dat\r\n"},
                    BadLog{"two_paths_on_one_line", "FOLDER\\E2E Refused.scr FOLDER\\E2E Refused.dat"},
                    BadLog{"system_file_first", "C:\\windows\\win.ini\r\nFOLDER\\E2E Refused.dat\r\n"}),
    [](const testing::TestParamInfo<BadLog>& p) { return std::string(p.param.what); });

// Lets nobody open the key but its owner, who may still change who can.
bool LockKey(const std::string& name, bool locked) {
    HKEY key = nullptr;
    // Asks for WRITE_DAC and nothing more. That is a right the owner keeps even under an empty
    // access list, so the same call can unlock the key again; asking for ordinary access as well
    // would be refused once the key is locked.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    ACL empty;
    // The size is that of the bare header, which leaves no room for entries: the list exists and
    // is empty.
    InitializeAcl(&empty, sizeof empty, ACL_REVISION);
    // An empty list grants nothing; no list at all grants everything.
    SetSecurityDescriptorDacl(&descriptor, TRUE, locked ? &empty : nullptr, FALSE);
    const LONG result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

TEST(Uninstaller, ARefusedUninstallKeyAsksForAnAdministratorAndChangesNothing) {
    for (const char* arguments : {"", "/s"}) {
        SCOPED_TRACE(*arguments ? "silent" : "interactive");
        InstalledSaver saver("Ocean Saver", "E2E Locked");
        ASSERT_TRUE(LockKey(saver.uninstallKey, true));
        HKEY probe = nullptr;
        // Confirms that the lock works for the account running the test. Without this, an account
        // that gets past it would remove the saver normally, and the failure would look like a
        // fault of the uninstaller.
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, saver.uninstallKey.c_str(), 0, KEY_ALL_ACCESS, &probe),
                  ERROR_ACCESS_DENIED)
            << "the lock holds";

        e2e::Process process;
        const bool started = saver.Start(process, arguments);
        DWORD exitCode = 999;
        if (started && *arguments) {
            const QuietRun run = WatchQuietRun(process);
            // The message is evaluated only when the expectation fails, and then there is at least
            // one window, so taking the first one is valid.
            EXPECT_TRUE(run.windows.empty()) << run.windows.front();
            exitCode = run.exitCode;
        } else if (started) {
            const Box question = WaitForBox(process, "Confirm File Deletion");
            // Deliberately not fatal, nor are the other checks up to the unlocking below: leaving
            // the test here would keep the key locked, and the destructor could not delete it.
            EXPECT_NE(question.window, nullptr);
            if (question.window) Press(question, IDYES);
            ExpectBoxAndPress(process, "Uninstall E2E Locked",
                              "This software was installed under an account with administrator rights. You should "
                              "log onto an account with administrator rights to uninstall this software.",
                              {IDOK}, IDOK);
            if (process.WaitForExit(kTimeout)) exitCode = process.ExitCode();
        }
        // Must come before the fatal assertion and before ExpectNothingChanged, which has to open
        // the key to count its values.
        EXPECT_TRUE(LockKey(saver.uninstallKey, false));
        ASSERT_TRUE(started);
        EXPECT_EQ(exitCode, static_cast<DWORD>(kExitNotRemoved));
        saver.ExpectNothingChanged();
    }
}

// While one run asks its question, another for the same installation ends
// at once (silent: without a word) and changes nothing; once the first has
// ended, a run goes ahead.
TEST(Uninstaller, ASecondRunWhileTheFirstIsUnderWayEndsAsAlreadyRunning) {
    InstalledSaver saver("Ocean Saver", "E2E Twice");
    e2e::Process first;
    ASSERT_TRUE(saver.Start(first, ""));
    // Waiting for the question makes sure that the first run is well under way before the second
    // starts; starting both at once would leave open which of them comes first.
    const Box question = WaitForBox(first, "Confirm File Deletion");
    ASSERT_NE(question.window, nullptr);
    e2e::Process second;
    // The silent switch is given in capitals here and in small letters elsewhere, so both
    // spellings are exercised.
    ASSERT_TRUE(saver.Start(second, "/S"));
    ExpectQuietRun(WatchQuietRun(second), kExitAlreadyRunning);
    e2e::Process asking;
    ASSERT_TRUE(saver.Start(asking, ""));
    ExpectBoxAndPress(asking, "Uninstall",
                      "Program not removed.  The uninstaller of this program is already running; let it finish first.",
                      {IDOK}, IDOK);
    ASSERT_TRUE(asking.WaitForExit(kTimeout));
    EXPECT_EQ(asking.ExitCode(), static_cast<DWORD>(kExitAlreadyRunning));
    saver.ExpectNothingChanged();
    // Only now is the first run let go. Its box stood open through both other runs, so these were
    // turned away by a live process and not by something left behind.
    Press(question, IDNO);
    ASSERT_TRUE(first.WaitForExit(kTimeout));
    EXPECT_EQ(first.ExitCode(), static_cast<DWORD>(kExitCancelled));
    saver.ExpectNothingChanged();

    // Shows that the mark of a running uninstaller goes away with the process: the same
    // installation can be removed straight after the cancelled run.
    e2e::Process third;
    ASSERT_TRUE(saver.Start(third, "/S"));
    ExpectQuietRun(WatchQuietRun(third), kExitRemoved);
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(true);
}

TEST(Uninstaller, WritesItsPathToTheScriptInTheOemCharacterSet) {
    // "Café" in the ANSI character set, whatever that is here.
    char cafe[32] = {};
    // The length includes the terminating NUL because the input length is given as -1; 0 means
    // that the conversion failed.
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, L"Caf\u00e9 Saver", -1, cafe, sizeof cafe, nullptr, nullptr), 0);
    InstalledSaver saver(cafe, "E2E Cafe");
    char oem[MAX_PATH] = {};
    CharToOemA(saver.uninstaller.c_str(), oem);
    const std::string oemPath = oem;
    // Without a difference the test would pass even if the script were written in the wrong
    // character set. With Windows-1252 and code page 437, for instance, the "é" is 0xE9 in one and
    // 0x82 in the other.
    ASSERT_NE(oemPath, saver.uninstaller) << "the two character sets differ for this path";
    const std::string oemFolder = oemPath.substr(0, oemPath.rfind('\\'));

    // While the uninstaller's file is held open the script keeps retrying,
    // so it can be read before it deletes itself.
    HANDLE hold = CreateFileA(saver.uninstaller.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    e2e::Process process;
    const bool started = saver.Start(process, "/S");
    // From here until the handle is closed results are only collected, not asserted. A fatal
    // failure in between would leave the file locked and the script retrying into the next test.
    const bool ended = started && process.WaitForExit(kTimeout);
    const DWORD exitCode = ended ? process.ExitCode() : 999;
    const std::vector<std::string> scripts = RemovalScripts();
    const std::string script = scripts.size() == 1 ? ReadAllBytes(scripts.front()) : std::string();
    // Half a second more for the script to try the deletion, so that the file's presence shows
    // that the lock held it off.
    e2e::Pump(500);
    const bool stillThere = Exists(saver.uninstaller);
    CloseHandle(hold);
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);

    EXPECT_EQ(exitCode, static_cast<DWORD>(kExitRemoved)) << "the script goes on once the file is free";
    EXPECT_EQ(scripts.size(), 1u) << "one script in " << TempFolder();
    EXPECT_EQ(script, RemovalScript(oemPath, oemFolder));
    // The comparison above uses the same function that the uninstaller's header offers, so it
    // would accept a mistake inside that function. This one checks the delete command literally,
    // with the quotes and the line end.
    EXPECT_NE(script.find("del /f \"" + oemPath + "\"\r\n"), std::string::npos) << script;
    EXPECT_TRUE(stillThere) << "the script waits for the uninstaller's file to be free";
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(true);
}

// In a Japanese Windows the ANSI and OEM character sets are Shift-JIS, where
// "表" is the two bytes 0x95 0x5C: its second byte is not a backslash. Wine
// takes the character sets from the locale it starts in, so CTest runs this
// suite on its own under a Japanese one (LC_ALL), and the uninstaller and
// its script inherit it.
std::wstring Wide(const std::string& ansi) {
    wchar_t text[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, text, MAX_PATH);
    return text;
}

// Names code page 932 outright, while Wide uses the current ANSI one. Two bytes per character are
// the most this encoding needs, hence the doubled buffer.
std::string ShiftJis(const std::wstring& text) {
    char bytes[MAX_PATH * 2] = {};
    WideCharToMultiByte(932, 0, text.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

// The wide calls bypass the conversion to the ANSI character set. The conversion is what this test
// is about, so the check does not depend on it.
bool ExistsW(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool KeyExistsW(HKEY root, const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

TEST(ShiftJisCodePage, ATrailByteLikeABackslashStaysPartOfItsCharacter) {
    // The test means nothing under another code page: the character would be converted differently
    // or lost, so a wrong locale fails here before anything is created.
    ASSERT_EQ(GetACP(), 932u) << "run under LC_ALL=ja_JP.UTF-8";
    ASSERT_EQ(GetOEMCP(), 932u);
    e2e::ScratchFolder scratch("uninstaller-sjis");
    const std::wstring folder = Wide(scratch.Path()) + L"Savers \u8868";  // 表
    const std::wstring saverName = L"E2E \u8868";
    const std::wstring uninstaller = folder + L"\\Uninstall \u8868.exe";
    const std::vector<std::wstring> listed = {folder + L"\\" + saverName + L".scr",
                                              folder + L"\\" + saverName + L".dat"};
    const std::wstring uninstallKey = Wide(kUninstallRoot) + L"\\" + saverName;
    const std::wstring settingsKey = Wide(kSettingsRoot) + L"\\" + saverName;
    // Whatever an earlier or a failed run left behind, keys included.
    const auto cleanUp = [&] {
        // Files go before the folder, since RemoveDirectoryW removes only an empty one. What is
        // already missing makes a call fail without effect, so this can run before the test as
        // well as after it.
        for (const std::wstring& file : listed) DeleteFileW(file.c_str());
        DeleteFileW((folder + L"\\INSTALL.LOG").c_str());
        DeleteFileW(uninstaller.c_str());
        RemoveDirectoryW(folder.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, uninstallKey.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, settingsKey.c_str());
    };
    // Runs the cleanup on every way out of the test, including a fatal assertion. It is declared
    // after the paths that the lambda refers to, so it is destroyed before them and they are still
    // valid.
    struct Guard {
        std::function<void()> run;
        ~Guard() { run(); }
    } guard{cleanUp};
    cleanUp();
    ASSERT_NE(ShiftJis(saverName).find('\\'), std::string::npos) << "the name holds a 0x5C byte";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Wide(e2e::WindowsPathOf(FACETRY_UNINSTALLER)).c_str(), uninstaller.c_str(), FALSE));
    std::string log;
    for (const std::wstring& file : listed) {
        HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        CloseHandle(made);
        // The log is written as Shift-JIS bytes. A reader that looks for the last backslash byte
        // by byte would cut the path inside the last character of the name.
        log += ShiftJis(file) + "\r\n";
    }
    HANDLE logFile = CreateFileW((folder + L"\\INSTALL.LOG").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                 nullptr);
    ASSERT_NE(logFile, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(logFile, log.data(), static_cast<DWORD>(log.size()), &written, nullptr);
    CloseHandle(logFile);
    // Both keys get both values for the sake of one loop. This test looks at whether the keys
    // exist, not at how many values they hold.
    for (const auto& [root, name] : {std::pair{HKEY_LOCAL_MACHINE, uninstallKey}, std::pair{HKEY_CURRENT_USER, settingsKey}}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD one = 1;
        RegSetValueExW(key, L"VersionMajor", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
        RegSetValueExW(key, L"Sound", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
        RegCloseKey(key);
    }

    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_FALSE(AnyScript());
    // Does by hand what InstalledSaver::Start does: temporary folder as the current one, then the
    // start, then the old folder back.
    SetCurrentDirectoryA(temp);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, so it needs a buffer of its own and not a
    // literal. The quotes keep the blank in the folder's name from splitting the path.
    std::wstring commandLine = L"\"" + uninstaller + L"\" /s";
    const bool ran = CreateProcessW(uninstaller.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, &started) != 0;
    SetCurrentDirectoryA(previous);
    ASSERT_TRUE(ran);
    // A wait of 0 only asks whether the process has ended, which lets WaitUntil do the timing and
    // keep up its own pauses.
    const bool ended = WaitUntil([&] { return WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0; }, kTimeout);
    // A silent run that does not end is most likely stuck behind a box. Its text goes into the
    // report, then the process is ended so that it does not hold the files that the cleanup wants
    // to delete.
    if (!ended) {
        HWND found = nullptr;
        while ((found = FindWindowExA(nullptr, found, "#32770", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(found, &owner);
            if (owner != started.dwProcessId) continue;
            Box box;
            EnumChildWindows(found, CollectChild, reinterpret_cast<LPARAM>(&box));
            ADD_FAILURE() << "box " << e2e::TitleOf(found) << ": " << box.text;
        }
        TerminateProcess(started.hProcess, 1);
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    ASSERT_TRUE(ended) << "no message box: the log names a saver";

    for (const std::wstring& file : listed) EXPECT_FALSE(ExistsW(file));
    EXPECT_FALSE(KeyExistsW(HKEY_LOCAL_MACHINE, uninstallKey));
    EXPECT_FALSE(KeyExistsW(HKEY_CURRENT_USER, settingsKey));
    // The folder can go only when the uninstaller in it has gone, so waiting for the folder and
    // the script covers all three.
    EXPECT_TRUE(WaitUntil([&] { return !ExistsW(folder) && !AnyScript(); }, kTimeout))
        << "uninstaller there: " << ExistsW(uninstaller) << ", folder there: " << ExistsW(folder)
        << ", script there: " << AnyScript();

}

// The uninstaller's file held open (as a virus scanner or an open Explorer
// window may hold it) cannot be deleted; the script keeps trying, a second
// apart, for about a minute.
HANDLE HoldOpen(const std::string& path) {
    // Sharing reading still lets the program be started from the held file, while deleting it is
    // refused until the handle is closed.
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(RemovalScript, AnUninstallerFreedSecondsLaterIsStillRemoved) {
    InstalledSaver saver("Ocean Saver", "E2E Freed Later");
    HANDLE hold = HoldOpen(saver.uninstaller);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    e2e::Process process;
    const bool ended = saver.Start(process, "/s") && process.WaitForExit(kTimeout);
    // Long enough for several of the script's attempts, each of which must fail without ending the
    // script. The two states are noted before the handle is released and judged afterwards.
    e2e::Pump(10000);
    const bool uninstallerThere = Exists(saver.uninstaller);
    const bool scriptThere = AnyScript();
    CloseHandle(hold);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(uninstallerThere);
    EXPECT_TRUE(scriptThere) << "the script is still trying after ten seconds";
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(true);
}

TEST(RemovalScript, GivesUpOnAnUninstallerHeldOpenAfterAboutAMinuteAndRemovesItself) {
    InstalledSaver saver("Ocean Saver", "E2E Held Open");
    HANDLE hold = HoldOpen(saver.uninstaller);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    e2e::Process process;
    const bool ended = saver.Start(process, "/s") && process.WaitForExit(kTimeout);
    const DWORD start = GetTickCount();
    // The limit of two minutes lies beyond the longest time accepted below, so a script that is
    // merely slow is reported with its measured seconds and one that never ends as still running.
    const bool scriptGone = ended && WaitUntil([] { return !AnyScript(); }, 120000);
    // Counted from the exit of the uninstaller, in whole seconds rounded down: 59,900 ms count as
    // 59. The wide range of 40 to 90 allows for slow machines around the expected minute.
    const DWORD seconds = (GetTickCount() - start) / 1000;
    e2e::Pump(1000);
    const bool uninstallerThere = Exists(saver.uninstaller);
    CloseHandle(hold);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(scriptGone) << "the script still runs two minutes later";
    EXPECT_GE(seconds, 40u) << "it gave up too soon";
    EXPECT_LE(seconds, 90u);
    EXPECT_TRUE(uninstallerThere);
    EXPECT_TRUE(Exists(saver.folder)) << "the folder that still holds the uninstaller stays";
    // The saver itself must be gone even though its uninstaller is still there; the two are
    // removed by different hands.
    saver.ExpectSaverRemoved();
}

// After the boxes that the test expects, no "Program Removed" comes: the
// run ends without one.
void ExpectNoRemovedBox(e2e::Process& process) {
    // In the good case the process ends by itself and the wait returns at once. If the box does
    // appear it is answered, so that the process can end and the caller can read its exit code.
    const Box removed = WaitForBox(process, "Program Removed");
    EXPECT_EQ(removed.window, nullptr) << "said \"Program Removed\" although something stays";
    if (removed.window) Press(removed, IDOK);
    EXPECT_TRUE(process.WaitForExit(kTimeout));
}

// Y: for /proc, in whose root nobody can create a file, not even root (the
// tests may run as root, who can write Z:\, the Linux root).
class UnwritableDrive {
public:
    UnwritableDrive() {
        // Does nothing without a prefix, since the path would then start at the root. An existing
        // y: is accepted only if it already leads to /proc; one that leads elsewhere is left as it
        // is and makes the command fail, which Ready then reports.
        made = scene_e2e::RunUnixShell(
            "d=\"$WINEPREFIX/dosdevices/y:\"\n"
            "[ -n \"$WINEPREFIX\" ] || exit 1\n"
            "if [ -e \"$d\" ] || [ -L \"$d\" ]; then [ \"$(readlink \"$d\")\" = /proc ]; else ln -s /proc \"$d\"; fi");
    }
    ~UnwritableDrive() { scene_e2e::RunUnixShell("rm -f \"$WINEPREFIX/dosdevices/y:\""); }
    // A copy would take the link away at its own end, while the original still needed it.
    UnwritableDrive(const UnwritableDrive&) = delete;
    UnwritableDrive& operator=(const UnwritableDrive&) = delete;

    // The drive is there and its root takes no new file.
    bool Ready() const {
        // Proves the condition instead of assuming it, by trying to create a file in the root. If
        // that succeeds the drive is of no use: the probe is deleted and the answer is false.
        if (!made || GetFileAttributesA(kRoot) == INVALID_FILE_ATTRIBUTES) return false;
        const std::string probe = std::string(kRoot) + "probe.txt";
        HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return true;
        CloseHandle(file);
        DeleteFileA(probe.c_str());
        return false;
    }

    // The backslash matters: "Y:" alone means the current folder on that drive, not its root.
    static constexpr char kRoot[] = "Y:\\";

private:
    bool made = false;
};

// An environment variable of the test, which the uninstaller inherits, for
// one test.
class ScopedVariable {
public:
    ScopedVariable(const char* variable, const char* value) : name(variable) {
        char old[MAX_PATH] = {};
        const DWORD length = GetEnvironmentVariableA(name, old, MAX_PATH);
        // A length of 0 means there is no value to put back. The destructor then passes null,
        // which deletes the variable again instead of leaving an empty one.
        had = length > 0 && length < MAX_PATH;
        previous = old;
        SetEnvironmentVariableA(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableA(name, had ? previous.c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Kept as a pointer and used again in the destructor, so the name must outlive the object; the
    // tests pass string literals.
    const char* name;
    std::string previous;
    bool had = false;
};

// Started with its current folder on a drive whose root cannot be written
// (as Wine's own uninstaller list starts it from a Linux shell, on Z:), the
// uninstaller still removes itself and may say so.
TEST(Uninstaller, RemovesItselfWhenTheRootOfTheCurrentDriveCannotBeWritten) {
    // Declared first and so destroyed last, after the process object and the installation, which
    // may still use the drive.
    UnwritableDrive drive;
    ASSERT_TRUE(drive.Ready()) << "Y: for /proc, unwritable";
    InstalledSaver saver("Ocean Saver", "E2E Drive Root");
    e2e::Process process;
    ASSERT_TRUE(saver.Start(process, "", UnwritableDrive::kRoot));
    const Box question = WaitForBox(process, "Confirm File Deletion");
    ASSERT_NE(question.window, nullptr);
    Press(question, IDYES);
    ExpectBoxAndPress(process, "Program Removed", "The program has been removed.", {IDOK}, IDOK);
    ASSERT_TRUE(process.WaitForExit(kTimeout));
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(true);
}

// With nowhere to write its script, the uninstaller says that it and its
// folder stay (silent: by its exit code), and never that the program was
// removed.
TEST(Uninstaller, SaysThatItStaysWhenItsScriptCannotBeWritten) {
    UnwritableDrive drive;
    ASSERT_TRUE(drive.Ready()) << "Y: for /proc, unwritable";
    for (const char* arguments : {"", "/s"}) {
        SCOPED_TRACE(arguments);
        InstalledSaver saver("Ocean Saver", "E2E No Script");
        e2e::Process process;
        bool started = false;
        {
            // The variables are changed only around the start. The new process keeps its own copy
            // of the environment, while TempFolder in this test must find the real folder again
            // for the later checks. The saver is built before this, so the current folder it
            // remembers is the real temporary one.
            ScopedVariable tmp("TMP", UnwritableDrive::kRoot), temp("TEMP", UnwritableDrive::kRoot);
            started = saver.Start(process, arguments);
        }
        ASSERT_TRUE(started);
        if (*arguments == '\0') {
            const Box question = WaitForBox(process, "Confirm File Deletion");
            ASSERT_NE(question.window, nullptr);
            Press(question, IDYES);
            ExpectBoxAndPress(process, "Uninstall E2E No Script",
                              "The uninstaller could not remove itself.  Delete '" + saver.uninstaller +
                                  "' and the directory '" + saver.folder + "' yourself.",
                              {IDOK}, IDOK);
            ExpectNoRemovedBox(process);
            EXPECT_EQ(process.ExitCode(), static_cast<DWORD>(kExitSomethingStays));
        } else {
            ExpectQuietRun(WatchQuietRun(process), kExitSomethingStays);
        }
        saver.ExpectSaverRemoved();
        // Two seconds in which a script, had one been started after all, would delete the
        // uninstaller and its folder.
        e2e::Pump(2000);
        EXPECT_TRUE(Exists(saver.uninstaller));
        EXPECT_TRUE(Exists(saver.folder));
        EXPECT_FALSE(AnyScript());
        // No script does this here, so the test removes the two itself before the second round.
        DeleteFileA(saver.uninstaller.c_str());
        RemoveDirectoryA(saver.folder.c_str());
    }
}

// Folder names that the command interpreter could misread: characters that
// the OEM character set lacks (written as look-alikes they would name
// another folder, here made beside the saver's with an uninstaller of its
// own) and the interpreter's special characters.
struct ReadableName {
    const char* what;
    const wchar_t* folder;
    const wchar_t* lookAlike;  // the bystander's folder; null for none
};

// Found by GoogleTest through the type of its argument; without it a failing case would be printed
// as the raw bytes of the structure.
void PrintTo(const ReadableName& c, std::ostream* os) { *os << c.what; }

class NamesInTheScript : public testing::TestWithParam<ReadableName> {};

std::string Ansi(const wchar_t* text) {
    char bytes[MAX_PATH] = {};
    BOOL usedDefault = FALSE;
    // Best-fit conversion is switched off because it would quietly turn a character that the code
    // page lacks into a similar one, such as "Š" into "S". With the flag the default character is
    // used and reported, and the empty result makes the test stop with a clear message.
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, bytes, sizeof bytes, nullptr, &usedDefault);
    return usedDefault ? std::string() : std::string(bytes);
}

TEST_P(NamesInTheScript, RemoveTheUninstallersOwnFolderAndNoOther) {
    const ReadableName& c = GetParam();
    const std::string folderName = Ansi(c.folder);
    ASSERT_FALSE(folderName.empty()) << "the name is in the ANSI character set, as install logs are";
    InstalledSaver saver(folderName, std::string("E2E Name ") + c.what);
    std::string bystander;
    if (c.lookAlike) {
        // The neighbour is a complete target, folder and uninst.exe, at the path a misread name
        // would lead to: "Sea^Sky" without its caret gives "SeaSky". If the script reads a name
        // wrongly, it finds something to delete there and the checks below notice.
        bystander = saver.scratch / Ansi(c.lookAlike);
        ASSERT_TRUE(CreateDirectoryA(bystander.c_str(), nullptr)) << bystander;
        ASSERT_TRUE(e2e::CopyInto(e2e::WindowsPathOf(FACETRY_UNINSTALLER), bystander + "\\uninst.exe"));
    }
    e2e::Process process;
    ASSERT_TRUE(saver.Start(process, "/s"));
    ASSERT_TRUE(process.WaitForExit(kTimeout)) << "silent mode asks nothing";
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(true);
    if (c.lookAlike) {
        EXPECT_TRUE(Exists(bystander + "\\uninst.exe")) << "another program's uninstaller is deleted";
        EXPECT_TRUE(Exists(bystander));
    }
}

// Without the quotes, "^" escapes the next character; with delayed
// expansion on (a setting of the user's), "!Sky!" reads as empty.
INSTANTIATE_TEST_SUITE_P(
    Folders, NamesInTheScript,
    testing::Values(ReadableName{"caron", L"\u0160ow", L"Sow"},
                    ReadableName{"trade_mark", L"Show \u2122 mark", L"Show T mark"},
                    ReadableName{"euro", L"\u20ac Saver", nullptr},
                    ReadableName{"percent", L"Sea 100%Sky%", L"Sea 100"},
                    ReadableName{"ampersand", L"Sea & Sky", nullptr},
                    ReadableName{"caret", L"Sea^Sky", L"SeaSky"},
                    ReadableName{"exclamation", L"Sea!Sky!", L"Sea"},
                    ReadableName{"parentheses", L"Sea (Sky)", nullptr}),
    [](const testing::TestParamInfo<ReadableName>& p) { return std::string(p.param.what); });

// What stays is said, and why, and then "Program Removed" is not.
struct Arranged {
    std::vector<std::string> boxes;      // the texts of the box that tells what stays, in order
    std::vector<std::string> survivors;  // files that must still be there
    std::vector<HANDLE> held;            // files held open through the run
};

struct Stays {
    const char* what;
    // Called after the installation is made and before the uninstaller starts. It sets up the
    // obstacle and returns what the run should then say and leave.
    Arranged (*arrange)(InstalledSaver& saver);
    // Whether the script can still remove the folder. A key that stays in the registry does not
    // hinder it; a file that stays in the folder does.
    bool folderRemoved;
};

const char kStillThere[] = "Not all files associated with this program were deleted.  These are still there:\n\n";

// Follows the list of files, set off by an empty line, in the cases where the folder is kept. A
// case whose folder goes expects the text without it.
std::string FolderStays(const InstalledSaver& saver) { return "\n\nThe directory '" + saver.folder + "' stays."; }

// The saver held open by another program without delete sharing.
Arranged SaverHeldOpen(InstalledSaver& saver) {
    const std::string scr = saver.listed[0];
    const HANDLE held = CreateFileA(scr.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(held, INVALID_HANDLE_VALUE);
    // The open handle is handed over with the result and belongs to the test from then on, which
    // closes it after the run.
    return {{kStillThere + scr + " (in use by another program)" + FolderStays(saver)}, {scr}, {held}};
}

// A key with a subkey cannot be deleted.
Arranged UninstallKeyWithSubkey(InstalledSaver& saver) {
    // The subkey must be deleted before the installation object ends, or its destructor cannot
    // delete the key either. The test body does this for all cases.
    SetValues(HKEY_LOCAL_MACHINE, saver.uninstallKey + "\\Extra", {"Note"}, {});
    return {{kStillThere + ("HKEY_LOCAL_MACHINE\\" + saver.uninstallKey) + " (could not be deleted)"}, {}, {}};
}

// An entry of 268 characters, whose first 259 are another file's path.
Arranged CutEntry(InstalledSaver& saver) {
    const std::string folder = saver.scratch / "Bystander";
    EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    std::string bystander = folder + "\\";
    // Fills the name up to exactly 259 characters, the longest path that fits MAX_PATH (260) with
    // its NUL. With 60 characters before it, 195 letters and ".txt" make 60 + 195 + 4 = 259. The
    // subtraction is unsigned, so the folder's path must stay well below that length.
    bystander += std::string(259 - bystander.size() - 4, 'b') + ".txt";
    EXPECT_EQ(bystander.size(), 259u);
    EXPECT_TRUE(e2e::WriteFileBytes(bystander, {'b'})) << bystander;
    std::string log;
    for (const std::string& file : saver.listed) log += file + "\r\n";
    // The nine characters of " copy.txt" bring the entry to 268. A reader with a buffer of
    // MAX_PATH would cut them off and be left with the path of the bystander, a file that exists.
    saver.WriteLog(log + bystander + " copy.txt\r\n");
    return {{kStillThere + bystander + "... (a name too long in the install log, not deleted)"}, {bystander}, {}};
}

void PrintTo(const Stays& c, std::ostream* os) { *os << c.what; }

class WhatStays : public testing::TestWithParam<Stays> {};

TEST_P(WhatStays, IsReportedAndTheProgramNotCalledRemoved) {
    InstalledSaver saver("Ocean Saver", "E2E Stays");
    const Arranged arranged = GetParam().arrange(saver);
    e2e::Process process;
    const bool started = saver.Start(process, "");
    const Box question = started ? WaitForBox(process, "Confirm File Deletion") : Box{};
    // No fatal assertion may come before the handles are closed and the extra subkey is deleted,
    // so a missing question only skips this block and is reported further down.
    if (question.window) {
        Press(question, IDYES);
        for (const std::string& text : arranged.boxes)
            ExpectBoxAndPress(process, "Uninstall E2E Stays", text, {IDOK}, IDOK);
        ExpectNoRemovedBox(process);
        EXPECT_EQ(process.ExitCode(), static_cast<DWORD>(kExitSomethingStays));
    }
    for (HANDLE file : arranged.held) CloseHandle(file);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (saver.uninstallKey + "\\Extra").c_str());
    ASSERT_TRUE(started);
    ASSERT_NE(question.window, nullptr);
    saver.ExpectScriptFinished(GetParam().folderRemoved);
    for (const std::string& file : arranged.survivors) EXPECT_TRUE(Exists(file)) << file;
    // Whatever the obstacle, the rest of the installation must be gone: one file that cannot be
    // deleted does not stop the removal of the others.
    for (const std::string& file : saver.listed) {
        if (std::find(arranged.survivors.begin(), arranged.survivors.end(), file) == arranged.survivors.end())
            EXPECT_FALSE(Exists(file)) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, WhatStays,
                         testing::Values(Stays{"saver_held_open", SaverHeldOpen, false},
                                         Stays{"uninstall_key_with_subkey", UninstallKeyWithSubkey, true},
                                         Stays{"cut_entry", CutEntry, true}),
                         [](const testing::TestParamInfo<Stays>& p) { return std::string(p.param.what); });

// Log entries that no setup of ours writes, each naming a file that is not
// the installation's (as Windows would read the entry): all are left alone
// and named, with why, among what stays.
struct Hostile {
    const char* what;
    std::string entry;      // as the log holds it
    std::string bystander;  // the file it would take
    std::string shown;      // its line in the box
};

TEST(Uninstaller, LeavesAloneAndNamesEveryEntryThatIsNotOneOfItsFiles) {
    InstalledSaver saver("Ocean Saver", "E2E Hostile");
    // Also the current folder of the run, so that "relative.txt" and "rel.txt" would be resolved
    // to files that really exist here.
    const std::string elsewhere = saver.scratch / "Bystander";
    ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
    const std::string winIni = "C:\\windows\\win.ini";
    // Kept so that the system file can be written back if the uninstaller does delete it.
    const std::string winIniBytes = ReadAllBytes(winIni);
    // Two different reasons: this one marks a line of the log that names something foreign, the
    // next a file found in the folder that no line of the log names.
    const std::string notOurs = " (not a file of this program, left alone)";
    const std::string notInLog = " (not named in the install log, left alone)";
    const std::vector<Hostile> entries = {
        {"system_file", winIni, winIni, winIni + notOurs},
        {"dot_dot_escape", saver.folder + "\\..\\Bystander\\dotdot.txt", elsewhere + "\\dotdot.txt",
         saver.folder + "\\..\\Bystander\\dotdot.txt" + notOurs},
        // Windows drops the blank and takes the user's own notes.
        {"trailing_blank", saver.folder + "\\notes.txt ", saver.folder + "\\notes.txt",
         saver.folder + "\\notes.txt " + notOurs},
        // Split at the NUL, the second half is a file of the current folder.
        {"nul_inside", saver.folder + "\\diary.txt" + std::string(1, '\0') + "rel.txt", elsewhere + "\\rel.txt",
         saver.folder + "\\diary.txt?rel.txt (a line of the install log with a control character, left alone)"},
        {"relative", "relative.txt", elsewhere + "\\relative.txt", "relative.txt" + notOurs},
    };
    std::string log;
    for (const std::string& file : saver.listed) log += file + "\r\n";
    // The entries are appended as strings with their length, so the NUL inside one of them reaches
    // the file.
    for (const Hostile& c : entries) log += c.entry + "\r\n";
    saver.WriteLog(log);
    ASSERT_TRUE(Exists(winIni)) << "the prefix has its win.ini";
    for (const std::string& file : {elsewhere + "\\dotdot.txt", saver.folder + "\\notes.txt",
                                    saver.folder + "\\diary.txt", elsewhere + "\\rel.txt", elsewhere + "\\relative.txt"})
        ASSERT_TRUE(e2e::WriteFileBytes(file, {'u'})) << file;

    e2e::Process process;
    ASSERT_TRUE(saver.Start(process, "", elsewhere));
    const Box question = WaitForBox(process, "Confirm File Deletion");
    ASSERT_NE(question.window, nullptr);
    Press(question, IDYES);
    const Box stays = WaitForBox(process, "Uninstall E2E Hostile");
    if (stays.window) Press(stays, IDOK);
    ExpectNoRemovedBox(process);
    const DWORD exitCode = process.ExitCode();
    // Comes before the fatal assertions, so that the prefix gets its win.ini back on every way out
    // from here.
    if (!Exists(winIni)) {
        ADD_FAILURE() << winIni << " was deleted";
        e2e::WriteFileBytes(winIni, std::vector<std::uint8_t>(winIniBytes.begin(), winIniBytes.end()));
    }
    ASSERT_NE(stays.window, nullptr) << "no box tells what stays";
    EXPECT_EQ(exitCode, static_cast<DWORD>(kExitSomethingStays));
    for (const Hostile& c : entries) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Exists(c.bystander)) << c.bystander;
        // The line breaks on both sides demand a whole line, so an entry with a shortened name or
        // another reason added to it does not pass.
        EXPECT_NE(stays.text.find("\n" + c.shown + "\n"), std::string::npos) << stays.text;
    }
    EXPECT_EQ(stays.text.rfind(kStillThere, 0), 0u) << stays.text;
    // These two lie in the saver's folder and are the files that the odd entries nearly name. They
    // are listed a second time as strangers, and they are why the folder stays.
    for (const char* name : {"\\notes.txt", "\\diary.txt"})
        EXPECT_NE(stays.text.find(saver.folder + name + notInLog), std::string::npos) << stays.text;
    EXPECT_NE(stays.text.find(FolderStays(saver)), std::string::npos) << stays.text;
    for (const std::string& file : saver.listed) EXPECT_FALSE(Exists(file)) << file;
    saver.ExpectScriptFinished(false);
}

// The current screen saver, as the setup makes this one current: removed
// with it, Windows has none and screen savers are off; another saver's
// value stays.
class DesktopValues {
public:
    // Remembers both values on creation and writes them back at the end. A missing value is read
    // as "" and Write deletes the value for "", so what was missing before is missing again.
    DesktopValues() : saver(Read("SCRNSAVE.EXE")), active(Read("ScreenSaveActive")) {}
    ~DesktopValues() {
        Write("SCRNSAVE.EXE", saver);
        Write("ScreenSaveActive", active);
    }
    DesktopValues(const DesktopValues&) = delete;
    DesktopValues& operator=(const DesktopValues&) = delete;

    // "" when missing.
    static std::string Read(const char* name) {
        char value[MAX_PATH] = {};
        // One byte less than the buffer, which starts out zeroed. Registry text need not be stored
        // with its NUL, and this way the result is terminated in any case.
        DWORD size = sizeof value - 1;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
        const LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? std::string(value) : std::string();
    }
    static void Write(const char* name, const std::string& value) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktop, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        if (value.empty())
            RegDeleteValueA(key, name);
        else
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }
    static constexpr char kDesktop[] = "Control Panel\\Desktop";

private:
    std::string saver, active;
};

struct Current {
    const char* what;
    bool removedOne;  // the value names the saver being removed
    // The value holds the 8.3 form of the path, so the uninstaller has to recognise the file and
    // cannot just compare the text with its log.
    bool shortForm;
};

class CurrentSaver : public testing::TestWithParam<Current> {};

TEST_P(CurrentSaver, NamingTheRemovedSaverIsResetAndAnotherStays) {
    const Current& c = GetParam();
    // Declared before anything that changes the desktop, so the user's values are restored last,
    // on a failed assertion too.
    const DesktopValues saved;
    const std::string name = "E2E Current Saver";
    InstalledSaver saver("Ocean Saver", name);
    char system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    // What a 32-bit setup writes: its system folder in the log, and for
    // Windows the folder that 64-bit programs know the file by.
    const std::string logged = std::string(system) + "\\" + name + ".scr";
    char real[MAX_PATH] = {};
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    // A 32-bit program on 64-bit Windows is told "system32" but is redirected to "SysWOW64", so
    // the log and the desktop value name the same file by different folders. In any other case
    // both are the system folder.
    const std::string realFolder = wow64 && GetSystemWow64DirectoryA(real, MAX_PATH) > 0 ? real : system;
    ASSERT_TRUE(e2e::WriteFileBytes(logged, {'s'})) << logged;
    struct Remove {
        std::string path;
        ~Remove() { DeleteFileA(path.c_str()); }
    } cleanUp{logged};
    // Placed first, because the first line of the log decides which saver is being removed. Its
    // name is the one the keys were made with, so they still match.
    std::string log = logged + "\r\n";
    for (const std::string& file : saver.listed) log += file + "\r\n";
    saver.WriteLog(log);

    const std::string target = c.removedOne ? realFolder + "\\" + name + ".scr" : realFolder + "\\E2E Other Saver.scr";
    if (!c.removedOne) ASSERT_TRUE(e2e::WriteFileBytes(target, {'o'}));
    // An empty path means there is nothing to delete: in the cases that remove the current saver,
    // the target is the logged file, which has its own cleanup above.
    struct RemoveOther {
        std::string path;
        ~RemoveOther() { if (!path.empty()) DeleteFileA(path.c_str()); }
    } otherCleanUp{c.removedOne ? std::string() : target};
    char shortPath[MAX_PATH] = {};
    // The short form can be asked only for a file that exists, which is why the target has been
    // written before this.
    ASSERT_GT(GetShortPathNameA(target.c_str(), shortPath, MAX_PATH), 0u) << target;
    const std::string value = c.shortForm ? std::string(shortPath) : target;
    // If the volume keeps no short names, both forms are equal and the case would test nothing
    // new, so it fails here.
    if (c.shortForm) ASSERT_NE(value, target) << "a short form of its own";
    DesktopValues::Write("SCRNSAVE.EXE", value);
    DesktopValues::Write("ScreenSaveActive", "1");

    e2e::Process process;
    ASSERT_TRUE(saver.Start(process, "/s"));
    ExpectQuietRun(WatchQuietRun(process), kExitRemoved);
    EXPECT_FALSE(Exists(logged)) << "the saver goes";
    // Both values have to change together: a cleared saver name with the switch left at "1" would
    // not mean that screen savers are off. For another saver both must be exactly as written,
    // including the short form.
    if (c.removedOne) {
        EXPECT_EQ(DesktopValues::Read("SCRNSAVE.EXE"), "") << "still names the removed saver";
        EXPECT_EQ(DesktopValues::Read("ScreenSaveActive"), "0");
    } else {
        EXPECT_EQ(DesktopValues::Read("SCRNSAVE.EXE"), value);
        EXPECT_EQ(DesktopValues::Read("ScreenSaveActive"), "1");
    }
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(true);
}

INSTANTIATE_TEST_SUITE_P(Values, CurrentSaver,
                         testing::Values(Current{"short_form", true, true}, Current{"long_form", true, false},
                                         Current{"another_saver", false, true}),
                         [](const testing::TestParamInfo<Current>& p) { return std::string(p.param.what); });

}  // namespace
