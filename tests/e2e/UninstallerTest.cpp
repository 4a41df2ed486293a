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
#include "uninstaller/RemovalScript.h"

namespace {

// Parent of every per-saver uninstall key that InstalledSaver makes under HKEY_LOCAL_MACHINE. A
// run may delete the saver's own subkey but must leave this key, which ExpectSaverRemoved checks.
constexpr char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kSettingsRoot[] = "Software\\Wendlecraft\\Made with Saverloom";
// Milliseconds, as an upper bound: the waits return as soon as their condition holds, so a large
// value costs time only when something fails.
constexpr DWORD kTimeout = 20000;

// True for files and folders alike, so the same check serves the uninstaller and the folder around
// it.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// GetTempPathA ends its result with a backslash, so callers append a file name directly.
std::string TempFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

// The removal scripts in the temporary folder, by their full paths.
std::vector<std::string> RemovalScripts() {
    std::vector<std::string> scripts;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((TempFolder() + kRemovalScriptPattern).c_str(), &found);
    // No match makes FindFirstFileA fail, so an empty list is the ordinary answer when no script
    // is there.
    if (search == INVALID_HANDLE_VALUE) return scripts;
    do {
        // The search returns bare file names; the folder is put back so that the result can be
        // opened from whatever current folder the test has.
        scripts.push_back(TempFolder() + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return scripts;
}

bool AnyScript() { return !RemovalScripts().empty(); }

// Tests the condition before looking at the clock, so it is tried at least once and once more
// after the last pause. The unsigned subtraction stays right when the tick count wraps: start
// 0xFFFFFFF0 and now 0x10 give 32 ms. Pumping between tries, instead of blocking, lets this thread
// handle its window messages.
bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= milliseconds) return false;
        e2e::Pump(50);
    }
    return true;
}

// False for a key that is refused as well as for one that is absent, so a locked key has to be
// unlocked before this can tell whether it was removed.
bool KeyExists(HKEY root, const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Returns -1 when the key cannot be opened, which keeps a missing key apart from one that is there
// without values (0). Comparing with the exact number therefore proves both that the key is there
// and that no value was lost.
int ValueCount(HKEY root, const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return static_cast<int>(values);
}

// Creates the key, with any missing parents, or opens it if it is there, and leaves its other
// values alone. The ASSERT leaves only this function, so a failure is recorded while the calling
// test runs on.
void SetValues(HKEY root, const std::string& name, const std::vector<std::string>& texts,
               const std::vector<std::string>& numbers) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << name;
    // The contents do not matter, only that the values exist. The size of 2 bytes is the "x" and
    // its terminating zero, which REG_SZ data has to count.
    for (const std::string& value : texts)
        RegSetValueExA(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    const DWORD one = 1;
    for (const std::string& value : numbers)
        RegSetValueExA(key, value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
}

// Shares reading, writing and deleting, so that reading a script does not stop the command
// interpreter from running it or the script from deleting itself. An unreadable file and an empty
// one both give an empty string.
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
    HWND window = nullptr;
    std::string text;
    std::vector<int> buttons;  // the command IDs of its push buttons
    bool hasIcon = false;
};

// Called by EnumChildWindows for each child of a message box; param carries the Box to fill.
// Hidden children are skipped because the tests judge what a user sees, and TRUE keeps the
// enumeration going to the last child.
BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
    auto* box = reinterpret_cast<Box*>(param);
    const std::string cls = e2e::ClassOf(child);
    if (cls == "Button" && IsWindowVisible(child)) {
        box->buttons.push_back(GetDlgCtrlID(child));
    } else if (cls == "Static" && IsWindowVisible(child)) {
        if (SendMessageA(child, STM_GETICON, 0, 0)) box->hasIcon = true;
        const std::string text = e2e::TitleOf(child);
        // A box can have more than one static control, one for the icon and one for the message.
        // Keeping the longest text picks the message whatever order they are enumerated in.
        if (text.size() > box->text.size()) box->text = text;
    }
    return TRUE;
}

// Looks for a visible top-level dialog with this caption that belongs to the given process, so
// boxes of other programs with the same caption are passed over. The result has a null window when
// the time runs out or the process ends first; callers must check that before they use it.
Box WaitForBox(const e2e::Process& process, const char* caption, DWORD milliseconds = kTimeout) {
    Box box;
    WaitUntil(
        [&] {
            HWND found = nullptr;
            // Passing the last match back in continues the search behind it. The loop leaves found
            // null when no window is left, or at the first one that meets both conditions.
            while ((found = FindWindowExA(nullptr, found, "#32770", caption)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(found, &owner);
                if (owner == process.Id() && IsWindowVisible(found)) break;
            }
            box.window = found;
            // The end of the process also ends the wait, since no box can come any more. Without
            // this, each check that a box does not appear would take the whole timeout.
            return found != nullptr || !process.Running();
        },
        milliseconds);
    if (box.window) {
        EnumChildWindows(box.window, CollectChild, reinterpret_cast<LPARAM>(&box));
        // Sorted by command ID, so that the comparison does not depend on the order of the buttons
        // in the box. Expected lists must be ascending too: {IDYES, IDNO} is 6, 7.
        std::sort(box.buttons.begin(), box.buttons.end());
    }
    return box;
}

// Sends what a click on the button would send to its dialog: the ID in the low word, BN_CLICKED in
// the high word and the button's window as the parameter. It is posted, not sent, so the test does
// not wait for the uninstaller to handle it.
void Press(const Box& box, int id) {
    PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, id)));
}

