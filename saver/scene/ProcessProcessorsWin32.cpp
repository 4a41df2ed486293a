// The process's processors as Windows gives them.

#include <windows.h>

#include "saver/scene/LoadWorkers.h"

std::uint64_t ProcessProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    return static_cast<std::uint64_t>(process);
}
