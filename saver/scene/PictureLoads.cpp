#include "saver/scene/PictureLoads.h"

#include <system_error>
#include <utility>

#include "saver/picture/ExtractPicture.h"
#include "saver/scene/LoadWorkers.h"
#include "saver/scene/ShapeBuilder.h"
#include "saver/scene/TimingLog.h"

PictureLoads::~PictureLoads() {
    Say(TextureMaking{}, false);
    JoinWorkers();
    for (PictureSlot& picture : pictures) EmptySlot(picture);
}

void PictureLoads::Start(const char* path, const CreationLoads& loads, std::int32_t cover) {
    showFilePath = path;
    coverEdge = cover;
    for (int k = 0; k < kSlotCount; ++k) {
        if (!loads[static_cast<std::size_t>(k)].load) continue;
        offsets[static_cast<std::size_t>(queued)] = loads[static_cast<std::size_t>(k)].pictureOffset;
        slotOf[static_cast<std::size_t>(queued)] = k;
        ++queued;
    }
    const int wanted = LoadWorkersForProcess(queued);
    for (; workerCount < wanted; ++workerCount) {
        try {
            workers[static_cast<std::size_t>(workerCount)] = std::thread(&PictureLoads::Work, this);
        } catch (const std::system_error&) {
            break;  // the others, or Finish, do the rest
        }
    }
    LogTiming("load workers", workerCount);  // without any, Finish does it all
}

void PictureLoads::SurfaceReady(std::int32_t maximum, bool stretch) { Say(TextureMaking{maximum}, stretch); }

void PictureLoads::SurfaceReady(const TextureMaking& said, bool stretch) { Say(said, stretch); }

void PictureLoads::Say(const TextureMaking& said, bool stretch) {
    {
        std::lock_guard<std::mutex> held(lock);
        if (surfaceSaid) return;
        surfaceSaid = true;
        making = said;
        stretchOnWorkers = stretch;
    }
    changed.notify_all();
}

void PictureLoads::Work() {
    DecodeWhileAny();
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [this] { return surfaceSaid; });
    if (!stretchOnWorkers) return;
    // None is stretched while another thread still writes a picture.
    changed.wait(held, [this] { return decodedCount == queued; });
    for (;;) {
        changed.wait(held, [this] { return tokens > 0 || stretchTaken >= queued; });
        if (stretchTaken >= queued) return;
        Stretch(held, stretchTaken++);
    }
}

void PictureLoads::DecodeWhileAny() {
    for (;;) {
        int next = 0;
        {
            std::lock_guard<std::mutex> held(lock);
            next = decodeTaken++;
        }
        if (next >= queued) return;
        PictureSlot& picture = pictures[static_cast<std::size_t>(next)];
        picture.bitmap = ExtractPackedBitmap(showFilePath, offsets[static_cast<std::size_t>(next)], coverEdge);
        bool all = false;
        {
            std::lock_guard<std::mutex> held(lock);
            all = ++decodedCount == queued;
        }
        if (all) changed.notify_all();
    }
}

// The token is given back here when no image is made, else once the image
// is uploaded. The image replaces the packed bitmap, which is freed; one
// that cannot be had leaves the packed bitmap, for the GL thread to prepare
// once the others are gone.
void PictureLoads::Stretch(std::unique_lock<std::mutex>& held, int q) {
    --tokens;
    PictureSlot& picture = pictures[static_cast<std::size_t>(q)];
    // The last uploaded image's memory, when it has this picture's edge;
    // otherwise it goes first, so no more than the tokens' images are held.
    TextureScratch mine;
    if (picture.bitmap) {
        const std::int32_t edge = ImageEdgeFor(*picture.bitmap, making);
        if (spare.edge == edge && spare.levels == making.smooth) mine = std::move(spare);
        spare = TextureScratch{};
    }
    const TextureMaking said = making;
    held.unlock();
    const bool made = StretchSlotImage(picture, said, &mine);
    mine = TextureScratch{};
    held.lock();
    if (!made) ++tokens;
    settled[static_cast<std::size_t>(q)] = true;
    changed.notify_all();
}

// On the GL thread, with the context current: each image goes into its
// slot's texture object as soon as it is ready, so no image waits for the
// others. When none is ready this thread stretches one itself.
void PictureLoads::UploadAsReady(PictureSlot (&slots)[kSlotCount]) {
    std::array<bool, kSlotCount> done{};
    std::unique_lock<std::mutex> held(lock);
    for (int remaining = queued; remaining > 0;) {
        bool progressed = false;
        for (int q = 0; q < queued; ++q) {
            const auto k = static_cast<std::size_t>(q);
            if (done[k] || !settled[k]) continue;
            done[k] = true;
            --remaining;
            progressed = true;
            if (!pictures[k].texturePixels) continue;  // no picture, or left as a packed bitmap
            PictureSlot& slot = slots[slotOf[k]];
            held.unlock();
            slot.texturePixels = std::move(pictures[k].texturePixels);
            slot.textureEdge = pictures[k].textureEdge;
            slot.textureLevels = pictures[k].textureLevels;
            slot.pictureOffset = offsets[k];
            pictures[k] = PictureSlot{};
            LogTiming("texture image", slotOf[k]);
            TextureScratch uploaded;
            UploadSlotTexture(slot, &uploaded);
            LogTiming("texture object", slotOf[k]);
            held.lock();
            spare = std::move(uploaded);
            ++tokens;  // the image is gone
            changed.notify_all();
        }
        if (progressed || remaining == 0) continue;
        // Only a free token: the images holding the others wait for this thread.
        if (tokens > 0 && stretchTaken < queued) {
            Stretch(held, stretchTaken++);
            continue;
        }
        changed.wait(held);
    }
    spare = TextureScratch{};
}

void PictureLoads::JoinWorkers() {
    for (int w = 0; w < workerCount; ++w) workers[static_cast<std::size_t>(w)].join();
    workerCount = 0;
}

void PictureLoads::Finish(PictureSlot (&slots)[kSlotCount]) {
    DecodeWhileAny();
    Say(TextureMaking{}, false);
    bool stretch = false;
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [this] { return decodedCount == queued; });
        stretch = stretchOnWorkers;
    }
    if (stretch) UploadAsReady(slots);
    JoinWorkers();
    // What is left: packed bitmaps for PrepareSlotTextures and its one
    // scratch.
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
