#pragma once
// The text of the removal script that deletes the uninstaller after it has
// ended, then its folder, then the script itself.

#include <string>
#include <string_view>

// A path without a drive: the root folder of the current drive.
inline constexpr char kRemovalScriptPath[] = "\\DelUS.bat";

// The five CR LF lines of the script for the uninstaller's module path and
// its folder (both already in the command interpreter's character set).
// Every "%" is doubled, since the interpreter expands "%NAME%" in a script.
std::string RemovalScript(std::string_view modulePath, std::string_view folder);
