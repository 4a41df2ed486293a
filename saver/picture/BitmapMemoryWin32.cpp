#include "saver/picture/BitmapMemory.h"

#include <windows.h>

void* AllocateBitmapBlock(std::size_t size) { return GlobalAlloc(GPTR, size); }

void* ResizeBitmapBlock(void* block, std::size_t size) {
    // A fixed block reallocated with GMEM_MOVEABLE may move; the handle of a
    // fixed block is its address.
    return GlobalReAlloc(block, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
}

void ReleaseBitmapBlock(void* block) { GlobalFree(block); }
