/*
 * Turns a slot's packed bitmap into a square texture image in plain memory, either by picking
 * source pixels or by area filtering with smaller levels. The edge is settled first, then a block
 * is taken from the scratch or allocated, and only then are the texels written and the bitmap
 * freed. A scratch passes one block from slot to slot: taking empties it, and returning the slot's
 * image fills it again. The two entry points differ in what a failure leaves behind, a kept bitmap
 * or an empty slot.
 */
#include "saver/scene/PictureSlot.h"

#include <new>

#include <algorithm>
#include <cstring>
#include <vector>

#include "saver/scene/SmoothTexture.h"
#include "saver/scene/TextureEdge.h"
#include "saver/scene/TextureStretch.h"

std::int32_t ImageEdgeFor(const BitmapInfoHeader& header, const TextureMaking& making) {
    const std::int32_t edge = TextureEdgeFor(header.biWidth, header.biHeight, making.maxTextureSize);
    if (!making.smooth || making.screenEdge <= 0) return edge;
    // The screen can only lower the edge: a picture edge of 2048 with a screenEdge of 1024 gives
    // 1024, while 512 stays 512.
    return std::min(edge, making.screenEdge);
}

std::size_t TexturePixelCount(std::int32_t edge, bool levels) {
    std::size_t count = 0;
    // Edge 4 with levels counts 16 + 4 + 1 = 21 texels; without levels the loop ends after the
    // first 16. An edge of 0 or less counts none.
    for (std::size_t e = edge > 0 ? static_cast<std::size_t>(edge) : 0; e > 0; e = levels ? e / 2 : 0) count += e * e;
    return count;
}

TexturePixels AllocateTexturePixels(std::int32_t edge, bool levels) {
    if (edge <= 0) return nullptr;
    // Not value-initialised: the stretch or the filter writes every texel.
    return TexturePixels(new (std::nothrow) std::uint32_t[TexturePixelCount(edge, levels)]);
}

TexturePixels TakeTexturePixels(TextureScratch& scratch, std::int32_t edge, bool levels) {
    // A block of another edge or level layout has the wrong size, and it is freed before the new
    // one is allocated to keep the peak down.
    if (scratch.edge != edge || scratch.levels != levels) scratch = TextureScratch{};
    TexturePixels pixels = scratch.image ? std::move(scratch.image) : AllocateTexturePixels(edge, levels);
    scratch.edge = edge;
    scratch.levels = levels;
    return pixels;
}

void ReturnTexturePixels(PictureSlot& slot, TextureScratch& scratch) {
    if (!slot.texturePixels) return;
    scratch.edge = slot.textureEdge;
    scratch.levels = slot.textureLevels;
    scratch.image = std::move(slot.texturePixels);
}

void EmptySlot(PictureSlot& slot) {
    // The bitmap is a raw pointer, so it must be freed before the assignment clears it; the
    // texture image is freed by its owner in that assignment.
    if (slot.bitmap) FreeBitmap(slot.bitmap);
    slot = PictureSlot{};
}

namespace {

bool Stretchable(const BitmapInfoHeader& header) {
    // The decoder makes only 24-bit bottom-up pictures.
    return header.biBitCount == 24 && header.biCompression == 0 && header.biWidth > 0 && header.biHeight > 0;
}

// Level 0 from the picture, then each smaller level from the one before.
void FilterOntoImage(const BitmapInfoHeader& header, const std::uint8_t* bits, std::size_t stride,
                     std::uint32_t* image, std::int32_t edge) {
    AreaFilterToSquare(bits, header.biWidth, header.biHeight, stride, image, edge);
    for (std::int32_t e = edge; e > 1; e /= 2) {
        // The smaller level is computed before image moves past the level it is read from. For
        // edge 4 the levels start at texels 0, 16 and 20.
        const std::vector<std::uint32_t> next = HalveLevel(image, e);
        image += static_cast<std::size_t>(e) * static_cast<std::size_t>(e);
        std::memcpy(image, next.data(), next.size() * sizeof next[0]);
    }
}

// The slot must already hold a block sized for this edge and for smooth, since the levels are
// written behind the first image.
void MakeImage(PictureSlot& slot, std::int32_t edge, bool smooth) {
    const BitmapInfoHeader& header = *slot.bitmap;
    // Rows are padded to four bytes: a width of 5 has 15 bytes of pixels and a stride of 16.
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * 3 + 3) / 4 * 4;
    const auto* bits = static_cast<const std::uint8_t*>(BitmapBits(slot.bitmap));
    if (smooth)
        FilterOntoImage(header, bits, stride, slot.texturePixels.get(), edge);
    else
        StretchToSquare(bits, header.biWidth, header.biHeight, stride, slot.texturePixels.get(), edge);
    slot.textureEdge = edge;
    slot.textureLevels = smooth;
    // header refers into the bitmap, so nothing may read it after this.
    FreeBitmap(slot.bitmap);
    slot.bitmap = nullptr;
}

TexturePixels PixelsFor(std::int32_t edge, bool smooth, TextureScratch* scratch) {
    return scratch ? TakeTexturePixels(*scratch, edge, smooth) : AllocateTexturePixels(edge, smooth);
}

}  // namespace

bool StretchSlotImage(PictureSlot& slot, const TextureMaking& making, TextureScratch* scratch) {
    if (!slot.bitmap || !Stretchable(*slot.bitmap)) return false;
    const std::int32_t edge = ImageEdgeFor(*slot.bitmap, making);
    if (edge <= 0) return false;
    // The block stays in a local until it is known to exist, so a failure leaves the slot's bitmap
    // and fields untouched.
    TexturePixels pixels = PixelsFor(edge, making.smooth, scratch);
    if (!pixels) return false;
    slot.texturePixels = std::move(pixels);
    MakeImage(slot, edge, making.smooth);
    return true;
}

std::int32_t PrepareSlotImage(PictureSlot& slot, const TextureMaking& making, TextureScratch* scratch) {
    if (!slot.bitmap) return 0;
    const std::int32_t edge = ImageEdgeFor(*slot.bitmap, making);
    // An image the slot still holds goes before another is taken, and the cleared edge is what
    // remains if none can be had.
    slot.texturePixels.reset();
    slot.textureEdge = 0;
    slot.textureLevels = false;
    if (Stretchable(*slot.bitmap) && edge > 0) slot.texturePixels = PixelsFor(edge, making.smooth, scratch);
    if (slot.texturePixels) {
        MakeImage(slot, edge, making.smooth);
    } else {
        // Unlike StretchSlotImage, this gives the bitmap up even without an image, and still
        // returns 1.
        FreeBitmap(slot.bitmap);
        slot.bitmap = nullptr;
    }
    return 1;
}

bool StretchSlotImage(PictureSlot& slot, std::int32_t maxTextureSize, TextureScratch* scratch) {
    // Only the size limit is set, so smooth stays false and the image has a single level.
    return StretchSlotImage(slot, TextureMaking{maxTextureSize}, scratch);
}

std::int32_t PrepareSlotImage(PictureSlot& slot, std::int32_t maxTextureSize, TextureScratch* scratch) {
    return PrepareSlotImage(slot, TextureMaking{maxTextureSize}, scratch);
}
