/*
 * Checks the text functions that lead from a saver's path to its show file: taking the folder,
 * cutting the extension off the file name, and joining both with ".dat". Each works in a caller's
 * buffer of given size and returns false when it cannot give a result.
 */
#include <gtest/gtest.h>

#include <string>

#include "saver/show/PathText.h"

namespace {

TEST(SaverName, IsTheLongNameUpToItsLastDot) {
    char name[kPathSize];
    EXPECT_TRUE(SaverNameFromFileName("MY SHOW.SCR", name, sizeof name));
    EXPECT_STREQ(name, "MY SHOW");
    EXPECT_TRUE(SaverNameFromFileName("a.b.scr", name, sizeof name));
    EXPECT_STREQ(name, "a.b");
    // On failure the output becomes an empty string, so no earlier name stays in it.
    EXPECT_FALSE(SaverNameFromFileName("NoDot", name, sizeof name));
    EXPECT_STREQ(name, "");
    // Nothing before the dot would name the authoring area itself.
    EXPECT_FALSE(SaverNameFromFileName(".scr", name, sizeof name));
}

TEST(ShowFilePath, IsFolderNameAndDat) {
    char path[kPathSize];
    EXPECT_TRUE(FormShowFilePath("C:\\SAVERS~1\\", "MY SHOW", path, sizeof path));
    EXPECT_STREQ(path, "C:\\SAVERS~1\\MY SHOW.dat");
    EXPECT_FALSE(FormShowFilePath("", "Ocean", path, sizeof path));
    EXPECT_FALSE(FormShowFilePath("C:\\", "", path, sizeof path));
}

// The whole path must fit in 259 characters; one more is refused, and
// nothing is written past the buffer (the sanitizers watch).
TEST(ShowFilePath, FitsIn259CharactersOrIsRefused) {
    const std::string folder = "C:\\" + std::string(240, 'f') + "\\";  // 244 characters
    char path[kPathSize];
    EXPECT_TRUE(FormShowFilePath(folder.c_str(), std::string(11, 'n').c_str(), path, sizeof path));
    // 244 + 11 + 4 for ".dat" make 259, and the terminating zero takes one byte more.
    EXPECT_EQ(std::string(path).size(), 259u);
    EXPECT_FALSE(FormShowFilePath(folder.c_str(), std::string(12, 'n').c_str(), path, sizeof path));
    EXPECT_STREQ(path, "");
}

TEST(FolderOfPath, CutsBeforeTheLastBackslash) {
    char folder[kPathSize];
    EXPECT_TRUE(FolderOfPath("C:\\Long Folder\\MY SHOW.SCR", folder, sizeof folder));
    // The folder keeps its trailing backslash, the form FormShowFilePath is given above.
    EXPECT_STREQ(folder, "C:\\Long Folder\\");
    EXPECT_FALSE(FolderOfPath("noslash", folder, sizeof folder));
}

TEST(AppendText, RefusesWhatDoesNotFitAndKeepsTheBuffer) {
    char buffer[8] = "abc";
    // Seven characters and the terminating zero fill the 8 bytes exactly.
    EXPECT_TRUE(AppendText(buffer, sizeof buffer, "defg"));
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_FALSE(AppendText(buffer, sizeof buffer, "h"));
    EXPECT_STREQ(buffer, "abcdefg");
}

}  // namespace
