// The show folder lookup against real folders and registry keys of the
// Wine prefix.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "saver/show/ShowFolder.h"
#include "tests/e2e/support/E2E.h"

namespace {

constexpr char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A path that doesn't exist gives 0 and so an empty string; one too long for the buffer gives the
// size needed, which is also turned into an empty string. A non-empty result therefore proves that
// the path exists.
std::string LongFormOf(const std::string& path) {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetLongPathNameA(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? buffer : "";
}

std::string Lower(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Opening never creates the key, so asking doesn't change what the tests check.
bool KeyExists(const std::string& saverName) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kUninstall + saverName).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A missing key counts as 0 too, so a test for an empty key must also call KeyExists.
DWORD ValueCount(const std::string& saverName) {
    HKEY key;
    DWORD values = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kUninstall + saverName).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return values;
}

// CreateDirectoryA makes one level at a time, so each parent is made first. The search starts at 3
// to pass the drive's root: for "C:\a\b" it makes "C:\a" and then the whole path. Folders that
// already exist just fail to be made, which is ignored.
void MakeFolders(const std::string& path) {
    for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}

// Works from the innermost folder outwards. RemoveDirectoryA refuses a folder that isn't empty, so
// parents with other content stay.
void RemoveFolderChain(const std::string& path, int levels) {
    std::string folder = path;
    for (int i = 0; i < levels; ++i) {
        RemoveDirectoryA(folder.c_str());
        folder = folder.substr(0, folder.rfind('\\'));
    }
}

// A module file named like a saver, and the saver's registry key removed
// before and after.
class ShowFolderTest : public testing::Test {
protected:
    // Each test calls this first, since Lookup and TearDown depend on the names set here. A
    // subfolder must end in a backslash: the module's name is appended straight to it, and the
    // backslash is cut off for MakeFolders.
    void Use(const std::string& saverName, const std::string& subfolder = "") {
        name = saverName;
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstall + name).c_str());
        moduleFolder = scratch.Path() + subfolder;
        if (!subfolder.empty()) MakeFolders(moduleFolder.substr(0, moduleFolder.size() - 1));
        module = moduleFolder + name + ".scr";
        ASSERT_TRUE(e2e::WriteFileBytes(module, {'M', 'Z'}));
    }
    // Runs after a failed ASSERT as well, so a key made by the test or by the lookup doesn't reach
    // the next run.
    void TearDown() override { RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstall + name).c_str()); }

    std::string Lookup(const char* library = "SHFOLDER.DLL") {
        char result[kPathSize];
        FindShowFolderFor(ShowFolderLookup{module.c_str(), library}, result);
        return result;
    }

    // The result is in short form and names the expected folder.
    void ExpectFolder(const std::string& result, const std::string& folder) {
        EXPECT_EQ(result.find(' '), std::string::npos) << result << " is in short form";
        // Must stop here on an empty result, because back() needs at least one character.
        ASSERT_FALSE(result.empty());
        EXPECT_EQ(result.back(), '\\');
        // Both sides are compared in long form and lower case, as the short form spells the same
        // folder differently and Windows ignores case in paths.
        EXPECT_EQ(Lower(LongFormOf(result)), Lower(folder)) << result;
    }

    e2e::ScratchFolder scratch{"show-folder"};
    std::string name, moduleFolder, module;
};

std::string CommonAppData() {
    char path[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path), S_OK);
    return path;
}

TEST_F(ShowFolderTest, TheAuthoringAreaFolderWinsWithoutTouchingTheRegistry) {
    Use("Stage One Show");
    const std::string folder = CommonAppData() + "\\Orlenbrook\\Fotovane\\Stage One Show";
    MakeFolders(folder);
    ExpectFolder(Lookup(), folder + "\\");
    EXPECT_FALSE(KeyExists(name)) << "the registry is not touched";
    // One level only: the show's own folder goes, and the parents are left in place.
    RemoveFolderChain(folder, 1);
}

TEST_F(ShowFolderTest, WithoutTheShellFolderLibraryTheWindowsDirectoryServes) {
    Use("Fallback Show");
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string folder =
        std::string(windows) + "\\All Users\\Application Data\\Orlenbrook\\Fotovane\\Fallback Show";
    MakeFolders(folder);
    // No library of this name can be loaded, which forces the lookup onto the Windows directory.
    ExpectFolder(Lookup("NOSUCHFOLDERLIBRARY.DLL"), folder + "\\");
    // Five levels, from "Fallback Show" up to "All Users"; the Windows directory itself is not
    // among them.
    RemoveFolderChain(folder, 5);
}

TEST_F(ShowFolderTest, TheRegisteredInstallLocationServesWhenItExists) {
    Use("Registered Show");
    const std::string installed = scratch.Path() + "Installed Here";
    CreateDirectoryA(installed.c_str(), nullptr);
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kUninstall + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value includes its terminating zero, hence the + 1.
    RegSetValueExA(key, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(installed.c_str()),
                   static_cast<DWORD>(installed.size() + 1));
    ExpectFolder(Lookup(), installed + "\\");

    // A registered folder that is gone: the module's own folder.
    const std::string gone = scratch.Path() + "Removed Since";
    // Overwrites the same value through the key that is still open. The folder named is never
    // created.
    RegSetValueExA(key, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(gone.c_str()),
                   static_cast<DWORD>(gone.size() + 1));
    RegCloseKey(key);
    ExpectFolder(Lookup(), moduleFolder);
}

TEST_F(ShowFolderTest, WithoutAnyRegistrationTheModuleFolderServesAndAnEmptyKeyStays) {
    Use("Unregistered Show");
    // Shows that the key found after the lookup was made by the lookup.
    ASSERT_FALSE(KeyExists(name));
    ExpectFolder(Lookup(), moduleFolder);
    EXPECT_TRUE(KeyExists(name)) << "the uninstall key is created";
    EXPECT_EQ(ValueCount(name), 0u) << "and left empty";
}

TEST_F(ShowFolderTest, AModuleWithABlankInAFolderWithALongName) {
    // Both the folder and the file have blanks in their names, so both need a short form.
    Use("MY SHOW", "A Folder With A Long Name\\");
    ExpectFolder(Lookup(), moduleFolder);
    char saverName[kPathSize];
    ASSERT_TRUE(FormSaverName(module.c_str(), saverName));
    EXPECT_STREQ(saverName, "MY SHOW");

    // Started through its short path, the module still has its long name.
    char shortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA(module.c_str(), shortPath, MAX_PATH), 0u);
    // Without this the check below could pass on a path that was never shortened.
    ASSERT_EQ(std::string(shortPath).find(' '), std::string::npos);
    ASSERT_TRUE(FormSaverName(shortPath, saverName));
    EXPECT_STREQ(saverName, "MY SHOW");
}

// The file is "a.b.scr": only the last extension comes off, and the registry key carries the whole
// "a.b".
TEST_F(ShowFolderTest, ANameWithTwoDotsKeepsTheFirst) {
    Use("a.b");
    char saverName[kPathSize];
    ASSERT_TRUE(FormSaverName(module.c_str(), saverName));
    EXPECT_STREQ(saverName, "a.b");
    ExpectFolder(Lookup(), moduleFolder);
    EXPECT_TRUE(KeyExists("a.b"));
}

TEST(FindShowFolder, TheRunningModulesOwnFolderEndsInABackslash) {
    char result[kPathSize];
    FindShowFolder(result);
    ASSERT_NE(result[0], '\0');
    EXPECT_EQ(std::string(result).back(), '\\');
}

}  // namespace
