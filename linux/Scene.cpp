/*
 * Takes a show from its file to drawn frames. ReadShow fills the core that the later steps rely
 * on, StartPictures begins the first loads, and CreateSurface turns them into textures and shape
 * lists. After that Tick advances the scene, Draw paints it, and Refill exchanges pictures between
 * slots. ReadShow has to succeed first, and the GL steps need a current context.
 */
#include "linux/Scene.h"

#include <GL/gl.h>

#include <array>

#include "saver/scene/FrameDrawing.h"
#include "saver/scene/GlState.h"
#include "saver/scene/Motion.h"
#include "saver/scene/ShapeBuilder.h"
#include "saver/scene/SmoothTexture.h"
#include "saver/show/ShowFile.h"

// The texture objects and lists went with the rendering context, as on
// Windows; what is left is memory.
Scene::~Scene() {
    firstView.reset();
    for (PictureSlot& slot : slots) {
        slot.textureObject = 0;
        EmptySlot(slot);
    }
}

bool Scene::ReadShow(const std::string& path, std::uint32_t seed, std::string& error) {
    showPath = path;
    ShowFile file(showPath.c_str());
    if (!file.IsOpen()) {
        error = path + ": cannot be read";
        return false;
    }
    StartScene(core, seed);
    const ShowHead head = ReadSceneShow(core, file);
    if (core.mode == ShowMode::Unknown) {
        error = path + ": is not a show file (it names no shape)";
        return false;
    }
    // Kept because StartPictures opens the file anew and plans its first loads from this offset.
    pictureTableOffset = head.pictureTableOffset;
    return true;
}

// Smooth pictures decode no larger than their textures need.
void Scene::StartPictures(bool smooth, int width, int height) {
    const ShowSettings& settings = core.settings;
    making.smooth = smooth;
    making.screenEdge = ScreenTextureEdge(core.mode, settings.distanceIndex, settings.orbitOn != 0,
                                          settings.extraCopies, width, height);
    ShowFile file(showPath.c_str());
    firstView = std::make_unique<PictureLoads>();
    firstView->Start(showPath.c_str(), PlanFirstView(core, file, pictureTableOffset), CoverEdge());
}

// 0 stands for no limit from the screen. Resize does not touch screenEdge, so later refills still
// decode for the size that StartPictures was given.
std::int32_t Scene::CoverEdge() const { return making.smooth ? making.screenEdge : 0; }

void Scene::CreateSurface() {
    making.maxTextureSize = MaxTextureSize();
    // Without an earlier StartPictures the pictures load here, unsmoothed. CoverEdge is then 0, so
    // the zero width and height do not limit the decoding.
    if (!firstView) StartPictures(false, 0, 0);
    // making is handed over here, so its maximum texture size has to be filled in first.
    firstView->SurfaceReady(making, true);
    firstView->Finish(slots);
    firstView.reset();
    PrepareSlotTextures(slots, FirstViewSlotCount(core), making);
    BuildShapeLists(core.mode, slots, core.pictureCount);
    ApplyTextureState(making.smooth);
}

void Scene::Resize(int width, int height) { SetViewState(width, height); }

bool Scene::Tick() {
    if (!TickScene(core)) return false;
    // The resting pages are rebuilt only on a tick whose landing calls for it, and the texture
    // state is then applied again, as after the other builds.
    if (LandingRebuildsPages(core)) {
        BuildLandedRestingPages(slots);
        ApplyTextureState(making.smooth);
    }
    return true;
}

// The pictures in view keep their textures, moved to their new slots; the
// others go before the new ones decode, so the two sets are never held.
void Scene::Refill() {
    // Indexed by old slot; an entry stays 0 where the slot has no texture to keep.
    std::array<std::int32_t, kSlotCount> held{};
    for (int j = 0; j < kSlotCount; ++j)
        if (slots[j].textureObject) held[static_cast<std::size_t>(j)] = slots[j].pictureOffset;
    const RefillPlan plan = PlanRefill(core, held);
    PictureSlot kept[kSlotCount];
    for (int k = 0; k < kSlotCount; ++k) {
        // keptFrom runs from new slot to old: a 2 at index 0 moves old slot 2 into slot 0, and a
        // negative entry keeps nothing.
        const int from = plan.keptFrom[static_cast<std::size_t>(k)];
        if (from < 0) continue;
        kept[k] = std::move(slots[from]);
        // The old slot gives up the texture name, so DeleteSlotTextures below cannot delete a
        // texture that kept now holds.
        slots[from].textureObject = 0;
    }
    DeleteSlotTextures(slots);
    for (PictureSlot& slot : slots) EmptySlot(slot);
    CreationLoads fresh{};
    for (int k = 0; k < kSlotCount; ++k) {
        // Kept pictures go back only after all the slots are emptied, since a new slot may be
        // another picture's old one. Their entries in fresh stay blank, so only the remaining
        // slots get a planned load.
        if (kept[k].textureObject)
            slots[k] = std::move(kept[k]);
        else
            fresh[static_cast<std::size_t>(k)] = plan.loads[static_cast<std::size_t>(k)];
    }
    PictureLoads pictures;
    pictures.Start(showPath.c_str(), fresh, CoverEdge());
    pictures.SurfaceReady(making, true);
    pictures.Finish(slots);
    PrepareSlotTextures(slots, kSlotCount, making);
    BuildGalleryListsAfterRefill(slots);
    // The core is told last, once the textures and lists for the new pictures are in place.
    FinishRefill(core);
    ApplyTextureState(making.smooth);
}

void Scene::Draw() const {
    DrawScene(CurrentFrame(core));
    // This only sends the commands on their way; it does not swap the buffers.
    glFlush();
}

unsigned Scene::MotionMilliseconds() const { return MotionPeriod(core.settings.slowMotion != 0); }

unsigned Scene::RestMilliseconds() const { return RestPeriod(core.settings.pageDelay); }
