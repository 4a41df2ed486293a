/*
 * Appends timing lines to a file whose path is taken from the environment on the first call and
 * kept in g_log for the rest of the process.
 */
#include "saver/scene/TimingLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kLogPathSize = 260;

struct TimingLogFile {
    char path[kLogPathSize] = {};
    bool checked = false;
};

TimingLogFile g_log;

}  // namespace

void LogTiming(const char* step, int slot) {
    if (!g_log.checked) {
        // Set before the lookup, so an unset or overlong name also settles the matter: the path
        // stays empty and later calls return at once.
        g_log.checked = true;
        const char* named = std::getenv("FACETRY_TIMING_LOG");
        if (named && std::strlen(named) < kLogPathSize) std::snprintf(g_log.path, kLogPathSize, "%s", named);
    }
    if (!g_log.path[0]) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // Opened and closed for each line, so earlier lines are already handed over if the program
    // ends abruptly.
    std::FILE* file = std::fopen(g_log.path, "a");
    if (!file) return;
    if (slot >= 0)
        std::fprintf(file, "%.4f %s %d\n", seconds, step, slot);
    else
        std::fprintf(file, "%.4f %s\n", seconds, step);
    std::fclose(file);
}
