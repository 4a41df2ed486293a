#include "saver/scene/PictureLoads.h"

#include <process.h>

#include "saver/picture/ExtractPicture.h"
#include "saver/scene/LoadWorkers.h"
#include "saver/scene/ShapeBuilder.h"
#include "saver/scene/TimingLog.h"

namespace {

// Pictures stretched and not yet widened, at most: each holds a square,
// and the system's stretch a buffer of about a picture while it runs. With
// one, the workers never hold more than the window's thread alone would;
// the next stretch still runs while the last image is uploaded.
constexpr LONG kSquaresInFlight = 1;

// The processors this process may run on, as a mask; a machine of more
// processors than the process is given must not get more threads.
std::uint64_t ProcessProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    return static_cast<std::uint64_t>(process);
}

int RequestedWorkerCount() {
    char text[8] = {};
    const DWORD length = GetEnvironmentVariableA("FACETRY_LOAD_WORKERS", text, sizeof text);
    if (length == 0 || length >= sizeof text) return -1;
    return RequestedWorkers(text);
}

void ReleasePicture(PictureSlot& picture) {
    if (picture.bitmap) FreeBitmap(picture.bitmap);
    if (picture.textureSection) DeleteObject(picture.textureSection);
    picture = PictureSlot{};
}

}  // namespace

PictureLoads::~PictureLoads() {
    LetWorkersPrepare(false);
    JoinWorkers();
    for (PictureSlot& picture : pictures) ReleasePicture(picture);
    for (StretchedPicture& square : stretched) ReleaseStretchedPicture(square);
    if (surfaceReady) CloseHandle(surfaceReady);
    if (allDecoded) CloseHandle(allDecoded);
    if (loadSettled) CloseHandle(loadSettled);
    if (stretchTokens) CloseHandle(stretchTokens);
}

void PictureLoads::Start(HWND scene, const char* path, const CreationLoads& loads) {
    window = scene;
    showFilePath = path;
    for (int k = 0; k < kSlotCount; ++k) {
        if (!loads[static_cast<std::size_t>(k)].load) continue;
        offsets[static_cast<std::size_t>(queued)] = loads[static_cast<std::size_t>(k)].pictureOffset;
        slotOf[static_cast<std::size_t>(queued)] = k;
        ++queued;
    }
    const int wanted = LoadWorkerCount(ProcessProcessors(), queued, RequestedWorkerCount());
    if (wanted > 0) {
        surfaceReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        allDecoded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        loadSettled = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        stretchTokens = CreateSemaphoreA(nullptr, kSquaresInFlight, kSquaresInFlight, nullptr);
    }
    if (surfaceReady && allDecoded && loadSettled && stretchTokens) {
        for (; workerCount < wanted; ++workerCount) {
            const std::uintptr_t thread = _beginthreadex(nullptr, 0, &PictureLoads::Work, this, 0, nullptr);
            if (thread == 0) break;  // the others, or Finish, do the rest
            workers[static_cast<std::size_t>(workerCount)] = reinterpret_cast<HANDLE>(thread);
        }
    }
    LogTiming("load workers", workerCount);  // without any, Finish does it all
}

void PictureLoads::SurfaceReady(std::int32_t maximum, HPALETTE scenePalette) {
    maxTextureSize = maximum;
    LetWorkersPrepare(!scenePalette);
}

void PictureLoads::LetWorkersPrepare(bool prepare) {
    if (!surfaceReady || WaitForSingleObject(surfaceReady, 0) == WAIT_OBJECT_0) return;
    prepareOnWorkers = prepare && loadSettled && stretchTokens;
    SetEvent(surfaceReady);  // publishes the two fields above
}

unsigned __stdcall PictureLoads::Work(void* loads) {
    auto& self = *static_cast<PictureLoads*>(loads);
    self.DecodeWhileAny();
    WaitForSingleObject(self.surfaceReady, INFINITE);
    if (self.prepareOnWorkers) {
        WaitForSingleObject(self.allDecoded, INFINITE);
        for (;;) {
            WaitForSingleObject(self.stretchTokens, INFINITE);
            if (!self.StretchNext()) break;
        }
        ReleaseSemaphore(self.stretchTokens, 1, nullptr);
    }
    return 0;
}

