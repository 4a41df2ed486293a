/*
 * Holds the batch text from RemovalScript to a literal, byte for byte, for plain paths and for
 * paths with percent signs, so a changed script line has to change in both.
 */
#include <gtest/gtest.h>

#include <string>

#include "uninstaller/RemovalScript.h"

namespace {

// Exactly these bytes: CR LF lines, no terminating zero. The script tries
// for about a minute, a second apart, then gives up and removes itself.
TEST(RemovalScript, RetriesTheUninstallerForAMinuteThenRemovesItsFolderAndItself) {
    const std::string script = RemovalScript("C:\\Savers\\Ocean\\remove.exe", "C:\\Savers\\Ocean");
    // The sixtieth failed delete jumps to Done before the ping, so 60 tries have 59 waits between
    // them. Without /s, rmdir removes only an empty folder.
    EXPECT_EQ(script,
              "set Tries=0\r\n"
              ":Repeat\r\n"
              "del /f \"C:\\Savers\\Ocean\\remove.exe\"\r\n"
              "if not exist \"C:\\Savers\\Ocean\\remove.exe\" goto Done\r\n"
              "set /a Tries+=1\r\n"
              "if %Tries%==60 goto Done\r\n"
              "ping -n 2 127.0.0.1 >nul\r\n"
              "goto Repeat\r\n"
              ":Done\r\n"
              "rmdir \"C:\\Savers\\Ocean\"\r\n"
              "del \"%~f0\"\r\n");
}

// In a batch file %% stands for one percent sign, while %TEMP% would expand. The script's own
// %Tries% and %~f0 stay single because they must expand.
TEST(RemovalScript, DoublesEveryPercentOfThePathsSoTheyMeanThemselves) {
    const std::string script = RemovalScript("C:\\100% Sea\\%TEMP%\\remove.exe", "C:\\100% Sea\\%TEMP%");
    EXPECT_EQ(script,
              "set Tries=0\r\n"
              ":Repeat\r\n"
              "del /f \"C:\\100%% Sea\\%%TEMP%%\\remove.exe\"\r\n"
              "if not exist \"C:\\100%% Sea\\%%TEMP%%\\remove.exe\" goto Done\r\n"
              "set /a Tries+=1\r\n"
              "if %Tries%==60 goto Done\r\n"
              "ping -n 2 127.0.0.1 >nul\r\n"
              "goto Repeat\r\n"
              ":Done\r\n"
              "rmdir \"C:\\100%% Sea\\%%TEMP%%\"\r\n"
              "del \"%~f0\"\r\n");
}

}  // namespace
