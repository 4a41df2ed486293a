// Runs the fuzz target a fixed number of times without libFuzzer, so that
// the native test layer takes it with the compiler and sanitizers it
// already has: every seed once, then mutations of them drawn from a fixed
// generator, the same inputs on every run. A fault aborts, as under
// libFuzzer.
//   facetry_fuzz_runs RUNS TESTIMAGES_FOLDER [SEEDS_FOLDER]
// Seeds: libjpeg-turbo's test images as JPEG streams and bitmap files, and
// show files of each mode holding them, made here byte by byte; with a
// third folder they are written there too, one file each, for libFuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "saver/show/ShowFile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxLength = 65536;  // as run.sh gives libFuzzer

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A show of the mode faceCount whose table names the pictures in turn
// (gallery: three entries), with a short name and description.
Bytes ShowOf(std::int8_t faceCount, const std::vector<Bytes>& pictures) {
    Bytes show(layout::kNameOffset, 0);
    const char banner[] = "Seed";
    std::copy(banner, banner + 4, show.begin() + layout::kBannerOffset);
    const int entries = faceCount == 0 ? 3 : faceCount;
    show[layout::kSettingsOffset] = static_cast<std::uint8_t>(faceCount);
    Put32(show, layout::kSettingsOffset + 1, static_cast<std::uint32_t>(entries));
    for (const char* text : {"Name", "A description"}) {
        const std::size_t length = std::char_traits<char>::length(text);
        show.push_back(static_cast<std::uint8_t>(length));
        show.push_back(0);
        show.insert(show.end(), text, text + length);
    }
    const std::size_t table = show.size();
    show.resize(table + layout::kPictureEntrySize * static_cast<std::size_t>(entries));
    for (int k = 0; k < entries; ++k) {
        const Bytes& picture = pictures[static_cast<std::size_t>(k) % pictures.size()];
        Put32(show, table + layout::kPictureEntrySize * static_cast<std::size_t>(k), static_cast<std::uint32_t>(show.size()));
        show.insert(show.end(), picture.begin(), picture.end());
    }
    return show;
}

class Generator {
public:
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : Next() % n; }

private:
    std::uint32_t state = 2463534242u;
};

// One to eight of the changes a fuzzer makes: bits flipped, bytes set to
// values that formats treat specially, runs cut out or repeated, the end cut.
Bytes Mutate(Bytes input, Generator& random) {
    static const std::uint8_t kSpecial[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, 0xD8, 0xDA, 0xD9, 0xC0, 0xC2, 0xC4};
    const std::size_t changes = 1 + random.Below(8);
    for (std::size_t i = 0; i < changes && input.size() > 1; ++i) {
        // The first byte picks the path; leave it as the seed has it.
        const std::size_t at = 1 + random.Below(input.size() - 1);
        switch (random.Below(5)) {
        case 0:
            input[at] = static_cast<std::uint8_t>(input[at] ^ (1u << random.Below(8)));
            break;
        case 1:
            input[at] = kSpecial[random.Below(sizeof kSpecial)];
            break;
        case 2: {
            const std::size_t length = std::min<std::size_t>(1 + random.Below(16), input.size() - at);
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(at), input.begin() + static_cast<std::ptrdiff_t>(at + length));
            break;
        }
        case 3: {
            const std::size_t length = std::min<std::size_t>(1 + random.Below(16), input.size() - at);
            const Bytes run(input.begin() + static_cast<std::ptrdiff_t>(at), input.begin() + static_cast<std::ptrdiff_t>(at + length));
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
            break;
        }
        default:
            input.resize(at);
            break;
        }
    }
    if (input.size() > kMaxLength) input.resize(kMaxLength);
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s RUNS TESTIMAGES_FOLDER [SEEDS_FOLDER]\n", argv[0]);
        return 2;
    }
    const long runs = std::strtol(argv[1], nullptr, 10);
    const std::filesystem::path images = argv[2];
    LLVMFuzzerInitialize(&argc, &argv);

    std::vector<Bytes> seeds;
    std::vector<Bytes> pictures;
    for (const char* name : {"testorig.jpg", "testimgint.jpg", "testimgari.jpg", "testorig12.jpg"}) {
        Bytes jpeg = ReadFile(images / name);
        if (jpeg.empty()) {
            std::fprintf(stderr, "%s is missing from %s: scripts/setup.sh provides it\n", name, images.string().c_str());
            return 2;
        }
        pictures.push_back(jpeg);
        jpeg.insert(jpeg.begin(), 0);
        seeds.push_back(jpeg);
    }
    for (const char* name : {"testorig.bmp", "vgl_6434_0018a.bmp"}) {
        Bytes bitmap = ReadFile(images / name);
        if (bitmap.size() > 20000) bitmap.resize(20000);
        if (bitmap.empty()) continue;
        bitmap.insert(bitmap.begin(), 1);
        seeds.push_back(bitmap);
    }
    for (const std::int8_t faceCount : std::initializer_list<std::int8_t>{0, 2, 5, 6}) {
        Bytes show = ShowOf(faceCount, {pictures[0], pictures[1]});
        if (show.size() + 1 > kMaxLength) show.resize(kMaxLength - 1);
        show.insert(show.begin(), 2);
        seeds.push_back(show);
    }

    if (argc == 4) {
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream out(std::filesystem::path(argv[3]) / ("seed-" + std::to_string(i)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
            if (!out) {
                std::fprintf(stderr, "cannot write the seeds in %s\n", argv[3]);
                return 2;
            }
        }
    }

    Generator random;
    for (long run = 0; run < runs; ++run) {
        const Bytes& seed = seeds[static_cast<std::size_t>(run) % seeds.size()];
        const Bytes input = run < static_cast<long>(seeds.size()) ? seed : Mutate(seed, random);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%ld runs over %zu seeds, no fault\n", runs, seeds.size());
    return 0;
}
