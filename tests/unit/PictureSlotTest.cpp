// A slot's packed bitmap becomes its texture image without any window
// system: the edge the GL allows, the stretch's texels, the packed bitmap
// freed, and the scratch image handed from picture to picture of one edge.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "saver/picture/BitmapMemory.h"
#include "saver/scene/PictureSlot.h"
#include "saver/scene/SmoothTexture.h"
#include "saver/scene/TextureStretch.h"

namespace {

// A packed bitmap of bitCount bits, its pixel bytes counted up from seed,
// in the block FreeBitmap releases.
BitmapInfoHeader* PackedBitmap(int width, int height, std::uint16_t bitCount = 24, std::uint8_t seed = 1) {
    const std::size_t stride = (static_cast<std::size_t>(width) * bitCount / 8 + 3) / 4 * 4;
    const std::size_t table = bitCount <= 8 ? (std::size_t{1} << bitCount) * 4 : 0;
    auto* block = static_cast<std::uint8_t*>(AllocateBitmapBlock(40 + table + stride * static_cast<std::size_t>(height)));
    auto* header = reinterpret_cast<BitmapInfoHeader*>(block);
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = bitCount;
    header->biSizeImage = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height));
    std::uint8_t* bits = block + 40 + table;
    for (std::size_t i = 0; i < stride * static_cast<std::size_t>(height); ++i)
        bits[i] = static_cast<std::uint8_t>(seed + i * 7);
    return header;
}

// What the stretch makes of the same picture, for comparison.
std::vector<std::uint32_t> Expected(const BitmapInfoHeader* bitmap, int edge) {
    std::vector<std::uint32_t> square(static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge));
    const std::size_t stride = (static_cast<std::size_t>(bitmap->biWidth) * 3 + 3) / 4 * 4;
    StretchToSquare(static_cast<const std::uint8_t*>(BitmapBits(bitmap)), bitmap->biWidth, bitmap->biHeight, stride,
                    square.data(), edge);
    return square;
}

std::vector<std::uint32_t> ImageOf(const PictureSlot& slot) {
    const std::size_t count = static_cast<std::size_t>(slot.textureEdge) * static_cast<std::size_t>(slot.textureEdge);
    return {slot.texturePixels.get(), slot.texturePixels.get() + count};
}

struct ImageCase {
    const char* name;
    int width, height;
    std::uint16_t bitCount;
    std::int32_t maxTextureSize;
    std::int32_t edge;  // 0: the slot counts as empty
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class SlotImages : public testing::TestWithParam<ImageCase> {};

TEST_P(SlotImages, HoldTheStretchAtTheEdgeTheGlAllowsAndFreeThePackedBitmap) {
    const ImageCase& c = GetParam();
    PictureSlot slot;
    slot.bitmap = PackedBitmap(c.width, c.height, c.bitCount);
    slot.pictureOffset = 1234;
    BitmapInfoHeader* reference = PackedBitmap(c.width, c.height, c.bitCount);
    EXPECT_EQ(PrepareSlotImage(slot, c.maxTextureSize), 1);
    EXPECT_EQ(slot.bitmap, nullptr) << "one copy of the pixels at a time";
    EXPECT_EQ(slot.pictureOffset, 1234);
    ASSERT_EQ(slot.textureEdge, c.edge);
    if (c.edge == 0) {
        EXPECT_EQ(slot.texturePixels, nullptr) << "no image promised";
    } else {
        ASSERT_NE(slot.texturePixels, nullptr);
        EXPECT_EQ(ImageOf(slot), Expected(reference, c.edge));
    }
    FreeBitmap(reference);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SlotImages,
    testing::Values(ImageCase{"photo_640x480_to_512", 640, 480, 24, 4096, 512},
                    ImageCase{"cut_to_the_maximum_256", 640, 480, 24, 256, 256},
                    ImageCase{"odd_6x5_to_4", 6, 5, 24, 4096, 4}, ImageCase{"one_pixel", 1, 1, 24, 4096, 1},
                    ImageCase{"no_context_no_edge", 64, 64, 24, 0, 0},
                    ImageCase{"not_24_bit_is_not_stretched", 16, 16, 8, 4096, 0}));

TEST(SlotImages, ASlotWithoutAPackedBitmapKeepsItsImage) {
    PictureSlot slot;
    slot.bitmap = PackedBitmap(8, 8);
    ASSERT_EQ(PrepareSlotImage(slot, 4096), 1);
    const std::uint32_t* image = slot.texturePixels.get();
    EXPECT_EQ(PrepareSlotImage(slot, 4096), 0);
    EXPECT_EQ(slot.texturePixels.get(), image);
    EXPECT_EQ(slot.textureEdge, 8);
    EXPECT_FALSE(StretchSlotImage(slot, 4096));
    EXPECT_EQ(slot.texturePixels.get(), image);
}

// Smooth, for the screen: the picture's own edge cut to the screen's, the
// area filter's texels at level 0, and every smaller level the 2 x 2 mean
// of the one before, down to one texel, all in the slot's one image.
TEST(SlotImages, SmoothImagesHoldTheAreaFilterAndEveryLevelBelowIt) {
    struct SmoothCase {
        int width, height;
        std::int32_t screenEdge, edge;
    } const cases[] = {{640, 480, 128, 128}, {40, 24, 256, 32}, {6, 5, 4, 4}};
    for (const SmoothCase& c : cases) {
        PictureSlot slot;
        slot.bitmap = PackedBitmap(c.width, c.height);
        BitmapInfoHeader* reference = PackedBitmap(c.width, c.height);
        TextureScratch scratch;
        ASSERT_EQ(PrepareSlotImage(slot, TextureMaking{4096, true, c.screenEdge}, &scratch), 1);
        ASSERT_EQ(slot.textureEdge, c.edge) << c.width << " x " << c.height;
        EXPECT_TRUE(slot.textureLevels);
        EXPECT_EQ(slot.bitmap, nullptr);
        std::vector<std::uint32_t> level(static_cast<std::size_t>(c.edge) * static_cast<std::size_t>(c.edge));
        const std::size_t stride = (static_cast<std::size_t>(c.width) * 3 + 3) / 4 * 4;
        AreaFilterToSquare(static_cast<const std::uint8_t*>(BitmapBits(reference)), c.width, c.height, stride,
                           level.data(), c.edge);
        const std::uint32_t* held = slot.texturePixels.get();
        for (int edge = c.edge; edge >= 1; edge /= 2) {
            const std::size_t count = static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge);
            EXPECT_EQ(std::vector<std::uint32_t>(held, held + count), level) << "level of edge " << edge;
            held += count;
            if (edge > 1) level = HalveLevel(level.data(), edge);
        }
        EXPECT_EQ(static_cast<std::size_t>(held - slot.texturePixels.get()), TexturePixelCount(c.edge, true));
        FreeBitmap(reference);
    }
}

