/*
 * Decides how many workers share the loads, from the processors available, the number of loads and
 * an optional environment setting.
 */
#include "saver/scene/LoadWorkers.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>

int LoadWorkerCount(std::uint64_t affinityMask, int loads, int requested) {
    const int processors = static_cast<int>(std::bitset<64>(affinityMask).count());
    // One processor is left free by default; a requested 0 means no workers.
    const int wanted = requested >= 0 ? requested : processors - 1;
    return std::max(0, std::min({wanted, kMaxLoadWorkers, loads}));
}

int RequestedWorkers(const char* text) {
    if (!text || !*text) return -1;
    int count = 0;
    for (int i = 0; text[i]; ++i) {
        // At most two digits: "12" gives 12, while "100" or "4x" gives -1, the default.
        if (i >= 2 || text[i] < '0' || text[i] > '9') return -1;
        count = count * 10 + (text[i] - '0');
    }
    return count;
}

int LoadWorkersForProcess(int loads) {
    return LoadWorkerCount(ProcessProcessors(), loads, RequestedWorkers(std::getenv("FACETRY_LOAD_WORKERS")));
}
