#include "saver/scene/PictureSlot.h"

#include <new>

#include "saver/scene/TextureEdge.h"
#include "saver/scene/TextureStretch.h"

TexturePixels AllocateTexturePixels(std::int32_t edge) {
    if (edge <= 0) return nullptr;
    // Not value-initialised: the stretch writes every texel.
    return TexturePixels(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge)]);
}

TexturePixels TakeTexturePixels(TextureScratch& scratch, std::int32_t edge) {
    if (scratch.edge != edge) scratch = TextureScratch{};
    TexturePixels pixels = scratch.image ? std::move(scratch.image) : AllocateTexturePixels(edge);
    scratch.edge = edge;
    return pixels;
}

void ReturnTexturePixels(PictureSlot& slot, TextureScratch& scratch) {
    if (!slot.texturePixels) return;
    scratch.edge = slot.textureEdge;
    scratch.image = std::move(slot.texturePixels);
}

void EmptySlot(PictureSlot& slot) {
    if (slot.bitmap) FreeBitmap(slot.bitmap);
    slot = PictureSlot{};
}

namespace {

bool Stretchable(const BitmapInfoHeader& header) {
    // The decoder makes only 24-bit bottom-up pictures.
    return header.biBitCount == 24 && header.biCompression == 0 && header.biWidth > 0 && header.biHeight > 0;
}

void StretchOntoImage(PictureSlot& slot, std::int32_t edge) {
    const BitmapInfoHeader& header = *slot.bitmap;
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * 3 + 3) / 4 * 4;
    StretchToSquare(static_cast<const std::uint8_t*>(BitmapBits(slot.bitmap)), header.biWidth, header.biHeight, stride,
                    slot.texturePixels.get(), edge);
    slot.textureEdge = edge;
    FreeBitmap(slot.bitmap);
    slot.bitmap = nullptr;
}

}  // namespace

bool StretchSlotImage(PictureSlot& slot, std::int32_t maxTextureSize, TextureScratch* scratch) {
    if (!slot.bitmap || !Stretchable(*slot.bitmap)) return false;
    const std::int32_t edge = TextureEdgeFor(slot.bitmap->biWidth, slot.bitmap->biHeight, maxTextureSize);
    if (edge <= 0) return false;
    TexturePixels pixels = scratch ? TakeTexturePixels(*scratch, edge) : AllocateTexturePixels(edge);
    if (!pixels) return false;
    slot.texturePixels = std::move(pixels);
    StretchOntoImage(slot, edge);
    return true;
}

std::int32_t PrepareSlotImage(PictureSlot& slot, std::int32_t maxTextureSize, TextureScratch* scratch) {
    if (!slot.bitmap) return 0;
    const std::int32_t edge = TextureEdgeFor(slot.bitmap->biWidth, slot.bitmap->biHeight, maxTextureSize);
    slot.texturePixels.reset();
    slot.textureEdge = 0;
    if (Stretchable(*slot.bitmap) && edge > 0)
        slot.texturePixels = scratch ? TakeTexturePixels(*scratch, edge) : AllocateTexturePixels(edge);
    if (slot.texturePixels) {
        StretchOntoImage(slot, edge);
    } else {
        FreeBitmap(slot.bitmap);
        slot.bitmap = nullptr;
    }
    return 1;
}
