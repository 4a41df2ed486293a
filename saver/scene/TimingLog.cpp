#include "saver/scene/TimingLog.h"

#include <windows.h>

#include <cstdio>

namespace {

struct TimingLogFile {
    char path[MAX_PATH] = {};
    bool checked = false;
};

TimingLogFile g_log;

}  // namespace

void LogTiming(const char* step, int slot) {
    if (!g_log.checked) {
        g_log.checked = true;
        const DWORD length = GetEnvironmentVariableA("FACETRY_TIMING_LOG", g_log.path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) g_log.path[0] = '\0';
    }
    if (!g_log.path[0]) return;
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    std::FILE* file = std::fopen(g_log.path, "a");
    if (!file) return;
    const double seconds = static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
    if (slot >= 0)
        std::fprintf(file, "%.4f %s %d\n", seconds, step, slot);
    else
        std::fprintf(file, "%.4f %s\n", seconds, step);
    std::fclose(file);
}
