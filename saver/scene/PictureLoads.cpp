#include "saver/scene/PictureLoads.h"

#include <process.h>

#include <algorithm>

#include "saver/picture/ExtractPicture.h"

namespace {

// Decoders at once besides the window's own thread: each holds a decoded
// picture of up to kMaxDecodedPixels (and, for a progressive one, its
// coefficients), and a 32-bit process has a couple of gigabytes for all.
constexpr int kMaxWorkers = 3;

int ProcessorCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
}

}  // namespace

PictureLoads::~PictureLoads() {
    JoinWorkers();
    for (BitmapInfoHeader*& bitmap : decoded)
        if (bitmap) FreeBitmap(bitmap);
}

void PictureLoads::Start(const char* path, const CreationLoads& loads) {
    showFilePath = path;
    for (int k = 0; k < kSlotCount; ++k) {
        if (!loads[static_cast<std::size_t>(k)].load) continue;
        offsets[static_cast<std::size_t>(queued)] = loads[static_cast<std::size_t>(k)].pictureOffset;
        slotOf[static_cast<std::size_t>(queued)] = k;
        ++queued;
    }
    // One processor gains nothing from a second thread.
    const int wanted = ProcessorCount() > 1 ? std::min(queued, kMaxWorkers) : 0;
    for (; workerCount < wanted; ++workerCount) {
        const std::uintptr_t thread = _beginthreadex(nullptr, 0, &PictureLoads::Work, this, 0, nullptr);
        if (thread == 0) break;  // the rest is decoded by Finish
        workers[static_cast<std::size_t>(workerCount)] = reinterpret_cast<HANDLE>(thread);
    }
}

unsigned __stdcall PictureLoads::Work(void* loads) {
    static_cast<PictureLoads*>(loads)->DecodeWhileAny();
    return 0;
}

void PictureLoads::DecodeWhileAny() {
    for (;;) {
        const LONG next = InterlockedIncrement(&taken) - 1;
        if (next >= queued) return;
        decoded[static_cast<std::size_t>(next)] = ExtractPackedBitmap(showFilePath, offsets[static_cast<std::size_t>(next)]);
    }
}

void PictureLoads::JoinWorkers() {
    if (workerCount > 0) WaitForMultipleObjects(static_cast<DWORD>(workerCount), workers.data(), TRUE, INFINITE);
    for (int w = 0; w < workerCount; ++w) CloseHandle(workers[static_cast<std::size_t>(w)]);
    workerCount = 0;
}

void PictureLoads::Finish(PictureSlot* slots) {
    DecodeWhileAny();
    JoinWorkers();
    for (int q = 0; q < queued; ++q) {
        BitmapInfoHeader*& bitmap = decoded[static_cast<std::size_t>(q)];
        if (!bitmap) continue;
        PictureSlot& slot = slots[slotOf[static_cast<std::size_t>(q)]];
        slot.bitmap = bitmap;
        slot.pictureOffset = offsets[static_cast<std::size_t>(q)];
        bitmap = nullptr;
    }
    queued = 0;
    taken = 0;
}