void PictureLoads::DecodeWhileAny() {
    for (;;) {
        const LONG next = InterlockedIncrement(&decodeTaken) - 1;
        if (next >= queued) return;
        PictureSlot& picture = pictures[static_cast<std::size_t>(next)];
        picture.bitmap = ExtractPackedBitmap(showFilePath, offsets[static_cast<std::size_t>(next)]);
        if (InterlockedIncrement(&decodedCount) == queued && allDecoded) SetEvent(allDecoded);
    }
}

// Runs once every picture is decoded, holding a stretch token (given back
// here when no square is made, else once the square is widened; with none
// left to take, the caller keeps it). The square replaces the packed
// bitmap, which is freed; one that cannot be made leaves the packed bitmap.
bool PictureLoads::StretchNext() {
    const LONG next = InterlockedIncrement(&prepareTaken) - 1;
    if (next >= queued) return false;
    const auto q = static_cast<std::size_t>(next);
    if (!StretchPicture(window, pictures[q], maxTextureSize, stretched[q])) ReleaseSemaphore(stretchTokens, 1, nullptr);
    InterlockedExchange(&settled[q], 1);
    SetEvent(loadSettled);
    return true;
}

// On the window's thread, with the context current: each square becomes
// the one texture image in turn and goes into its slot's texture object at
// once, so no image waits for the others. When no square is ready the
// window's thread stretches one itself.
void PictureLoads::UploadAsReady(PictureSlot* slots) {
    TextureScratch scratch;
    std::array<bool, kSlotCount> done{};
    for (int remaining = queued; remaining > 0;) {
        bool progressed = false;
        for (int q = 0; q < queued; ++q) {
            const auto k = static_cast<std::size_t>(q);
            if (done[k] || InterlockedCompareExchange(&settled[k], 1, 1) != 1) continue;
            done[k] = true;
            --remaining;
            progressed = true;
            if (!stretched[k].square) continue;  // no picture, or left as a packed bitmap
            PictureSlot& slot = slots[slotOf[k]];
            WidenStretchedPicture(window, stretched[k], slot, scratch);
            ReleaseSemaphore(stretchTokens, 1, nullptr);  // the square is gone
            LogTiming("texture image", slotOf[k]);
            if (slot.textureSection) UploadSlotTexture(slot, scratch);
            LogTiming("texture object", slotOf[k]);
            slot.pictureOffset = offsets[k];
        }
        if (progressed || remaining == 0) continue;
        // Only a free token: the squares holding them wait for this thread.
        if (WaitForSingleObject(stretchTokens, 0) == WAIT_OBJECT_0) {
            if (StretchNext()) continue;
            ReleaseSemaphore(stretchTokens, 1, nullptr);
        }
        WaitForSingleObject(loadSettled, INFINITE);
    }
    ReleaseTextureScratch(scratch);
}

void PictureLoads::JoinWorkers() {
    if (workerCount > 0) WaitForMultipleObjects(static_cast<DWORD>(workerCount), workers.data(), TRUE, INFINITE);
    for (int w = 0; w < workerCount; ++w) CloseHandle(workers[static_cast<std::size_t>(w)]);
    workerCount = 0;
}

void PictureLoads::Finish(PictureSlot* slots) {
    DecodeWhileAny();
    if (prepareOnWorkers) {
        WaitForSingleObject(allDecoded, INFINITE);
        UploadAsReady(slots);
    }
    JoinWorkers();
    // What is left: packed bitmaps for PrepareSlotTextures and its one pair
    // of squares.
    for (int q = 0; q < queued; ++q) {
        PictureSlot& picture = pictures[static_cast<std::size_t>(q)];
        if (!picture.bitmap) continue;
        PictureSlot& slot = slots[slotOf[static_cast<std::size_t>(q)]];
        slot.bitmap = picture.bitmap;
        slot.pictureOffset = offsets[static_cast<std::size_t>(q)];
        picture = PictureSlot{};
    }
    queued = 0;
}
