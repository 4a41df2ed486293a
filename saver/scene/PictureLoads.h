#pragma once
// The pictures of a view decoded and stretched side by side: up to a few
// worker threads take them one by one while the scene's GL thread goes on
// with its surface, so a view takes about the time of its slowest pictures
// rather than the sum of them. The workers decode at once; they stretch
// once the surface has said how large a texture may be. They touch nothing
// but the show file, the packed bitmaps and the texture images they make;
// the GL thread uploads each image as soon as it is ready, so at most
// kImagesInFlight images are held however many workers there are. Free of
// any window system: std::thread, one mutex and one condition variable.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "saver/scene/PictureSlot.h"
#include "saver/show/PictureSequencing.h"

// Texture images stretched and not yet uploaded, at most. With one, the
// workers never hold more than the GL thread alone would: a second image
// of 4096² is 64 MB more at the peak (measured, e2e_large_pictures), which
// a 32-bit process cannot spare, so the next stretch waits for the upload.
inline constexpr int kImagesInFlight = 1;

class PictureLoads {
public:
    PictureLoads() = default;
    PictureLoads(const PictureLoads&) = delete;
    PictureLoads& operator=(const PictureLoads&) = delete;
    // Lets the workers go, waits for them and frees what no slot took.
    ~PictureLoads();

    // Starts decoding every planned load; showFilePath must stay valid
    // until Finish. The workers are LoadWorkersForProcess's count (none
    // when a thread cannot be had); without any, Finish does all the work.
    // With a coverEdge, pictures decode at the largest reduction that still
    // covers a texture of that edge (smooth images made for the screen).
    void Start(const char* showFilePath, const CreationLoads& loads, std::int32_t coverEdge = 0);

    // The surface is made: pictures may become texture images of at most
    // maxTextureSize. Without stretchOnWorkers (a scene palette, whose
    // stretch belongs to the window's thread) they stay packed bitmaps.
    void SurfaceReady(std::int32_t maxTextureSize, bool stretchOnWorkers);
    // The same, the images made as `making` says.
    void SurfaceReady(const TextureMaking& making, bool stretchOnWorkers);

    // Does what no worker has taken yet, waits for the rest, and hands each
    // planned slot its picture with its picture offset: a texture object
    // uploaded here, or a packed bitmap still to prepare (without
    // stretchOnWorkers, or when a worker could not have its image). A
    // picture that does not decode leaves its slot as it is. Needs the
    // rendering context current; SurfaceReady not called counts as a
    // surface without stretches on the workers.
    void Finish(PictureSlot (&slots)[kSlotCount]);

private:
    void Work();
    void DecodeWhileAny();
    // The surface's say, given once.
    void Say(const TextureMaking& making, bool stretchOnWorkers);
    // With the lock held and a token taken: stretches load q outside the
    // lock and marks it settled.
    void Stretch(std::unique_lock<std::mutex>& held, int q);
    void UploadAsReady(PictureSlot (&slots)[kSlotCount]);
    void JoinWorkers();

    const char* showFilePath = nullptr;
    std::int32_t coverEdge = 0;
    // Set by Start before any worker runs, read-only afterwards.
    std::array<std::int32_t, kSlotCount> offsets{};
    std::array<int, kSlotCount> slotOf{};  // the slot of each queued load
    int queued = 0;
    // Each written by the one thread that took its load; handed on through
    // the lock (decodedCount, settled).
    std::array<PictureSlot, kSlotCount> pictures{};

    std::mutex lock;
    std::condition_variable changed;
    // Guarded by lock:
    int decodeTaken = 0, decodedCount = 0, stretchTaken = 0;
    bool surfaceSaid = false, stretchOnWorkers = false;
    TextureMaking making;
    int tokens = kImagesInFlight;  // images that may be made before others are uploaded
    std::array<bool, kSlotCount> settled{};  // stretched, or left as a packed bitmap
    TextureScratch spare;  // the last uploaded image's memory, for the next of its edge

    std::array<std::thread, kSlotCount> workers{};
    int workerCount = 0;
};
