#pragma once
// What a gallery loads when its rest ends: the title picture leaves the
// order at the first refill, then slots 1 to 4 take the next four pictures.

#include <cstdint>

#include "saver/show/PictureSequencing.h"

// Removes the title picture at position 0: the others move down one place,
// the count drops by one and galleryPosition becomes -1.
void DropTitlePicture(PictureOrder& order, int& pictureCount, std::int32_t& galleryPosition);

// Slots 1 to 4 load order positions (galleryPosition + k) mod pictureCount;
// slots 0 and 5 stay empty. A gallery without pictures loads nothing.
CreationLoads PlanRefillSlots(const PictureOrder& order, int pictureCount, std::int32_t galleryPosition);

// A refill loads two pictures that are in view already (the landed page's
// back becomes the left page, the right page the new page's front). For
// each slot, the slot of the last view whose picture it loads again, or -1:
// heldOffsets gives each old slot's picture offset, 0 for none. Each old
// slot serves at most one new slot.
using SlotSources = std::array<int, kSlotCount>;
SlotSources ReturningPictures(const CreationLoads& loads, const std::array<std::int32_t, kSlotCount>& heldOffsets);
