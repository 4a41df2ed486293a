/*
 * Turns captured WAV files into something a test can compare: a playing time or a string of tone
 * letters. CapturedStreams lists the files afresh at each call, and ReadStream loads one of them
 * and keeps its first channel as 16-bit samples. HeardSeconds and HeardSongs both build on
 * ReadStream, where a rate of 0 means that no sound data could be read. Nothing is kept between
 * calls, so files from an earlier run count as heard until ClearCapturedStreams deletes them.
 */
#include "tests/win/ToneSongs.h"

#include <algorithm>
#include <cstdio>

#include "tests/e2e/support/E2E.h"

namespace tones {

namespace {

// Reads a little-endian number from its highest byte down: 44 AC in hex gives AC44, or 44100. The
// caller must make sure that all the bytes are there.
std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

std::string SoundFolder() { return e2e::WindowsPathOf(FACETRY_JUKEBOX_SOUND) + "\\"; }

}  // namespace

std::vector<std::string> CapturedStreams() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((SoundFolder() + "song.wav*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // The search returns bare file names, so the folder is put in front again.
        names.push_back(SoundFolder() + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // "song.wav" sorts before "song.wav.0001": opening order.
    std::sort(names.begin(), names.end());
    return names;
}

void ClearCapturedStreams() {
    for (const std::string& name : CapturedStreams()) DeleteFileA(name.c_str());
}

namespace {

// The first channel of a captured PCM stream, as 16-bit samples.
struct Stream {
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;
};

Stream ReadStream(const std::string& path) {
    Stream stream;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return stream;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);

    std::uint32_t channels = 0, rate = 0, bits = 0;
    // Starts after the 12 bytes of the RIFF header; each chunk then has a 4-byte id and a 4-byte
    // length.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(reinterpret_cast<const char*>(bytes.data() + at), 4);
        std::size_t size = Le(bytes, at + 4, 4);
        at += 8;
        if (id == "fmt " && at + 16 <= bytes.size()) {
            channels = Le(bytes, at + 2, 2);
            rate = Le(bytes, at + 4, 4);
            bits = Le(bytes, at + 14, 2);
        } else if (id == "data") {
            // A stream still open may not have its length written yet.
            size = std::min(size == 0 ? bytes.size() : size, bytes.size() - at);
            // 16-bit from the wave driver; 32-bit from the media framework.
            if ((bits != 16 && bits != 32) || channels == 0 || rate == 0) return stream;
            const std::size_t sampleBytes = bits / 8;
            const std::size_t frameBytes = sampleBytes * channels;
            stream.rate = rate;
            // Counts whole frames only, so a frame cut off at the end is dropped.
            for (std::size_t f = 0; f < size / frameBytes; ++f) {
                // Takes the upper two bytes of the first channel's sample. In 32-bit stereo a
                // frame has 8 bytes, so frame 1 is read at 8 + 4 - 2 = 10; with 16 bits the offset
                // within the sample is 0.
                const std::size_t high = at + f * frameBytes + sampleBytes - 2;
                stream.samples.push_back(static_cast<std::int16_t>(Le(bytes, high, 2)));
            }
            return stream;
        }
        if (size > bytes.size() - at) break;
        // Chunks start at even offsets, so one of 5 bytes takes up 6.
        at += size + (size & 1);
    }
    return stream;
}

}  // namespace

double HeardSeconds(const std::string& path) {
    const Stream stream = ReadStream(path);
    // A stream that couldn't be read lasts 0 seconds, which also avoids dividing by its rate of 0.
    return stream.rate == 0 ? 0 : static_cast<double>(stream.samples.size()) / stream.rate;
}

std::string HeardSongs() {
    std::string letters;
    for (const std::string& path : CapturedStreams()) {
        const Stream stream = ReadStream(path);
        letters += ToneOf(stream.samples.data(), stream.samples.size(), stream.rate);
    }
    return letters;
}

}  // namespace tones
