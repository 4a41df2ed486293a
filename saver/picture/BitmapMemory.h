#pragma once
// The packed bitmap's memory: a fixed, zero-filled block that can be
// enlarged (and may move). Global memory on Windows, so the block is what
// the drawing calls expect; an equivalent heap block natively.

#include <cstddef>

// Zero-filled; null on failure.
void* AllocateBitmapBlock(std::size_t size);

// Resizes the block, possibly moving it; bytes beyond the old size are zero.
// Null on failure, and the old block is then still valid.
void* ResizeBitmapBlock(void* block, std::size_t size);

void ReleaseBitmapBlock(void* block);
