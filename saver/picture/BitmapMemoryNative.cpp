#include "saver/picture/BitmapMemory.h"

#include <cstdlib>
#include <cstring>

// Each block carries its size in front, as a global-memory block does, so
// that a resize knows how much to keep and what to zero.
namespace {

constexpr std::size_t kPrefix = alignof(std::max_align_t);

std::size_t& SizeOf(void* block) { return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kPrefix); }

}  // namespace

void* AllocateBitmapBlock(std::size_t size) {
    if (size > static_cast<std::size_t>(-1) - kPrefix) return nullptr;
    char* raw = static_cast<char*>(std::calloc(1, kPrefix + size));
    if (!raw) return nullptr;
    *reinterpret_cast<std::size_t*>(raw) = size;
    return raw + kPrefix;
}

void* ResizeBitmapBlock(void* block, std::size_t size) {
    // A fresh zeroed block and a copy: large zeroed blocks come untouched
    // from the system, so a big header over a short file costs no pages.
    void* moved = AllocateBitmapBlock(size);
    if (!moved) return nullptr;
    const std::size_t old = SizeOf(block);
    std::memcpy(moved, block, old < size ? old : size);
    ReleaseBitmapBlock(block);
    return moved;
}

void ReleaseBitmapBlock(void* block) {
    if (block) std::free(static_cast<char*>(block) - kPrefix);
}
