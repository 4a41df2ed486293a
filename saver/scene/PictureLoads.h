#pragma once
// The pictures of a view decoded side by side: each on a worker thread of
// its own, up to a few at once, while the scene window's thread goes on
// with its surface. Decoding takes the time of the slowest picture rather
// than the sum of them. Workers touch nothing but the show file and the
// packed bitmaps they make; the slots are filled on the window's thread.

#include <windows.h>

#include <array>
#include <cstdint>

#include "saver/scene/PrepareTexture.h"
#include "saver/show/PictureSequencing.h"

class PictureLoads {
public:
    PictureLoads() = default;
    PictureLoads(const PictureLoads&) = delete;
    PictureLoads& operator=(const PictureLoads&) = delete;
    // Waits for the workers and frees what no slot took.
    ~PictureLoads();

    // Starts decoding every planned load; showFilePath must stay valid
    // until Finish. Without worker threads Finish does all the work.
    void Start(const char* showFilePath, const CreationLoads& loads);

    // Decodes what no worker has taken yet, waits for the rest, and gives
    // each planned slot its packed bitmap and picture offset (a picture
    // that does not decode leaves its slot as it is).
    void Finish(PictureSlot* slots);

private:
    static unsigned __stdcall Work(void* loads);
    void DecodeWhileAny();
    void JoinWorkers();

    const char* showFilePath = nullptr;
    std::array<std::int32_t, kSlotCount> offsets{};
    std::array<int, kSlotCount> slotOf{};  // the slot of each queued load
    std::array<BitmapInfoHeader*, kSlotCount> decoded{};
    int queued = 0;
    volatile LONG taken = 0;  // loads handed out so far, to workers or Finish
    std::array<HANDLE, kSlotCount> workers{};
    int workerCount = 0;
};
