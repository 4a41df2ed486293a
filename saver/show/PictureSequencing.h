#pragma once
// Which picture of the show file goes into which picture slot when a scene
// window is created: the shape's faces straight from the picture table, the
// gallery's picture order (stored or shuffled).

#include <array>
#include <cstddef>
#include <cstdint>

#include "saver/show/ShowFile.h"
#include "saver/show/ShowModes.h"

inline constexpr int kSlotCount = 6;

// The mode of a faceCount, from the mode table; Unknown for any other.
ShowMode ShowModeOf(std::int8_t faceCount);

// Picture entries (and slots) a shape reads: 2, 5 or 6; 0 otherwise.
int ShapeFaceCount(ShowMode mode);

// The module's single generator of values 0 to 32767, seeded once per scene
// window: x = 214013 x + 2531011 modulo 2^32, value = bits 16 to 30 of x.
class PseudoRandom {
public:
    void Seed(std::uint32_t seed) { state = seed; }
    int Next();

private:
    std::uint32_t state = 0;
};

// The gallery's picture offsets, positions 0 to pictureCount - 1 in use.
using PictureOrder = std::array<std::int32_t, layout::kMaxGalleryPictures>;

// The number of pictures a gallery really uses: a count above what the
// order holds is cut to 1024, one below 1 is an empty gallery (0).
int GalleryPictureCount(std::int32_t pictureCount);

// Entries 0 to pictureCount - 1 of the table at tableOffset, in table order.
// pictureCount must come from GalleryPictureCount.
void ReadPictureOrder(ShowFile& file, long tableOffset, int pictureCount, PictureOrder& order);

// Swaps every position from 0 (1 with a title picture) with one drawn over
// the whole range; with a title picture position 0 never moves.
void ShufflePictureOrder(PictureOrder& order, int pictureCount, bool titleFirst, PseudoRandom& random);

// Order position k modulo pictureCount, never negative; -1 for a gallery
// without pictures.
int OrderPosition(std::int64_t k, int pictureCount);

// What one slot is to load at creation.
struct SlotLoad {
    bool load = false;
    std::int32_t pictureOffset = 0;
};
using CreationLoads = std::array<SlotLoad, kSlotCount>;

// The slots of the first view: a shape's faces from picture entries 0 to
// faceCount - 1 (an entry of 0 leaves its face without a picture); the
// gallery's slots 0, 1, 2 from order positions 0, 1, 2 modulo pictureCount.
CreationLoads PlanCreationSlots(ShowFile& file, ShowMode mode, long tableOffset, const PictureOrder& order,
                                int pictureCount);
