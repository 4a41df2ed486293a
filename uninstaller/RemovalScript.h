#pragma once
// The text of the removal script that deletes the uninstaller after it has
// ended, then its folder, then the script itself.

#include <string>
#include <string_view>

// A path without a drive: the root folder of the current drive.
inline constexpr char kRemovalScriptPath[] = "\\DelUS.bat";

// How often the script tries to delete the uninstaller, a second apart,
// before it gives up on a file that stays read-only to it or held open:
// about a minute, then it removes itself all the same.
inline constexpr int kRemovalTries = 60;

// The CR LF lines of the script for the uninstaller's module path and its
// folder (both already in the command interpreter's character set). Every
// "%" of a path is doubled, since the interpreter expands "%NAME%" in a
// script.
std::string RemovalScript(std::string_view modulePath, std::string_view folder);