// Checks the box as a user sees it and presses its button.
void ExpectBoxAndPress(const e2e::Process& process, const char* caption, const std::string& text,
                       std::vector<int> buttons, int press) {
    const Box box = WaitForBox(process, caption);
    // Returns from this helper only. The caller goes on, and its own wait for the process or its
    // later checks show what followed from the missing box.
    ASSERT_NE(box.window, nullptr) << "no box \"" << caption << "\"";
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, buttons);
    EXPECT_EQ(GetWindow(box.window, GW_OWNER), nullptr);
    EXPECT_FALSE(box.hasIcon);
    // Reached even if the text, the buttons or the icon were wrong, because those checks are
    // EXPECTs. Otherwise the uninstaller would sit in its box and the test would run into the
    // timeout as well.
    Press(box, press);
}

// An installed saver: its files in a folder of the scratch folder, one more
// beside that folder, INSTALL.LOG naming them, the uninstaller, and the
// uninstall and uninstaller settings keys with their values.
class InstalledSaver {
public:
    // The uninstall key's name depends on the extension, compared without regard to case: "E2E
    // Sea" with ".SCR" keeps its name, while "E2E Program" with ".exe" gets the key "E2E
    // ProgramP". The settings key has the plain saver name in both cases.
    InstalledSaver(const std::string& folderName, const std::string& saverName, const char* extension = ".scr")
        : scratch("uninstaller"),
          folder(scratch / folderName),
          uninstaller(folder + "\\uninst.exe"),
          uninstallKey(std::string(kUninstallRoot) + "\\" + saverName + (lstrcmpiA(extension, ".scr") == 0 ? "" : "P")),
          settingsKey(std::string(kSettingsRoot) + "\\" + saverName) {
        EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        EXPECT_TRUE(e2e::CopyInto(e2e::WindowsPathOf(FACETRY_UNINSTALLER), uninstaller));
        // The first entry is the saver itself, and its file name matches the names of the registry
        // keys made below. The last one lies outside the saver's folder, so a run that merely
        // emptied that folder would not pass.
        listed = {folder + "\\" + saverName + extension, folder + "\\" + saverName + ".dat",
                  folder + "\\juk00001.mp3", scratch / (saverName + " help.txt")};
        for (const std::string& file : listed) EXPECT_TRUE(e2e::WriteFileBytes(file, {'f', 'a', 'c', 'e'})) << file;
        std::string log;
        for (const std::string& file : listed) log += file + "\r\n";
        WriteLog(log);
        // Five texts and two numbers here, three numbers in the settings key: ExpectNothingChanged
        // counts on exactly 7 and 3, so a value added here needs a change there.
        SetValues(HKEY_LOCAL_MACHINE, uninstallKey,
                  {"DisplayName", "UninstallString", "InstallLocation", "DisplayIcon", "Publisher"},
                  {"VersionMajor", "VersionMinor"});
        SetValues(HKEY_CURRENT_USER, settingsKey, {}, {"Sound", "Duration", "Resize"});
        // The uninstaller's current folder is on the prefix's drive C:
        // unless a test says otherwise.
        tempFolder = TempFolder();
    }

    // Runs on an early return from an ASSERT too, and the calls simply fail when the uninstaller
    // has already removed the keys. RegDeleteKeyA does not delete a key that has subkeys, so a
    // test that adds one must remove it before this runs.
    ~InstalledSaver() {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, uninstallKey.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, settingsKey.c_str());
    }

    // Replaces the whole log, so a test that wants the usual entries as well has to write them
    // again from listed.
    void WriteLog(const std::string& text) const {
        EXPECT_TRUE(e2e::WriteFileBytes(Log(), std::vector<std::uint8_t>(text.begin(), text.end())));
    }

    // The new process inherits the test's current folder, so the folder is switched just for the
    // start and put back whether or not the start worked. An empty currentFolder means the
    // temporary folder that was noted in the constructor.
    bool Start(e2e::Process& process, const char* arguments, const std::string& currentFolder = {}) const {
        // Searching backwards from position 0 can match only at position 0, so this asks whether
        // the path begins with "C:\".
        EXPECT_EQ(tempFolder.rfind("C:\\", 0), 0u) << "the script must land in the test prefix: " << tempFolder;
        EXPECT_FALSE(AnyScript()) << "a script of an earlier run is still there";
        char previous[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, previous);
        EXPECT_TRUE(SetCurrentDirectoryA(currentFolder.empty() ? tempFolder.c_str() : currentFolder.c_str()));
        const bool started = process.Start(uninstaller, arguments);
        SetCurrentDirectoryA(previous);
        return started;
    }

    std::string Log() const { return folder + "\\INSTALL.LOG"; }

    // Does not need the process to have ended: InteractiveYesRemovesAndSaysSo calls it while the
    // question is still open.
    void ExpectNothingChanged() const {
        for (const std::string& file : listed) EXPECT_TRUE(Exists(file)) << file;
        EXPECT_TRUE(Exists(Log()));
        EXPECT_TRUE(Exists(uninstaller));
        EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, uninstallKey), 7);
        EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, settingsKey), 3);
        // A script started by mistake would not have to be there at once, so it gets a second to
        // show up.
        e2e::Pump(1000);
        EXPECT_FALSE(AnyScript()) << "no removal script is started";
    }

    // Nothing is waited for here: these files and keys are the work of the uninstaller's own
    // process, not of the script, so call this once that process has ended.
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
        // The script does its work after the uninstaller has ended, hence the wait. The folder is
        // then checked without another wait, which relies on the script deleting itself last: once
        // its file is gone, its attempt on the folder is over.
        EXPECT_TRUE(WaitUntil([&] { return !Exists(uninstaller) && !AnyScript(); }, kTimeout))
            << "uninstaller there: " << Exists(uninstaller) << ", script there: " << AnyScript();
        EXPECT_EQ(Exists(folder), !folderRemoved) << folder;
        EXPECT_TRUE(Exists(scratch.Path())) << "nothing above the uninstaller's folder is removed";
    }

    // The order of these members matters. They are initialized in the order of declaration, and
    // folder is built from scratch and uninstaller from folder.
    e2e::ScratchFolder scratch;
    std::string folder;
    std::string uninstaller;
    std::string uninstallKey;
    std::string settingsKey;
    std::vector<std::string> listed;
    std::string tempFolder;
};

