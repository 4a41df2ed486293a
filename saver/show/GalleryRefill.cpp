/*
 * Plans a gallery's refill: the title picture is dropped, the next four pictures are assigned to
 * slots, and pictures already held are matched to the slots that need them again. The caller holds
 * the order, count and position between calls.
 */
#include "saver/show/GalleryRefill.h"

#include <algorithm>

void DropTitlePicture(PictureOrder& order, int& pictureCount, std::int32_t& galleryPosition) {
    if (pictureCount > 0) {
        std::copy(order.begin() + 1, order.begin() + pictureCount, order.begin());
        order[static_cast<std::size_t>(pictureCount - 1)] = 0;
        --pictureCount;
    }
    // The refill plan adds 1 to 4 to this, so slot 1 then takes position 0.
    galleryPosition = -1;
}

CreationLoads PlanRefillSlots(const PictureOrder& order, int pictureCount, std::int32_t galleryPosition) {
    CreationLoads loads{};
    for (int k = 1; k <= 4; ++k) {
        // With 3 pictures and galleryPosition -1, slots 1 to 4 get positions 0, 1, 2, 0.
        const int position = OrderPosition(static_cast<std::int64_t>(galleryPosition) + k, pictureCount);
        if (position < 0) continue;
        loads[static_cast<std::size_t>(k)] = {true, order[static_cast<std::size_t>(position)]};
    }
    return loads;
}

SlotSources ReturningPictures(const CreationLoads& loads, const std::array<std::int32_t, kSlotCount>& heldOffsets) {
    SlotSources sources;
    sources.fill(-1);
    std::array<bool, kSlotCount> taken{};
    for (std::size_t k = 0; k < loads.size(); ++k) {
        // An offset of 0 must not be matched, since in heldOffsets it marks a slot without a
        // picture.
        if (!loads[k].load || loads[k].pictureOffset == 0) continue;
        for (std::size_t j = 0; j < heldOffsets.size(); ++j)
            if (!taken[j] && heldOffsets[j] == loads[k].pictureOffset) {
                taken[j] = true;
                sources[k] = static_cast<int>(j);
                break;
            }
    }
    return sources;
}
