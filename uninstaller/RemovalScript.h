#pragma once
// The text of the removal script that deletes the uninstaller after it has
// ended, then its folder, then the script itself.

#include <string>
#include <string_view>

// The script lives in the user's temporary folder, which a user can always
// write and which is never the folder being removed: "DelUS" + the
// uninstaller's process ID (and a count when that name is taken) + ".bat".
inline constexpr char kRemovalScriptPrefix[] = "DelUS";
inline constexpr char kRemovalScriptPattern[] = "DelUS*.bat";

// How often the script tries to delete the uninstaller, a second apart,
// before it gives up on a file that stays read-only to it or held open:
// about a minute, then it removes itself all the same.
inline constexpr int kRemovalTries = 60;

// The CR LF lines of the script for the uninstaller's module path and its
// folder (both already in the command interpreter's character set). Every
// "%" of a path is doubled, since the interpreter expands "%NAME%" in a
// script. The script deletes itself by the full path it was started by.
std::string RemovalScript(std::string_view modulePath, std::string_view folder);