struct Installation {
    // Becomes the last part of the test's name, so it must be unique within the suite and made of
    // letters, digits and underscores only.
    const char* what;
    const char* folder;
    const char* saverName;
    const char* extension;
    bool readOnly = false;  // the uninstaller's own file
};

class SilentRemoval : public testing::TestWithParam<Installation> {};

TEST_P(SilentRemoval, RemovesTheSaverThenTheUninstallerAndItsFolder) {
    const Installation& c = GetParam();
    InstalledSaver saver(c.folder, c.saverName, c.extension);
    // Set after the constructor has copied the file. An ordinary delete fails on a read-only file,
    // so this case passes only if the script forces it, as its "del /f" does.
    if (c.readOnly) {
        ASSERT_TRUE(SetFileAttributesA(saver.uninstaller.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    e2e::Process process;
    ASSERT_TRUE(saver.Start(process, "/s"));
    ASSERT_TRUE(process.WaitForExit(kTimeout)) << "silent mode asks nothing";
    EXPECT_EQ(process.ExitCode(), 0u);
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(true);
}

// A "%" in the folder's name must reach the script's commands as itself; a
// read-only uninstaller goes all the same.
INSTANTIATE_TEST_SUITE_P(Installations, SilentRemoval,
                         testing::Values(Installation{"scr", "Ocean Saver", "E2E Ocean", ".scr"},
                                         Installation{"exe", "Ocean Program", "E2E Program", ".exe"},
                                         Installation{"percent", "Sea 100% of %USERNAME%", "E2E Sea", ".SCR"},
                                         Installation{"read_only", "Ocean Saver", "E2E Read Only", ".scr", true}),
                         [](const testing::TestParamInfo<Installation>& p) { return std::string(p.param.what); });

// The extra file is in no log entry, so it must survive and keep the folder with it. The
// uninstaller's own file is still in the folder at that moment as well but does not count as a
// leftover: the plain silent runs, where nothing else is left, show no box.
TEST(Uninstaller, ALeftoverFileKeepsTheFolderAndIsReportedInSilentModeToo) {
    InstalledSaver saver("Ocean Saver", "E2E Leftover");
    ASSERT_TRUE(e2e::WriteFileBytes(saver.folder + "\\my notes.txt", {'n'}));
    e2e::Process process;
    ASSERT_TRUE(saver.Start(process, "/s"));
    ExpectBoxAndPress(process, "Not all files deleted",
                      "Not all files associated with this program were deleted.  For a list of files that were added "
                      "after installation, look in the directory '" +
                          saver.folder + "'.",
                      {IDOK}, IDOK);
    ASSERT_TRUE(process.WaitForExit(kTimeout));
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(false);
    EXPECT_TRUE(Exists(saver.folder + "\\my notes.txt"));
}

TEST(Uninstaller, InteractiveNoChangesNothing) {
    InstalledSaver saver("Ocean Saver", "E2E Ask");
    e2e::Process process;
    ASSERT_TRUE(saver.Start(process, ""));
    // The name in the question cannot come from the DisplayName value, which holds just "x" here;
    // it matches the file name of the log's first entry without its extension.
    ExpectBoxAndPress(process, "Confirm File Deletion",
                      "Are you sure you want to completely remove E2E Ask and all of its components?",
                      {IDYES, IDNO}, IDNO);
    ASSERT_TRUE(process.WaitForExit(kTimeout)) << "No ends the run without another box";
    EXPECT_EQ(process.ExitCode(), 0u);
    saver.ExpectNothingChanged();
}

TEST(Uninstaller, InteractiveYesRemovesAndSaysSo) {
    InstalledSaver saver("Ocean Saver", "E2E Ask");
    e2e::Process process;
    // An argument other than the silent switch leaves the run interactive, so the question must
    // still come.
    ASSERT_TRUE(saver.Start(process, "-x"));
    const Box question = WaitForBox(process, "Confirm File Deletion");
    ASSERT_NE(question.window, nullptr);
    // Checked while the question is open: nothing may be deleted before the user has answered.
    saver.ExpectNothingChanged();
    Press(question, IDYES);
    ExpectBoxAndPress(process, "Program Removed", "The program has been removed.", {IDOK}, IDOK);
    ASSERT_TRUE(process.WaitForExit(kTimeout));
    EXPECT_EQ(process.ExitCode(), 0u);
    saver.ExpectSaverRemoved();
    saver.ExpectScriptFinished(true);
}

struct BadLog {
    const char* what;
    const char* log;  // null: no log at all
};

class RefusedLog : public testing::TestWithParam<BadLog> {};

TEST_P(RefusedLog, SaysProgramNotRemovedAndChangesNothing) {
    InstalledSaver saver("Ocean Saver", "E2E Refused");
    std::string log = GetParam().log ? GetParam().log : "";
    // Puts the real folder in place of each six-letter "FOLDER". The search starts from the
    // beginning each time, so the loop ends only if the scratch folder's path does not contain
    // that word in capitals itself.
    for (std::size_t at; (at = log.find("FOLDER")) != std::string::npos;) log.replace(at, 6, saver.folder);
    if (GetParam().log)
        saver.WriteLog(log);
    else
        ASSERT_TRUE(DeleteFileA(saver.Log().c_str()));
    // What an empty saver name would remove: the parent settings key's values.
    SetValues(HKEY_CURRENT_USER, kSettingsRoot, {}, {"Sound", "Duration", "Resize"});

    e2e::Process process;
    ASSERT_TRUE(saver.Start(process, "/s"));
    ExpectBoxAndPress(process, "Error!!!", "Program not removed", {IDOK}, IDOK);
    ASSERT_TRUE(process.WaitForExit(kTimeout));
    EXPECT_EQ(process.ExitCode(), 0u);
    if (GetParam().log) {
        EXPECT_TRUE(Exists(saver.Log()));
    }
    // Spelled out instead of calling ExpectNothingChanged, which requires INSTALL.LOG to exist; in
    // the "missing" case it does not.
    for (const std::string& file : saver.listed) EXPECT_TRUE(Exists(file)) << file;
    EXPECT_TRUE(Exists(saver.uninstaller));
    EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, saver.uninstallKey), 7);
    EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, saver.settingsKey), 3);
    EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, kSettingsRoot), 3);
    EXPECT_FALSE(AnyScript());

    // Takes back the values written above but leaves the key, since it is the parent of the other
    // tests' settings keys.
    HKEY parent = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsRoot, 0, KEY_SET_VALUE, &parent) == ERROR_SUCCESS) {
        for (const char* value : {"Sound", "Duration", "Resize"}) RegDeleteValueA(parent, value);
        RegCloseKey(parent);
    }
}

