#pragma once
// Where the show file lives: the saver's folder in the authoring tool's
// common application data area, else its registered install location, else
// the module's own folder; given in short (8.3) form where possible.

#include <windows.h>

#include "saver/show/PathText.h"

// Inputs of one lookup. The saver itself always uses its own module path and
// the system's shell folder library; tests pass their own.
struct ShowFolderLookup {
    const char* modulePath;
    const char* shellFolderLibrary = "SHFOLDER.DLL";
};

// Fills result (kPathSize) with the show folder ending in a backslash, or
// the empty text when the module path cannot be had. Returns result.
char* FindShowFolder(char* result);
char* FindShowFolderFor(const ShowFolderLookup& lookup, char* result);

// The running module's full path; false when it cannot be had whole.
bool GetModulePath(char (&path)[kPathSize]);

// The saver name from a file-system search on the module path (the long
// name up to its last dot). False, name empty, when there is none.
bool FormSaverName(const char* modulePath, char (&name)[kPathSize]);

// Show folder + saver name + ".dat", as each reader of the show file forms
// it; false (path empty) when there is no folder, no saver name, or no room.
bool BuildShowFilePath(char (&path)[kPathSize]);
