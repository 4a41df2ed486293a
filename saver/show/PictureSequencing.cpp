/*
 * Decides which picture offsets go into the slots of a scene's first view. For a gallery the
 * caller fills the order from the file, may shuffle it, and then has the slots planned from it; a
 * shape's slots are read straight from the table. The generator's state lives in its object, so
 * the same seed and order repeat the same shuffle.
 */
#include "saver/show/PictureSequencing.h"

#include <utility>

ShowMode ShowModeOf(std::int8_t faceCount) {
    const ShowModeEntry* entry = FindShowMode(faceCount);
    return entry ? entry->mode : ShowMode::Unknown;
}

int ShapeFaceCount(ShowMode mode) {
    for (const ShowModeEntry& entry : kShowModes)
        if (entry.mode == mode) return entry.faceCount;
    return 0;
}

int PseudoRandom::Next() {
    // Unsigned arithmetic wraps, which supplies the modulo 2^32. From state 1 the new state is
    // 2745024, and the value returned is 41.
    state = 214013u * state + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

int GalleryPictureCount(std::int32_t pictureCount) {
    if (pictureCount < 1) return 0;
    if (pictureCount > layout::kMaxGalleryPictures) return layout::kMaxGalleryPictures;
    return pictureCount;
}

void ReadPictureOrder(ShowFile& file, long tableOffset, int pictureCount, PictureOrder& order) {
    const int count = GalleryPictureCount(pictureCount);
    for (int k = 0; k < count; ++k) order[static_cast<std::size_t>(k)] = ReadPictureOffset(file, tableOffset, k);
}

void ShufflePictureOrder(PictureOrder& order, int pictureCount, bool titleFirst, PseudoRandom& random) {
    // Limits the count again, so the indexes below stay inside the order even for a raw count.
    const int count = GalleryPictureCount(pictureCount);
    for (int i = titleFirst ? 1 : 0; i < count; ++i) {
        const int r = random.Next();
        // i < count and i >= 1 with a title, so count - 1 is at least 1 here.
        const int j = titleFirst ? 1 + r % (count - 1) : r % count;
        std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
    }
}

int OrderPosition(std::int64_t k, int pictureCount) {
    if (pictureCount < 1) return -1;
    const std::int64_t position = k % pictureCount;
    // In C++ the remainder takes the sign of k: -1 with 5 pictures gives -1, moved up to 4.
    return static_cast<int>(position < 0 ? position + pictureCount : position);
}

CreationLoads PlanCreationSlots(ShowFile& file, ShowMode mode, long tableOffset, const PictureOrder& order,
                                int pictureCount) {
    CreationLoads loads{};
    if (mode == ShowMode::Gallery) {
        // No entry is tested for 0 in a gallery: each one is taken as a picture.
        for (int k = 0; k < 3; ++k) {
            // A gallery of 2 pictures fills the three slots from positions 0, 1, 0.
            const int position = OrderPosition(k, pictureCount);
            if (position < 0) continue;
            loads[static_cast<std::size_t>(k)] = {true, order[static_cast<std::size_t>(position)]};
        }
        return loads;
    }
    // A mode that is not in the table has a face count of 0, so nothing is read and all slots stay
    // empty.
    for (int k = 0; k < ShapeFaceCount(mode); ++k) {
        const std::int32_t offset = ReadPictureOffset(file, tableOffset, k);
        if (offset != 0) loads[static_cast<std::size_t>(k)] = {true, offset};
    }
    return loads;
}