// In the last three cases the second line is a good entry, so the refusal must come from the
// first. "FOLDER\Ocean" has no dot to end the name, "Ocean.scr" no backslash to begin it, and
// "FOLDER\.scr" has nothing between the two.
INSTANTIATE_TEST_SUITE_P(
    Logs, RefusedLog,
    testing::Values(BadLog{"empty", ""}, BadLog{"line_breaks_only", "\r\n\r\n\n"}, BadLog{"missing", nullptr},
                    BadLog{"no_dot", "FOLDER\\Ocean\r\nFOLDER\\Ocean.dat\r\n"},
                    BadLog{"no_backslash", "Ocean.scr\r\nFOLDER\\Ocean.dat\r\n"},
                    BadLog{"empty_saver_name", "FOLDER\\.scr\r\nFOLDER\\Ocean.dat\r\n"}),
    [](const testing::TestParamInfo<BadLog>& p) { return std::string(p.param.what); });

// Lets nobody open the key but its owner, who may still change who can.
bool LockKey(const std::string& name, bool locked) {
    HKEY key = nullptr;
    // WRITE_DAC is all that is asked for, because an owner keeps that right even under an empty
    // list. That is how the same function can open the key again to unlock it.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    ACL empty;
    // The size covers the list's header alone, with no room for an entry. The descriptor just
    // points to this list, so it has to live until RegSetKeySecurity has been called.
    InitializeAcl(&empty, sizeof empty, ACL_REVISION);
    // An empty list grants nothing; no list at all grants everything.
    SetSecurityDescriptorDacl(&descriptor, TRUE, locked ? &empty : nullptr, FALSE);
    const LONG result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

TEST(Uninstaller, ARefusedUninstallKeyAsksForAnAdministratorAndChangesNothing) {
    InstalledSaver saver("Ocean Saver", "E2E Locked");
    ASSERT_TRUE(LockKey(saver.uninstallKey, true));
    HKEY probe = nullptr;
    // Proves that the lock works for the account running the test. If the key could still be
    // opened, the uninstaller would have no reason to refuse and the rest would test nothing.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, saver.uninstallKey.c_str(), 0, KEY_ALL_ACCESS, &probe),
              ERROR_ACCESS_DENIED)
        << "the lock holds";

    e2e::Process process;
    const bool started = saver.Start(process, "/s");
    if (started) {
        ExpectBoxAndPress(process, "Error!!!",
                          "This software was installed under an account with administrator rights. You should log "
                          "onto an account with administrator rights to uninstall this software.",
                          {IDOK}, IDOK);
        EXPECT_TRUE(process.WaitForExit(kTimeout));
    }
    // Unlocked before the ASSERT that could leave the test, because a key left locked could not be
    // cleaned up. ExpectNothingChanged needs it open too, or ValueCount would return -1 instead of
    // 7.
    EXPECT_TRUE(LockKey(saver.uninstallKey, false));
    ASSERT_TRUE(started);
    saver.ExpectNothingChanged();
}

