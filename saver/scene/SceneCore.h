#pragma once
// The scene's own state and decisions, one per scene window and free of any
// window system: the show's settings and order, the angles, where the
// gallery stands, and what each timer tick, landing and refill does. The
// Win32 scene window (and any other host) owns one, keeps the pictures'
// textures, and carries out what the core decides.

#include <array>
#include <cstdint>

#include "saver/scene/FrameDrawing.h"
#include "saver/show/GalleryRefill.h"
#include "saver/show/PictureSequencing.h"
#include "saver/show/ShowFile.h"

struct SceneCore {
    std::uint32_t xAngle = 0, yAngle = 0, zAngle = 0, orbitAngle = 0, orbitTilt = 0;
    std::int32_t galleryPosition = 0;
    PseudoRandom random;

    ShowSettings settings;
    ShowMode mode = ShowMode::Unknown;
    int pictureCount = 0;  // the gallery's, cut to what the order holds
    PictureOrder order{};
};

// A fresh scene: the generator seeded (with the system's millisecond tick
// in the saver) and the orbit's tilt drawn, its first draw.
void StartScene(SceneCore& scene, std::uint32_t seed);

// The show file's half of a creation: the settings, the mode and the
// gallery's order, shuffled unless the show keeps it. The head, for the
// name and the picture table.
ShowHead ReadSceneShow(SceneCore& scene, ShowFile& file);

// The scene of another monitor shows the same show from another point, so
// that no two monitors show the same frame: view 0 (the primary monitor)
// leaves the scene as it is; for view k a gallery's order begins k spreads
// (two pictures each) later, without the title picture, which only the
// primary shows; a shape starts turned k x 180 + (k / 2) x 30 degrees about
// its y axis. Between ReadSceneShow and PlanFirstView.
void StartFromView(SceneCore& scene, int view);

// The slots of the first view, and how many of them the creation prepares.
CreationLoads PlanFirstView(const SceneCore& scene, ShowFile& file, long pictureTableOffset);
int FirstViewSlotCount(const SceneCore& scene);

// One tick of the motion timer: a shape spins and orbits, a gallery's page
// turns. True when the page has landed: the motion stops and the rest begins.
bool TickScene(SceneCore& scene);

// Whether a landing builds the resting pages again: not for the show's
// first page, which lands on the pages of the creation.
bool LandingRebuildsPages(const SceneCore& scene);

// What a refill does with the slots. Each new slot either keeps the
// texture of an old slot (a picture in view already) or loads its picture
// afresh; the others go.
struct RefillPlan {
    CreationLoads loads{};  // every slot's picture after the refill
    SlotSources keptFrom{};  // per new slot: the old slot whose texture it keeps, or -1
};

// The rest is over: the page angle starts its new turn, the title picture
// leaves the order at the first refill, and the plan for the slots whose
// old pictures are heldOffsets (0 for none).
RefillPlan PlanRefill(SceneCore& scene, const std::array<std::int32_t, kSlotCount>& heldOffsets);

// The new pages are built: the gallery moves on two pictures.
void FinishRefill(SceneCore& scene);

// What the next frame draws.
FrameInputs CurrentFrame(const SceneCore& scene);
