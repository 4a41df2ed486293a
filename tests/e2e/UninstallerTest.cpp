// uninstaller.exe placed beside an installed saver in a scratch folder and
// run as a user would, its message boxes answered from here, judged by the
// files and registry keys that are left.
//
// The removal script goes to the root folder of the current drive: the
// uninstaller runs with the temporary folder of the test prefix (on C:) as
// its current folder, so nothing outside the prefix is written, and the
// script deletes only the scratch folder's uninstaller, its folder and
// itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "tests/e2e/support/E2E.h"
#include "uninstaller/RemovalScript.h"

namespace {

constexpr char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kSettingsRoot[] = "Software\\Wendlecraft\\Made with Saverloom";
constexpr char kScript[] = "C:\\DelUS.bat";
constexpr DWORD kTimeout = 20000;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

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

int ValueCount(HKEY root, const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return static_cast<int>(values);
}

void SetValues(HKEY root, const std::string& name, const std::vector<std::string>& texts,
               const std::vector<std::string>& numbers) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << name;
    for (const std::string& value : texts)
        RegSetValueExA(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    const DWORD one = 1;
    for (const std::string& value : numbers)
        RegSetValueExA(key, value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
}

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

Box WaitForBox(const e2e::Process& process, const char* caption, DWORD milliseconds = kTimeout) {
    Box box;
    WaitUntil(
        [&] {
            HWND found = nullptr;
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
        std::sort(box.buttons.begin(), box.buttons.end());
    }
    return box;
}

void Press(const Box& box, int id) {
    PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, id)));
}

// Checks the box as a user sees it and presses its button.
void ExpectBoxAndPress(const e2e::Process& process, const char* caption, const std::string& text,
                       std::vector<int> buttons, int press) {
    const Box box = WaitForBox(process, caption);
    ASSERT_NE(box.window, nullptr) << "no box \"" << caption << "\"";
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, buttons);
    EXPECT_EQ(GetWindow(box.window, GW_OWNER), nullptr);
    EXPECT_FALSE(box.hasIcon);
    Press(box, press);
}

// An installed saver: its files in a folder of the scratch folder, one more
// beside that folder, INSTALL.LOG naming them, the uninstaller, and the
// uninstall and uninstaller settings keys with their values.
class InstalledSaver {
public:
    InstalledSaver(const std::string& folderName, const std::string& saverName, const char* extension = ".scr")
        : scratch("uninstaller"),
          folder(scratch / folderName),
          uninstaller(folder + "\\uninst.exe"),
          uninstallKey(std::string(kUninstallRoot) + "\\" + saverName + (lstrcmpiA(extension, ".scr") == 0 ? "" : "P")),
          settingsKey(std::string(kSettingsRoot) + "\\" + saverName) {
        EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        EXPECT_TRUE(e2e::CopyInto(e2e::WindowsPathOf(FACETRY_UNINSTALLER), uninstaller));
        listed = {folder + "\\" + saverName + extension, folder + "\\" + saverName + ".dat",
                  folder + "\\juk00001.mp3", scratch / (saverName + " help.txt")};
        for (const std::string& file : listed) EXPECT_TRUE(e2e::WriteFileBytes(file, {'f', 'a', 'c', 'e'})) << file;
        std::string log;
        for (const std::string& file : listed) log += file + "\r\n";
        WriteLog(log);
        SetValues(HKEY_LOCAL_MACHINE, uninstallKey,
                  {"DisplayName", "UninstallString", "InstallLocation", "DisplayIcon", "Publisher"},
                  {"VersionMajor", "VersionMinor"});
        SetValues(HKEY_CURRENT_USER, settingsKey, {}, {"Sound", "Duration", "Resize"});
        // The uninstaller's current folder is on the prefix's drive C:,
        // so its script lands in C:\ and nowhere else.
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        tempFolder = temp;
    }

