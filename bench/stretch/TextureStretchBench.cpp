// Times, for pictures of the sizes photos come in, the saver's own texture
// preparation (the system's stretch onto a 24-bit square, then widened into
// the 32-bit texture image, squares reused as for a run of pictures) against
// the portable stretch straight into a reused 32-bit square. Interleaved
// runs; prints each one's median and their ratio. Reports only.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "saver/picture/BitmapFile.h"
#include "saver/scene/PrepareTexture.h"
#include "saver/scene/TextureStretch.h"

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
    std::printf("%-12s %6s %18s %18s %7s\n", "picture", "edge", "saver (system) ms", "portable ms", "ratio");
    for (const auto& size : sizes) {
        TextureScratch scratch;
        std::vector<std::uint32_t> square;
        std::vector<double> saver, portable;
        std::int32_t edge = 0;
        BitmapInfoHeader* source = Picture(size.width, size.height);
        if (!source) return 1;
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
            PrepareTexture(nullptr, slot, nullptr, scratch, 4096);
            QueryPerformanceCounter(&b);
            edge = slot.textureEdge;
            if (edge <= 0) return 1;
            square.resize(static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge));
            const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(source);
            const std::size_t stride = (static_cast<std::size_t>(header->biWidth) * 3 + 3) / 4 * 4;
            QueryPerformanceCounter(&b);
            StretchToSquare(reinterpret_cast<const std::uint8_t*>(source) + 40, size.width, size.height, stride,
                            square.data(), edge);
            QueryPerformanceCounter(&c);
            saver.push_back(Milliseconds(a, b, frequency));
            portable.push_back(Milliseconds(b, c, frequency));
        }
        ReleaseTextureScratch(scratch);
        FreeBitmap(source);
        const double mine = Median(portable), theirs = Median(saver);
        std::printf("%5d x %-5d %6d %18.1f %18.1f %7.2f\n", size.width, size.height, edge, theirs, mine, mine / theirs);
    }
    return 0;
}
