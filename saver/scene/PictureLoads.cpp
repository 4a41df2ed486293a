#include "saver/scene/PictureLoads.h"

#include <process.h>

#include <algorithm>

#include "saver/picture/ExtractPicture.h"

namespace {

// Threads at work besides the window's own: each holds a decoded picture
// of up to kMaxDecodedPixels (and, for a progressive one, its
// coefficients) and two squares, and a 32-bit process has a couple of
// gigabytes for all.
constexpr int kMaxWorkers = 3;

int ProcessorCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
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
    if (surfaceReady) CloseHandle(surfaceReady);
    if (allDecoded) CloseHandle(allDecoded);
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
    // One processor gains nothing from a second thread.
    const int wanted = ProcessorCount() > 1 ? std::min(queued, kMaxWorkers) : 0;
    if (wanted > 0) {
        surfaceReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        allDecoded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    if (!surfaceReady || !allDecoded) return;  // Finish does it all
    for (; workerCount < wanted; ++workerCount) {
        const std::uintptr_t thread = _beginthreadex(nullptr, 0, &PictureLoads::Work, this, 0, nullptr);
        if (thread == 0) break;  // the others, or Finish, do the rest
        workers[static_cast<std::size_t>(workerCount)] = reinterpret_cast<HANDLE>(thread);
    }
}

void PictureLoads::SurfaceReady(std::int32_t maximum, HPALETTE scenePalette) {
    maxTextureSize = maximum;
    LetWorkersPrepare(!scenePalette);
}

void PictureLoads::LetWorkersPrepare(bool prepare) {
    if (!surfaceReady || WaitForSingleObject(surfaceReady, 0) == WAIT_OBJECT_0) return;
    prepareOnWorkers = prepare;
    SetEvent(surfaceReady);  // publishes the two fields above
}

unsigned __stdcall PictureLoads::Work(void* loads) {
    auto& self = *static_cast<PictureLoads*>(loads);
    self.DecodeWhileAny();
    WaitForSingleObject(self.surfaceReady, INFINITE);
    if (self.prepareOnWorkers) {
        WaitForSingleObject(self.allDecoded, INFINITE);
        TextureScratch scratch;  // its 24-bit square serves this worker's pictures of one edge
        self.PrepareWhileAny(scratch);
        ReleaseTextureScratch(scratch);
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

// Runs once every picture is decoded.
void PictureLoads::PrepareWhileAny(TextureScratch& scratch) {
    for (;;) {
        const LONG next = InterlockedIncrement(&prepareTaken) - 1;
        if (next >= queued) return;
        PictureSlot& picture = pictures[static_cast<std::size_t>(next)];
        if (!picture.bitmap) continue;
        PrepareTexture(window, picture, nullptr, scratch, maxTextureSize);
        // The picture keeps the image; the next one gets a new one.
        if (picture.textureSection == scratch.image) {
            scratch.image = nullptr;
            scratch.imagePixels = nullptr;
        }
    }
}

void PictureLoads::JoinWorkers() {
    if (workerCount > 0) WaitForMultipleObjects(static_cast<DWORD>(workerCount), workers.data(), TRUE, INFINITE);
    for (int w = 0; w < workerCount; ++w) CloseHandle(workers[static_cast<std::size_t>(w)]);
    workerCount = 0;
}

void PictureLoads::Finish(PictureSlot* slots) {
    DecodeWhileAny();
    if (prepareOnWorkers) {
        // The window's thread takes its share of the stretching too.
        WaitForSingleObject(allDecoded, INFINITE);
        TextureScratch scratch;
        PrepareWhileAny(scratch);
        ReleaseTextureScratch(scratch);
    }
    JoinWorkers();
    for (int q = 0; q < queued; ++q) {
        PictureSlot& picture = pictures[static_cast<std::size_t>(q)];
        if (!picture.bitmap && !picture.textureSection) continue;
        PictureSlot& slot = slots[slotOf[static_cast<std::size_t>(q)]];
        slot.bitmap = picture.bitmap;
        slot.textureEdge = picture.textureEdge;
        slot.textureSection = picture.textureSection;
        slot.texturePixels = picture.texturePixels;
        slot.pictureOffset = offsets[static_cast<std::size_t>(q)];
        picture = PictureSlot{};
    }
    queued = 0;
}
