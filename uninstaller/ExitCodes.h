#pragma once
// How a run of uninstaller.exe ended, as its exit code, for tools that run
// it silently and cannot see its messages.

enum UninstallExitCode : int {
    kExitRemoved = 0,         // the saver, its files, keys and the uninstaller go
    kExitCancelled = 1,       // No at the confirmation: nothing changed
    kExitNotRemoved = 2,      // no readable install log, a first entry that names no saver of
                              // this installation, or administrator rights refused: nothing changed
    kExitSomethingStays = 3,  // removed, but a file, key or the uninstaller itself stays
    kExitAlreadyRunning = 4,  // another run for the same folder is under way: nothing changed
};
