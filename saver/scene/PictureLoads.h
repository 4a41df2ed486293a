#pragma once
// The pictures of a view decoded and stretched side by side: up to a few
// worker threads take them one by one while the scene window's thread goes
// on with its surface, so a view takes about the time of its slowest
// pictures rather than the sum of them. The workers decode at once; they
// stretch once the surface has said how large a texture may be. They touch
// nothing but the show file, the packed bitmaps and the stretched squares
// they make; the window's thread widens each square into its one texture
// image and uploads it as soon as it is ready, so a single image and a
// single square are in flight however many workers there are.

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
    // Lets the workers go, waits for them and frees what no slot took.
    ~PictureLoads();

    // Starts decoding every planned load; showFilePath must stay valid
    // until Finish. Without worker threads Finish does all the work. The
    // workers are one less than the processors the process may use, at
    // most three; FACETRY_LOAD_WORKERS, when set to a count, replaces the
    // processors (tests run a show with and without workers).
    void Start(HWND window, const char* showFilePath, const CreationLoads& loads);

    // The surface is made: pictures may become texture images of at most
    // maxTextureSize. With a scene palette they stay packed bitmaps, for
    // the window's thread to prepare through the palette.
    void SurfaceReady(std::int32_t maxTextureSize, HPALETTE scenePalette);

    // Does what no worker has taken yet, waits for the rest, and hands each
    // planned slot its picture with its picture offset: a texture object
    // uploaded here, or a packed bitmap still to prepare (with a scene
    // palette, without workers, or when a worker could not make its
    // square). A picture that does not decode leaves its slot as it is.
    // Needs the rendering context current.
    void Finish(PictureSlot* slots);

private:
    static unsigned __stdcall Work(void* loads);
    void DecodeWhileAny();
    // Stretches the next picture nobody has taken; false when none is left.
    bool StretchNext();
    void UploadAsReady(PictureSlot* slots);
    void LetWorkersPrepare(bool prepare);
    void JoinWorkers();

    HWND window = nullptr;
    const char* showFilePath = nullptr;
    std::array<std::int32_t, kSlotCount> offsets{};
    std::array<int, kSlotCount> slotOf{};  // the slot of each queued load
    std::array<PictureSlot, kSlotCount> pictures{};
    std::array<StretchedPicture, kSlotCount> stretched{};
    std::array<volatile LONG, kSlotCount> settled{};  // 1 once stretched, or left as a packed bitmap
    int queued = 0;
    volatile LONG decodeTaken = 0, prepareTaken = 0;  // loads handed out so far
    volatile LONG decodedCount = 0;                     // decodes finished
    std::int32_t maxTextureSize = 0;
    bool prepareOnWorkers = false;
    // Manual-reset, each set once: the surface is made; every picture is
    // decoded (so none is prepared while another thread still writes it).
    HANDLE surfaceReady = nullptr, allDecoded = nullptr;
    // Auto-reset: a load has settled since the window's thread last looked.
    HANDLE loadSettled = nullptr;
    // A token for each square that may be in flight at once.
    HANDLE stretchTokens = nullptr;
    std::array<HANDLE, kSlotCount> workers{};
    int workerCount = 0;
};
