#pragma once
// The screen-saver command line: "/s", "/p HWND", "/l HWND", "/c[:HWND]",
// "/a HWND", letters in either case after '-' or '/'; no argument at all
// opens the configuration without owner.

#include <cstdint>

enum class RunMode {
    FullScreen,
    Preview,
    Configure,         // owned by `window` when given, else the foreground window
    ConfigureNoOwner,  // no argument at all
    ChangePassword,
    Invalid,           // the program ends with exit code -1
};

struct RunRequest {
    RunMode mode = RunMode::Invalid;
    std::uintptr_t window = 0;  // decimal window handle from the command line
    bool hasWindow = false;
};

// The command line as the process got it: skips the program name (quoted or
// not) and returns the arguments behind it.
const char* SkipProgramName(const char* commandLine);

RunRequest ParseRunMode(const char* arguments);
