// The process's processors as Linux gives them: the calling thread's
// affinity, which a process bound with taskset shares. Only their count
// matters, so it comes back as that many low bits.

#include <sched.h>

#include "saver/scene/LoadWorkers.h"

std::uint64_t ProcessProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    const int count = CPU_COUNT(&set);
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}
