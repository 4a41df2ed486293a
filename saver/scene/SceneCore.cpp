/*
 * Keeps one scene's angles, picture order and gallery position, and decides what a timer tick or a
 * refill changes, leaving windows and textures to the caller. StartScene comes first, since it
 * wipes the state and seeds the generator that ReadSceneShow shuffles with; StartFromView then
 * turns or rotates what was read. Afterwards ticks move the angles, and in a gallery PlanRefill
 * and FinishRefill bracket each change of pages.
 */
#include "saver/scene/SceneCore.h"

#include <algorithm>

#include "saver/scene/Motion.h"

void StartScene(SceneCore& scene, std::uint32_t seed) {
    scene = SceneCore{};
    scene.random.Seed(seed);
    scene.orbitTilt = static_cast<std::uint32_t>(scene.random.Next() % 360);
}

ShowHead ReadSceneShow(SceneCore& scene, ShowFile& file) {
    const ShowHead head = ReadShowHead(file);
    scene.settings = head.settings;
    scene.mode = ShowModeOf(head.settings.faceCount);
    if (scene.mode == ShowMode::Gallery) {
        scene.galleryPosition = 0;
        scene.pictureCount = GalleryPictureCount(head.settings.pictureCount);
        ReadPictureOrder(file, head.pictureTableOffset, scene.pictureCount, scene.order);
        if (!head.settings.keepOrder)
            ShufflePictureOrder(scene.order, scene.pictureCount, head.settings.titleFirst != 0, scene.random);
    }
    return head;
}

void StartFromView(SceneCore& scene, int view) {
    if (view <= 0) return;
    if (scene.mode != ShowMode::Gallery) {
        // Views 1, 2, 3 and 4 start at 180, 30, 210 and 60 degrees: for view 3, 540 + 30 = 570,
        // less 360.
        scene.yAngle = static_cast<std::uint32_t>(view * 180 + view / 2 * 30) % 360;
        return;
    }
    if (scene.settings.titleFirst != 0) {
        std::int32_t position = 0;
        DropTitlePicture(scene.order, scene.pictureCount, position);
        // Cleared so that PlanRefill does not drop a second picture at the first refill.
        scene.settings.titleFirst = 0;
    }
    // An empty order would make the remainder below divide by zero.
    if (scene.pictureCount < 2) return;
    // With 5 pictures, view 3 gives 6 % 5 = 1, so the order begins at its second picture. Only the
    // first pictureCount entries rotate; the unused tail stays put.
    const int first = static_cast<int>((2LL * view) % scene.pictureCount);
    std::rotate(scene.order.begin(), scene.order.begin() + first, scene.order.begin() + scene.pictureCount);
}

CreationLoads PlanFirstView(const SceneCore& scene, ShowFile& file, long pictureTableOffset) {
    return PlanCreationSlots(file, scene.mode, pictureTableOffset, scene.order, scene.pictureCount);
}

int FirstViewSlotCount(const SceneCore& scene) {
    return scene.mode == ShowMode::Gallery ? 3 : ShapeFaceCount(scene.mode);
}

bool TickScene(SceneCore& scene) {
    if (scene.mode != ShowMode::Gallery) {
        scene.xAngle = StepShapeAngle(scene.xAngle, scene.settings.spinXStep);
        scene.yAngle = StepShapeAngle(scene.yAngle, scene.settings.spinYStep);
        scene.zAngle = StepShapeAngle(scene.zAngle, scene.settings.spinZStep);
        scene.orbitAngle = StepShapeAngle(scene.orbitAngle, scene.settings.orbitStep);
        return false;
    }
    // A gallery keeps its page angle in yAngle, the field a shape spins with.
    const PageTick tick = StepPageAngle(scene.yAngle, scene.settings.pageStep);
    scene.yAngle = tick.yAngle;
    return tick.landed;
}

bool LandingRebuildsPages(const SceneCore& scene) { return scene.galleryPosition != 0; }

RefillPlan PlanRefill(SceneCore& scene, const std::array<std::int32_t, kSlotCount>& heldOffsets) {
    scene.yAngle = PageAngleAfterRest(scene.settings.pageStep);
    // Must precede the planning below, which reads the order and position this changes.
    if (scene.settings.titleFirst != 0 && scene.galleryPosition == 0)
        DropTitlePicture(scene.order, scene.pictureCount, scene.galleryPosition);
    // A gallery with no picture left plans no load: all pages go untextured.
    RefillPlan plan;
    plan.loads = PlanRefillSlots(scene.order, scene.pictureCount, scene.galleryPosition);
    plan.keptFrom = ReturningPictures(plan.loads, heldOffsets);
    return plan;
}

// Kept apart from PlanRefill, which plans from the position before this step; each plan needs
// exactly one call.
void FinishRefill(SceneCore& scene) { scene.galleryPosition += 2; }

FrameInputs CurrentFrame(const SceneCore& scene) {
    FrameInputs frame;
    frame.mode = scene.mode;
    frame.distanceIndex = scene.settings.distanceIndex;
    frame.orbitOn = scene.settings.orbitOn != 0;
    frame.extraCopies = scene.settings.extraCopies;
    frame.galleryTilt = scene.settings.galleryTilt;
    frame.xAngle = scene.xAngle;
    frame.yAngle = scene.yAngle;
    frame.zAngle = scene.zAngle;
    frame.orbitAngle = scene.orbitAngle;
    frame.orbitTilt = scene.orbitTilt;
    return frame;
}
