// A display settings module for a system that has none (Wine has no
// desk.cpl): it keeps what "rundll32 desk.cpl,InstallScreenSaver FILE" asks
// it to install in a file of the temporary folder, where a test reads what
// the setup's finish page started.

#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) void CALLBACK InstallScreenSaverA(HWND, HINSTANCE, LPSTR commandLine, int) {
    char folder[MAX_PATH] = {};
    if (!GetTempPathA(MAX_PATH, folder)) return;
    char path[MAX_PATH + 64] = {};
    std::snprintf(path, sizeof path, "%sfacetry-install-screen-saver.txt", folder);
    if (FILE* out = std::fopen(path, "wb")) {
        std::fputs(commandLine ? commandLine : "", out);
        std::fclose(out);
    }
}
