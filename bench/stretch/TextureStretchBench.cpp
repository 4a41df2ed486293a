// Times, for pictures of the sizes photos come in, the system's stretch as
// the saver once used it for every picture (onto a 24-bit square, then
// widened into the 32-bit texture image, both reused as for a run of
// pictures) against the saver's texture preparation now, the portable
// stretch straight into the slot's image taken from a reused scratch.
// Interleaved runs; prints each one's median and their ratio. Reports only.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "saver/picture/BitmapFile.h"
#include "saver/scene/PictureSlot.h"
#include "saver/scene/TextureEdge.h"

namespace {

// A packed 24-bit bitmap of noise, in global memory as the saver's are.
BitmapInfoHeader* Picture(int width, int height) {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    auto* block = static_cast<unsigned char*>(GlobalAlloc(GPTR, 40 + stride * static_cast<std::size_t>(height)));
    if (!block) return nullptr;
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(height));
    unsigned seed = 7;
    for (std::size_t i = 0; i < stride * static_cast<std::size_t>(height); ++i) {
        seed = seed * 1103515245u + 12345u;
        block[40 + i] = static_cast<unsigned char>(seed >> 16);
    }
    return reinterpret_cast<BitmapInfoHeader*>(block);
}

// The system's COLORONCOLOR stretch onto a reused 24-bit square, widened
// into a reused 32-bit image, with the square's memory context made per
// picture as the saver made it.
class SystemStretch {
public:
    ~SystemStretch() {
        if (square) DeleteObject(square);
    }
    bool Prepare(const BitmapInfoHeader* bitmap, int edge) {
        HDC memory = CreateCompatibleDC(nullptr);
        if (!memory) return false;
        if (edge != squareEdge) {
            if (square) DeleteObject(square);
            BITMAPINFOHEADER header{};
            header.biSize = sizeof header;
            header.biWidth = edge;
            header.biHeight = edge;
            header.biPlanes = 1;
            header.biBitCount = 24;
            square = CreateDIBSection(memory, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
            image.assign(static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge), 0);
            squareEdge = square ? edge : 0;
        }
        if (!square) {
            DeleteDC(memory);
            return false;
        }
        HGDIOBJ previous = SelectObject(memory, square);
        SetStretchBltMode(memory, COLORONCOLOR);
        StretchDIBits(memory, 0, 0, edge, edge, 0, 0, bitmap->biWidth, bitmap->biHeight, BitmapBits(bitmap),
                      reinterpret_cast<const BITMAPINFO*>(bitmap), DIB_RGB_COLORS, SRCCOPY);
        GdiFlush();
        SelectObject(memory, previous);
        DeleteDC(memory);
        const std::size_t stride = (static_cast<std::size_t>(edge) * 3 + 3) / 4 * 4;
        const auto* from = static_cast<const unsigned char*>(bits);
        std::uint32_t* to = image.data();
        for (int y = 0; y < edge; ++y, from += stride)
            for (int x = 0; x < edge; ++x)
                *to++ = 0xFF000000u | static_cast<std::uint32_t>(from[x * 3 + 2]) << 16 |
                        static_cast<std::uint32_t>(from[x * 3 + 1]) << 8 | from[x * 3];
        return true;
    }

private:
    int squareEdge = 0;
    HBITMAP square = nullptr;
    void* bits = nullptr;
    std::vector<std::uint32_t> image;
};

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const struct {
        int width, height;
    } sizes[] = {{2560, 1600}, {1920, 1280}, {1600, 1200}, {800, 600}, {4000, 3000}};
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::printf("%-12s %6s %18s %18s %7s\n", "picture", "edge", "system ms", "saver (portable) ms", "ratio");
    for (const auto& size : sizes) {
        TextureScratch scratch;
        SystemStretch system;
        std::vector<double> systemTimes, portable;
        BitmapInfoHeader* source = Picture(size.width, size.height);
        if (!source) return 1;
        const std::int32_t edge = TextureEdgeFor(size.width, size.height, 4096);
        for (int run = 0; run < runs; ++run) {
            // The saver frees the packed bitmap it prepares: a copy each run.
            const SIZE_T bytes = GlobalSize(source);
            auto* copy = static_cast<BitmapInfoHeader*>(GlobalAlloc(GPTR, bytes));
            if (!copy) return 1;
            std::memcpy(copy, source, bytes);
            PictureSlot slot;
            slot.bitmap = copy;
            LARGE_INTEGER a, b, c;
            QueryPerformanceCounter(&a);
            if (!system.Prepare(source, edge)) return 1;
            QueryPerformanceCounter(&b);
            PrepareSlotImage(slot, 4096, &scratch);
            QueryPerformanceCounter(&c);
            if (slot.textureEdge != edge) return 1;
            // The upload gives the image back for the next picture.
            ReturnTexturePixels(slot, scratch);
            systemTimes.push_back(Milliseconds(a, b, frequency));
            portable.push_back(Milliseconds(b, c, frequency));
        }
        FreeBitmap(source);
        const double mine = Median(portable), theirs = Median(systemTimes);
        std::printf("%5d x %-5d %6d %18.1f %18.1f %7.2f\n", size.width, size.height, edge, theirs, mine, mine / theirs);
    }
    return 0;
}
