#include <gtest/gtest.h>

#include <string>

#include "uninstaller/RemovalScript.h"

namespace {

// Exactly these bytes: five CR LF lines, no terminating zero.
TEST(RemovalScript, FillsTheFiveLinesForTheUninstallerAndItsFolder) {
    const std::string script = RemovalScript("C:\\Savers\\Ocean\\remove.exe", "C:\\Savers\\Ocean");
    EXPECT_EQ(script,
              ":Repeat\r\n"
              "del \"C:\\Savers\\Ocean\\remove.exe\"\r\n"
              "if exist \"C:\\Savers\\Ocean\\remove.exe\" goto Repeat\r\n"
              "rmdir \"C:\\Savers\\Ocean\"\r\n"
              "del \"\\DelUS.bat\"\r\n");
}

TEST(RemovalScript, DoublesEveryPercentSoThePathsMeanThemselves) {
    const std::string script = RemovalScript("C:\\100% Sea\\%TEMP%\\remove.exe", "C:\\100% Sea\\%TEMP%");
    EXPECT_EQ(script,
              ":Repeat\r\n"
              "del \"C:\\100%% Sea\\%%TEMP%%\\remove.exe\"\r\n"
              "if exist \"C:\\100%% Sea\\%%TEMP%%\\remove.exe\" goto Repeat\r\n"
              "rmdir \"C:\\100%% Sea\\%%TEMP%%\"\r\n"
              "del \"\\DelUS.bat\"\r\n");
}

}  // namespace
