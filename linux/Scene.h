#pragma once
// The show in one GLX window: the portable scene core with the picture
// slots and their texture objects and display lists, driven the way the
// Windows scene window drives them (creation, motion ticks, a landed
// page's rest, the refill after it). The host owns the window, the
// context and the timers; every call here needs the context current.

#include <cstdint>
#include <string>

#include "saver/scene/PictureSlot.h"
#include "saver/scene/SceneCore.h"

class Scene {
public:
    Scene() = default;
    // Gives back the texture objects and the pictures; the context is current.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Reads the show afresh, decodes the pictures of the first view into
    // the slots and builds the lists. False, with one line in error, when
    // the file cannot be read or is no show.
    bool Create(const std::string& showPath, std::uint32_t seed, std::string& error);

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
    void LoadPictures(const CreationLoads& loads);

    SceneCore core;
    PictureSlot slots[kSlotCount];
    std::string showPath;
    std::int32_t maxTextureSize = 0;
};