TEST(Uninstaller, WritesItsPathToTheScriptInTheOemCharacterSet) {
    // "Café" in the ANSI character set, whatever that is here.
    char cafe[32] = {};
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, L"Caf\u00e9 Saver", -1, cafe, sizeof cafe, nullptr, nullptr), 0);
    InstalledSaver saver(cafe, "E2E Cafe");
    char oem[MAX_PATH] = {};
    CharToOemA(saver.uninstaller.c_str(), oem);
    const std::string oemPath = oem;
    // "é" is 0xE9 in code page 1252, for example, but 0x82 in 437 and 850. Where both sets gave
    // the same bytes, a script written without conversion would pass unnoticed.
    ASSERT_NE(oemPath, saver.uninstaller) << "the two character sets differ for this path";
    const std::string oemFolder = oemPath.substr(0, oemPath.rfind('\\'));

    // While the uninstaller's file is held open the script keeps retrying,
    // so it can be read before it deletes itself.
    HANDLE hold = CreateFileA(saver.uninstaller.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    e2e::Process process;
    const bool started = saver.Start(process, "/S");
    const bool ended = started && process.WaitForExit(kTimeout);
    const std::vector<std::string> scripts = RemovalScripts();
    // With no script or with several there is no telling which to read, so the text stays empty
    // and the checks below fail with their own messages.
    const std::string script = scripts.size() == 1 ? ReadAllBytes(scripts.front()) : std::string();
    e2e::Pump(500);
    const bool stillThere = Exists(saver.uninstaller);
    // Everything that needs the file held is collected into variables first, and the ASSERTs come
    // after this line. An early return before it would leave the file open and the script
    // retrying.
    CloseHandle(hold);
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);

    EXPECT_EQ(scripts.size(), 1u) << "one script in " << TempFolder();
    // The first check compares with the text that the program's own function builds. The second
    // looks for the delete command as a literal, so that an error inside that function cannot
    // satisfy both.
    EXPECT_EQ(script, RemovalScript(oemPath, oemFolder));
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