// Pictures of one edge share one image memory from the scratch, each given
// back (as the upload does) before the next is made; another edge gets its
// own, and the scratch lets go of the old one.
TEST(SlotImages, PicturesOfOneEdgeTakeTheScratchImageInTurn) {
    TextureScratch scratch;
    PictureSlot first, second, third;
    first.bitmap = PackedBitmap(40, 24, 24, 3);
    second.bitmap = PackedBitmap(30, 34, 24, 9);
    third.bitmap = PackedBitmap(64, 64, 24, 5);
    BitmapInfoHeader* secondReference = PackedBitmap(30, 34, 24, 9);

    ASSERT_EQ(PrepareSlotImage(first, 4096, &scratch), 1);
    ASSERT_EQ(first.textureEdge, 32);
    const std::uint32_t* memory = first.texturePixels.get();
    EXPECT_EQ(scratch.image, nullptr) << "the slot holds the image while it is uploaded";
    ReturnTexturePixels(first, scratch);
    EXPECT_EQ(first.texturePixels, nullptr);
    EXPECT_EQ(first.textureEdge, 32) << "the texture object keeps the edge";

    ASSERT_EQ(PrepareSlotImage(second, 4096, &scratch), 1);
    ASSERT_EQ(second.textureEdge, 32);
    EXPECT_EQ(second.texturePixels.get(), memory);
    EXPECT_EQ(ImageOf(second), Expected(secondReference, 32)) << "every texel of the second picture, none of the first";
    ReturnTexturePixels(second, scratch);

    ASSERT_EQ(PrepareSlotImage(third, 4096, &scratch), 1);
    EXPECT_EQ(third.textureEdge, 64);
    EXPECT_EQ(scratch.edge, 64);
    EXPECT_EQ(scratch.image, nullptr) << "the image of the other edge is gone";
    FreeBitmap(secondReference);
}

// A thread that can leave a picture to another one keeps the packed bitmap
// when it makes no image.
TEST(SlotImages, StretchSlotImageLeavesThePackedBitmapWhenItMakesNoImage) {
    PictureSlot slot;
    slot.bitmap = PackedBitmap(64, 48);
    BitmapInfoHeader* const bitmap = slot.bitmap;
    EXPECT_FALSE(StretchSlotImage(slot, 0));
    EXPECT_EQ(slot.bitmap, bitmap);
    EXPECT_EQ(slot.textureEdge, 0);
    EXPECT_TRUE(StretchSlotImage(slot, 4096));
    EXPECT_EQ(slot.bitmap, nullptr);
    EXPECT_EQ(slot.textureEdge, 32);
    EXPECT_NE(slot.texturePixels, nullptr);
    EmptySlot(slot);
    EXPECT_EQ(slot.textureEdge, 0);
    EXPECT_EQ(slot.texturePixels, nullptr);
}

}  // namespace
