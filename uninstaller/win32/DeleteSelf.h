#pragma once
// The uninstaller's own removal, in two steps, so that the run knows whether
// the uninstaller will go before it tells the user what was removed:
// Prepare writes the removal script and starts its command interpreter
// suspended; Release lets it run, as the last thing before the end.

#include <windows.h>

#include <string>

class SelfRemoval {
public:
    SelfRemoval() = default;
    // Unreleased, the suspended interpreter is ended and the script deleted.
    ~SelfRemoval();
    SelfRemoval(const SelfRemoval&) = delete;
    SelfRemoval& operator=(const SelfRemoval&) = delete;

    // Writes the script into the temporary folder and starts the command
    // interpreter on it, suspended. False, leaving nothing behind, when the
    // uninstaller's path cannot be written in the interpreter's character
    // set (not even as its short form) or the script cannot be written or
    // started.
    bool Prepare();
    // Lets the script run at idle priority while this process ends at high
    // priority; the script deletes the uninstaller's file and folder once
    // this process has ended. Nothing happens after a failed Prepare.
    void Release();

private:
    std::wstring scriptPath;
    PROCESS_INFORMATION child{};
};