    ~InstalledSaver() {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, uninstallKey.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, settingsKey.c_str());
    }

    void WriteLog(const std::string& text) const {
        EXPECT_TRUE(e2e::WriteFileBytes(Log(), std::vector<std::uint8_t>(text.begin(), text.end())));
    }

    bool Start(e2e::Process& process, const char* arguments) const {
        EXPECT_EQ(tempFolder.rfind("C:\\", 0), 0u) << "the script must land in the test prefix: " << tempFolder;
        EXPECT_FALSE(Exists(kScript)) << "a script of an earlier run is still there";
        char previous[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, previous);
        SetCurrentDirectoryA(tempFolder.c_str());
        const bool started = process.Start(uninstaller, arguments);
        SetCurrentDirectoryA(previous);
        return started;
    }

    std::string Log() const { return folder + "\\INSTALL.LOG"; }

    void ExpectNothingChanged() const {
        for (const std::string& file : listed) EXPECT_TRUE(Exists(file)) << file;
        EXPECT_TRUE(Exists(Log()));
        EXPECT_TRUE(Exists(uninstaller));
        EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, uninstallKey), 7);
        EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, settingsKey), 3);
        e2e::Pump(1000);
        EXPECT_FALSE(Exists(kScript)) << "no removal script is started";
    }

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
        EXPECT_TRUE(WaitUntil([&] { return !Exists(uninstaller) && !Exists(kScript); }, kTimeout))
            << "uninstaller there: " << Exists(uninstaller) << ", script there: " << Exists(kScript);
        EXPECT_EQ(Exists(folder), !folderRemoved) << folder;
        EXPECT_TRUE(Exists(scratch.Path())) << "nothing above the uninstaller's folder is removed";
    }

    e2e::ScratchFolder scratch;
    std::string folder;
    std::string uninstaller;
    std::string uninstallKey;
    std::string settingsKey;
    std::vector<std::string> listed;
    std::string tempFolder;
};

struct Installation {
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
    ASSERT_TRUE(saver.Start(process, "-x"));
    const Box question = WaitForBox(process, "Confirm File Deletion");
    ASSERT_NE(question.window, nullptr);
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
    for (const std::string& file : saver.listed) EXPECT_TRUE(Exists(file)) << file;
    EXPECT_TRUE(Exists(saver.uninstaller));
    EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, saver.uninstallKey), 7);
    EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, saver.settingsKey), 3);
    EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, kSettingsRoot), 3);
    EXPECT_FALSE(Exists(kScript));

    HKEY parent = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsRoot, 0, KEY_SET_VALUE, &parent) == ERROR_SUCCESS) {
        for (const char* value : {"Sound", "Duration", "Resize"}) RegDeleteValueA(parent, value);
        RegCloseKey(parent);
    }
}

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
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    ACL empty;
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
    const std::string script = ReadAllBytes(kScript);
    e2e::Pump(500);
    const bool stillThere = Exists(saver.uninstaller);
    CloseHandle(hold);
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);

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

std::string ShiftJis(const std::wstring& text) {
    char bytes[MAX_PATH * 2] = {};
    WideCharToMultiByte(932, 0, text.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

bool ExistsW(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool KeyExistsW(HKEY root, const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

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
        log += ShiftJis(file) + "\r\n";
    }
    HANDLE logFile = CreateFileW((folder + L"\\INSTALL.LOG").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                 nullptr);
    ASSERT_NE(logFile, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(logFile, log.data(), static_cast<DWORD>(log.size()), &written, nullptr);
    CloseHandle(logFile);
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
    ASSERT_FALSE(Exists(kScript));
    SetCurrentDirectoryA(temp);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::wstring commandLine = L"\"" + uninstaller + L"\" /s";
    const bool ran = CreateProcessW(uninstaller.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, &started) != 0;
    SetCurrentDirectoryA(previous);
    ASSERT_TRUE(ran);
    const bool ended = WaitUntil([&] { return WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0; }, kTimeout);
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
    EXPECT_TRUE(WaitUntil([&] { return !ExistsW(folder) && !Exists(kScript); }, kTimeout))
        << "uninstaller there: " << ExistsW(uninstaller) << ", folder there: " << ExistsW(folder)
        << ", script there: " << Exists(kScript);

}

// The uninstaller's file held open (as a virus scanner or an open Explorer
// window may hold it) cannot be deleted; the script keeps trying, a second
// apart, for about a minute.
HANDLE HoldOpen(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(RemovalScript, AnUninstallerFreedSecondsLaterIsStillRemoved) {
    InstalledSaver saver("Ocean Saver", "E2E Freed Later");
    HANDLE hold = HoldOpen(saver.uninstaller);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    e2e::Process process;
    const bool ended = saver.Start(process, "/s") && process.WaitForExit(kTimeout);
    e2e::Pump(10000);
    const bool uninstallerThere = Exists(saver.uninstaller);
    const bool scriptThere = Exists(kScript);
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
    const bool scriptGone = ended && WaitUntil([] { return !Exists(kScript); }, 120000);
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
    saver.ExpectSaverRemoved();
}

}  // namespace
