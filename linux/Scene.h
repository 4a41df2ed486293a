#pragma once
// The show in one GLX window: the portable scene core with the picture
// slots and their texture objects and display lists, driven the way the
// Windows scene window drives them (creation, motion ticks, a landed
// page's rest, the refill after it). The host owns the window, the
// context and the timers; every call but ReadShow needs the context current.

#include <cstdint>
#include <memory>
#include <string>

#include "saver/scene/PictureLoads.h"
#include "saver/scene/PictureSlot.h"
#include "saver/scene/SceneCore.h"

class Scene {
public:
    Scene() = default;
    // Frees the pictures; the GL objects go with the context, which the
    // host destroys first.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Reads the show afresh. False, with one line in error, when the file
    // cannot be read or is no show.
    bool ReadShow(const std::string& showPath, std::uint32_t seed, std::string& error);

    // Starts decoding the pictures of the first view, smooth ones made for
    // a window of this size, while the host makes its context current and
    // lays the window out.
    void StartPictures(bool smooth, int width, int height);

    // The context is current: the first view's pictures go into the slots'
    // texture objects and the lists are built. Without StartPictures, the
    // pictures decode here, unfiltered.
    void CreateSurface();

    void Resize(int width, int height);

    // One tick of the motion timer. True when a gallery's page has landed:
    // the motion stops and the page rests for RestMilliseconds().
    bool Tick();

    // The rest is over: the slots are refilled and the next page turns.
    void Refill();

    // Draws one frame into the back buffer; the host swaps.
    void Draw() const;

    unsigned MotionMilliseconds() const;
    unsigned RestMilliseconds() const;
    bool IsGallery() const { return core.mode == ShowMode::Gallery; }
    // The scene's generator: the songs draw their shuffles from it, after
    // the orbit tilt and the pictures.
    PseudoRandom& Random() { return core.random; }

private:
    std::int32_t CoverEdge() const;

    SceneCore core;
    PictureSlot slots[kSlotCount];
    std::string showPath;
    long pictureTableOffset = 0;
    TextureMaking making;
    std::unique_ptr<PictureLoads> firstView;  // from StartPictures to CreateSurface
};
