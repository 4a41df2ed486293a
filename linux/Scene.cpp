#include "linux/Scene.h"

#include <GL/gl.h>

#include <array>

#include "saver/scene/FrameDrawing.h"
#include "saver/scene/GlState.h"
#include "saver/scene/Motion.h"
#include "saver/scene/ShapeBuilder.h"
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
    firstView = std::make_unique<PictureLoads>();
    firstView->Start(showPath.c_str(), PlanFirstView(core, file, head.pictureTableOffset));
    return true;
}

void Scene::CreateSurface() {
    maxTextureSize = MaxTextureSize();
    if (firstView) {
        firstView->SurfaceReady(maxTextureSize, true);
        firstView->Finish(slots);
        firstView.reset();
    }
    PrepareSlotTextures(slots, FirstViewSlotCount(core), maxTextureSize);
    BuildShapeLists(core.mode, slots, core.pictureCount);
    ApplyFixedTextureState();
}

void Scene::Resize(int width, int height) { SetViewState(width, height); }

bool Scene::Tick() {
    if (!TickScene(core)) return false;
    if (LandingRebuildsPages(core)) {
        BuildLandedRestingPages(slots);
        ApplyFixedTextureState();
    }
    return true;
}

// The pictures in view keep their textures, moved to their new slots; the
// others go before the new ones decode, so the two sets are never held.
void Scene::Refill() {
    std::array<std::int32_t, kSlotCount> held{};
    for (int j = 0; j < kSlotCount; ++j)
        if (slots[j].textureObject) held[static_cast<std::size_t>(j)] = slots[j].pictureOffset;
    const RefillPlan plan = PlanRefill(core, held);
    PictureSlot kept[kSlotCount];
    for (int k = 0; k < kSlotCount; ++k) {
        const int from = plan.keptFrom[static_cast<std::size_t>(k)];
        if (from < 0) continue;
        kept[k] = std::move(slots[from]);
        slots[from].textureObject = 0;
    }
    DeleteSlotTextures(slots);
    for (PictureSlot& slot : slots) EmptySlot(slot);
    CreationLoads fresh{};
    for (int k = 0; k < kSlotCount; ++k) {
        if (kept[k].textureObject)
            slots[k] = std::move(kept[k]);
        else
            fresh[static_cast<std::size_t>(k)] = plan.loads[static_cast<std::size_t>(k)];
    }
    PictureLoads pictures;
    pictures.Start(showPath.c_str(), fresh);
    pictures.SurfaceReady(maxTextureSize, true);
    pictures.Finish(slots);
    PrepareSlotTextures(slots, kSlotCount, maxTextureSize);
    BuildGalleryListsAfterRefill(slots);
    FinishRefill(core);
    ApplyFixedTextureState();
}

void Scene::Draw() const {
    DrawScene(CurrentFrame(core));
    glFlush();
}

unsigned Scene::MotionMilliseconds() const { return MotionPeriod(core.settings.slowMotion != 0); }

unsigned Scene::RestMilliseconds() const { return RestPeriod(core.settings.pageDelay); }