// Names code page 932 outright instead of the current ANSI one, so the log's bytes do not depend
// on the setting under test. A character can take two bytes, hence the doubled buffer.
std::string ShiftJis(const std::wstring& text) {
    char bytes[MAX_PATH * 2] = {};
    WideCharToMultiByte(932, 0, text.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

// The wide calls judge the result without a conversion through the ANSI code page, which is the
// very thing this test is about.
bool ExistsW(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool KeyExistsW(HKEY root, const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Sets everything up through wide calls instead of InstalledSaver, whose paths are ANSI strings.
// The name "E2E 表" ends in the byte 0x5C, so a search for the last backslash byte by byte in "E2E
// 表.scr" would stop inside the character and leave ".scr", an empty saver name. The folder and the
// uninstaller have the same character in their names.
TEST(ShiftJisCodePage, ATrailByteLikeABackslashStaysPartOfItsCharacter) {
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
        for (const std::wstring& file : listed) DeleteFileW(file.c_str());
        DeleteFileW((folder + L"\\INSTALL.LOG").c_str());
        DeleteFileW(uninstaller.c_str());
        RemoveDirectoryW(folder.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, uninstallKey.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, settingsKey.c_str());
    };
    // Runs the cleanup on every way out of the test, the ASSERTs included. The lambda refers to
    // the paths above by reference, so the guard has to be declared after them: it is then
    // destroyed while they still exist.
    struct Guard {
        std::function<void()> run;
        ~Guard() { run(); }
    } guard{cleanUp};
    cleanUp();
    // Guards the test's own premise: without that byte in the name there would be nothing to
    // misread.
    ASSERT_NE(ShiftJis(saverName).find('\\'), std::string::npos) << "the name holds a 0x5C byte";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Wide(e2e::WindowsPathOf(FACETRY_UNINSTALLER)).c_str(), uninstaller.c_str(), FALSE));
    std::string log;
    for (const std::wstring& file : listed) {
        HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        CloseHandle(made);
        log += ShiftJis(file) + "\r\n";
    }
    HANDLE logFile = CreateFileW((folder + L"\\INSTALL.LOG").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                 nullptr);
    ASSERT_NE(logFile, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(logFile, log.data(), static_cast<DWORD>(log.size()), &written, nullptr);
    CloseHandle(logFile);
    // Both keys get the same two values. What they are does not matter, as only the existence of
    // the keys is checked at the end.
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
    SetCurrentDirectoryA(temp);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write to its command line, so it gets the buffer of a string that is not
    // const. The path is quoted because it contains spaces.
    std::wstring commandLine = L"\"" + uninstaller + L"\" /s";
    const bool ran = CreateProcessW(uninstaller.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, &started) != 0;
    SetCurrentDirectoryA(previous);
    ASSERT_TRUE(ran);
    const bool ended = WaitUntil([&] { return WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0; }, kTimeout);
    // A run that has not ended most likely waits in a message box. The texts of its boxes go into
    // the failure message, and the process is then terminated, since its file could not be deleted
    // by the cleanup while it runs.
    if (!ended) {
        HWND found = nullptr;
        // A null caption matches any title, as it is not known here which box came up; boxes of
        // other processes are skipped by their process ID.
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
    // The folder can disappear only when it is empty, so its absence covers the uninstaller in it.
    // That one is looked at separately just for the message.
    EXPECT_TRUE(WaitUntil([&] { return !ExistsW(folder) && !AnyScript(); }, kTimeout))
        << "uninstaller there: " << ExistsW(uninstaller) << ", folder there: " << ExistsW(folder)
        << ", script there: " << AnyScript();

}

// The uninstaller's file held open (as a virus scanner or an open Explorer
// window may hold it) cannot be deleted; the script keeps trying, a second
// apart, for about a minute.
HANDLE HoldOpen(const std::string& path) {
    // Sharing for reading still lets the uninstaller be started from the file while it is held.
    // Leaving out FILE_SHARE_DELETE is what makes each attempt to delete it fail until the handle
    // is closed.
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(RemovalScript, AnUninstallerFreedSecondsLaterIsStillRemoved) {
    InstalledSaver saver("Ocean Saver", "E2E Freed Later");
    HANDLE hold = HoldOpen(saver.uninstaller);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    e2e::Process process;
    const bool ended = saver.Start(process, "/s") && process.WaitForExit(kTimeout);
    // Ten seconds cover several tries of the script and stay well within its minute, so once the
    // handle is closed the next try should succeed, long before the timeout of
    // ExpectScriptFinished.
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
    // Asked only after a finished run; otherwise a script that was never written would count as
    // one that has gone. The limit of two minutes is twice the expected time, so a script that
    // never gives up is told from a slow one.
    const bool scriptGone = ended && WaitUntil([] { return !AnyScript(); }, 120000);
    const DWORD seconds = (GetTickCount() - start) / 1000;
    e2e::Pump(1000);
    const bool uninstallerThere = Exists(saver.uninstaller);
    CloseHandle(hold);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(scriptGone) << "the script still runs two minutes later";
    // The bounds are wide around the minute because tries and pauses take longer on a busy
    // machine. The time is cut to whole seconds: 59,999 ms count as 59.
    EXPECT_GE(seconds, 40u) << "it gave up too soon";
    EXPECT_LE(seconds, 90u);
    EXPECT_TRUE(uninstallerThere);
    EXPECT_TRUE(Exists(saver.folder)) << "the folder that still holds the uninstaller stays";
    saver.ExpectSaverRemoved();
}

// After the boxes that the test expects, no "Program Removed" comes: the
// run ends without one.
void ExpectNoRemovedBox(e2e::Process& process) {
    // In a correct run the wait is short, because WaitForBox returns as soon as the process has
    // ended. If the box does come, it is recorded as a failure and then closed, so that the
    // process can still end.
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
        // An existing y: is accepted only if it already leads to /proc, so a drive with another
        // target is not taken over. The -L test finds a link whose target is missing, which -e
        // alone would not report, and an unset WINEPREFIX stops the script before it makes a link
        // in the wrong place.
        made = scene_e2e::RunUnixShell(
            "d=\"$WINEPREFIX/dosdevices/y:\"\n"
            "[ -n \"$WINEPREFIX\" ] || exit 1\n"
            "if [ -e \"$d\" ] || [ -L \"$d\" ]; then [ \"$(readlink \"$d\")\" = /proc ]; else ln -s /proc \"$d\"; fi");
    }
    ~UnwritableDrive() { scene_e2e::RunUnixShell("rm -f \"$WINEPREFIX/dosdevices/y:\""); }
    UnwritableDrive(const UnwritableDrive&) = delete;
    UnwritableDrive& operator=(const UnwritableDrive&) = delete;

    // The drive is there and its root takes no new file.
    bool Ready() const {
        // The drive must be there first: on a missing one the probe below would fail as well, and
        // that failure would look like an unwritable root.
        if (!made || GetFileAttributesA(kRoot) == INVALID_FILE_ATTRIBUTES) return false;
        const std::string probe = std::string(kRoot) + "probe.txt";
        HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // Failure to create the file is the wanted answer here. If it can be created, it is
        // deleted again and the drive is not fit for these tests.
        if (file == INVALID_HANDLE_VALUE) return true;
        CloseHandle(file);
        DeleteFileA(probe.c_str());
        return false;
    }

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
        // The call returns 0 for a variable that is not set and, for a value that does not fit,
        // the size needed, which is MAX_PATH or more. Only a length between the two means that old
        // holds the value.
        had = length > 0 && length < MAX_PATH;
        previous = old;
        SetEnvironmentVariableA(name, value);
    }
    // A null value deletes the variable, so one that was not set before is not left behind as an
    // empty one.
    ~ScopedVariable() { SetEnvironmentVariableA(name, had ? previous.c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // The pointer is kept, not a copy of the text, so the name must outlive the object; string
    // literals do.
    const char* name;
    std::string previous;
    bool had = false;
};

// Started with its current folder on a drive whose root cannot be written
// (as Wine's own uninstaller list starts it from a Linux shell, on Z:), the
// uninstaller still removes itself and may say so.
TEST(Uninstaller, RemovesItselfWhenTheRootOfTheCurrentDriveCannotBeWritten) {
    UnwritableDrive drive;
    ASSERT_TRUE(drive.Ready()) << "Y: for /proc, unwritable";
    InstalledSaver saver("Ocean Saver", "E2E Drive Root");
    e2e::Process process;
    // Only the current folder is on the unwritable drive. The temporary folder is still the usual
    // one, so the script can be written there and the run has to end like any other.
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
// folder stay, in silent mode too, and never that the program was removed.
TEST(Uninstaller, SaysThatItStaysWhenItsScriptCannotBeWritten) {
    UnwritableDrive drive;
    ASSERT_TRUE(drive.Ready()) << "Y: for /proc, unwritable";
    for (const char* arguments : {"", "/s"}) {
        SCOPED_TRACE(arguments);
        InstalledSaver saver("Ocean Saver", "E2E No Script");
        e2e::Process process;
        bool started = false;
        {
            // The process takes its environment when it is created, so the variables need to be
            // changed only around the start. Both are set because GetTempPathA looks at TMP first
            // and then at TEMP. The saver noted the real temporary folder before this, and the
            // later search for scripts looks there again.
            ScopedVariable tmp("TMP", UnwritableDrive::kRoot), temp("TEMP", UnwritableDrive::kRoot);
            started = saver.Start(process, arguments);
        }
        ASSERT_TRUE(started);
        if (*arguments == '\0') {
            const Box question = WaitForBox(process, "Confirm File Deletion");
            ASSERT_NE(question.window, nullptr);
            Press(question, IDYES);
        }
        ExpectBoxAndPress(process, "Not all files deleted",
                          "The uninstaller could not remove itself.  Delete '" + saver.uninstaller +
                              "' and the directory '" + saver.folder + "' yourself.",
                          {IDOK}, IDOK);
        ExpectNoRemovedBox(process);
        saver.ExpectSaverRemoved();
        // Gives a script that was started after all the time to delete something, before the
        // checks that the uninstaller and its folder are still there.
        e2e::Pump(2000);
        EXPECT_TRUE(Exists(saver.uninstaller));
        EXPECT_TRUE(Exists(saver.folder));
        EXPECT_FALSE(AnyScript());
        // Here the uninstaller is meant to stay, so the test clears it away itself before the next
        // pass sets up a saver of the same name.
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
    // What the name becomes when it is misread. "Sea 100%Sky%" turns into "Sea 100" if Sky is
    // taken for a variable without a value, and "Sea^Sky" into "SeaSky" if the caret is taken as
    // an escape.
    const wchar_t* lookAlike;  // the bystander's folder; null for none
};

// Without this, GoogleTest would print the bytes of the struct, pointers included, which say
// nothing to a reader and can differ from run to run.
void PrintTo(const ReadableName& c, std::ostream* os) { *os << c.what; }

class NamesInTheScript : public testing::TestWithParam<ReadableName> {};

std::string Ansi(const wchar_t* text) {
    char bytes[MAX_PATH] = {};
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS prevents a silent change to a similar letter: a character without an
    // exact counterpart sets usedDefault instead. The name then comes back empty, and the test
    // stops at its first ASSERT rather than trying another name than the one intended.
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, bytes, sizeof bytes, nullptr, &usedDefault);
    return usedDefault ? std::string() : std::string(bytes);
}

TEST_P(NamesInTheScript, RemoveTheUninstallersOwnFolderAndNoOther) {
    const ReadableName& c = GetParam();
    const std::string folderName = Ansi(c.folder);
    ASSERT_FALSE(folderName.empty()) << "the name is in the ANSI character set, as install logs are";
    // The case's name goes into the saver's, so that each case works with registry keys of its
    // own.
    InstalledSaver saver(folderName, std::string("E2E Name ") + c.what);
    std::string bystander;
    // The neighbour holds an uninstaller with the same file name, so a misread path in the script
    // would find something to delete there, and the test would notice.
    if (c.lookAlike) {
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

// What stays is said, and then "Program Removed" is not.
struct Arranged {
    std::vector<std::string> boxes;      // the texts of "Not all files deleted", in order
    std::vector<std::string> survivors;  // files that must still be there
    std::vector<HANDLE> held;            // files held open through the run
};

struct Stays {
    const char* what;
    // Called after the saver is installed and before the uninstaller starts. It may rewrite the
    // log, add files or keys and open handles; the test closes the handles it returns.
    Arranged (*arrange)(InstalledSaver& saver);
    // Whether the saver's own folder still goes. It does in the cases where what stays lies
    // outside that folder.
    bool folderRemoved;
};

const char kStillThere[] = "Not all files associated with this program were deleted.  These are still there:\n\n";

// An installation puts the saver into the system folder: here beside the
// saver's folder, held open by another program without delete sharing.
Arranged SaverHeldOpen(InstalledSaver& saver) {
    const std::string scr = saver.scratch / "E2E Stays.scr";
    EXPECT_TRUE(e2e::WriteFileBytes(scr, {'s'}));
    // Put first in the log, so the saver's name is taken from this entry. It is "E2E Stays" like
    // the one the test installs, and so the registry keys still match.
    std::string log = scr + "\r\n";
    for (const std::string& file : saver.listed) log += file + "\r\n";
    saver.WriteLog(log);
    const HANDLE held = CreateFileA(scr.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(held, INVALID_HANDLE_VALUE);
    return {{kStillThere + scr}, {scr}, {held}};
}

// A key with a subkey cannot be deleted.
Arranged UninstallKeyWithSubkey(InstalledSaver& saver) {
    // SetValues creates the missing subkey. The test deletes it after the run, so that the saver's
    // destructor can then delete the key above it.
    SetValues(HKEY_LOCAL_MACHINE, saver.uninstallKey + "\\Extra", {"Note"}, {});
    return {{kStillThere + ("HKEY_LOCAL_MACHINE\\" + saver.uninstallKey)}, {}, {}};
}

// An entry of 268 characters, whose first 259 are another file's path.
Arranged CutEntry(InstalledSaver& saver) {
    const std::string folder = saver.scratch / "Bystander";
    EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    std::string bystander = folder + "\\";
    // 259 characters are the most that fit a MAX_PATH buffer with its terminating zero. If the
    // folder and its backslash take 40, there are 215 letters "b" and the 4 of ".txt". The log
    // entry adds " copy.txt", 9 more, so cutting it to the buffer's size would name exactly this
    // file, which must survive.
    bystander += std::string(259 - bystander.size() - 4, 'b') + ".txt";
    EXPECT_EQ(bystander.size(), 259u);
    EXPECT_TRUE(e2e::WriteFileBytes(bystander, {'b'})) << bystander;
    std::string log;
    for (const std::string& file : saver.listed) log += file + "\r\n";
    saver.WriteLog(log + bystander + " copy.txt\r\n");
    return {{kStillThere + bystander + "... (a name too long in the install log, not deleted)"}, {bystander}, {}};
}

// One entry of two paths: it names no file, so nothing is deleted.
Arranged NoLineBreaks(InstalledSaver& saver) {
    // Both files are in the saver's folder, so the folder stays too. The expected text is the
    // general one for leftovers, not the list of single items that the other arrangements expect.
    saver.WriteLog(saver.listed[0] + " " + saver.listed[1]);
    return {{"Not all files associated with this program were deleted.  For a list of files that were added after "
             "installation, look in the directory '" +
             saver.folder + "'."},
            {saver.listed[0], saver.listed[1]},
            {}};
}

void PrintTo(const Stays& c, std::ostream* os) { *os << c.what; }

class WhatStays : public testing::TestWithParam<Stays> {};

TEST_P(WhatStays, IsReportedAndTheProgramNotCalledRemoved) {
    InstalledSaver saver("Ocean Saver", "E2E Stays");
    const Arranged arranged = GetParam().arrange(saver);
    e2e::Process process;
    // No ASSERT until the handles are closed and the extra subkey is deleted: an early return
    // would leave both behind for the tests that follow.
    const bool started = saver.Start(process, "");
    const Box question = started ? WaitForBox(process, "Confirm File Deletion") : Box{};
    if (question.window) {
        Press(question, IDYES);
        // The boxes are expected one after another, each with its exact text, and the next one can
        // come only after the one before it is closed.
        for (const std::string& text : arranged.boxes)
            ExpectBoxAndPress(process, "Not all files deleted", text, {IDOK}, IDOK);
        ExpectNoRemovedBox(process);
    }
    for (HANDLE file : arranged.held) CloseHandle(file);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (saver.uninstallKey + "\\Extra").c_str());
    ASSERT_TRUE(started);
    ASSERT_NE(question.window, nullptr);
    saver.ExpectScriptFinished(GetParam().folderRemoved);
    for (const std::string& file : arranged.survivors) EXPECT_TRUE(Exists(file)) << file;
    // The listed files are looked for only where the folder goes. In the case without line breaks
    // they stay, and two of them are among the survivors checked above.
    if (GetParam().folderRemoved) {
        for (const std::string& file : saver.listed) EXPECT_FALSE(Exists(file)) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, WhatStays,
                         testing::Values(Stays{"saver_held_open", SaverHeldOpen, true},
                                         Stays{"uninstall_key_with_subkey", UninstallKeyWithSubkey, true},
                                         Stays{"cut_entry", CutEntry, true},
                                         Stays{"no_line_breaks", NoLineBreaks, false}),
                         [](const testing::TestParamInfo<Stays>& p) { return std::string(p.param.what); });

}  // namespace
