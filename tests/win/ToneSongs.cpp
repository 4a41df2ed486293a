#include "tests/win/ToneSongs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/e2e/support/E2E.h"

namespace tones {

namespace {

constexpr int kRate = 22050;

struct Tone {
    char letter;
    double hz;
};
constexpr Tone kTones[] = {{'a', 400}, {'b', 800}, {'c', 1600}};

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const char* text) {
    for (; *text; ++text) out.push_back(static_cast<std::uint8_t>(*text));
}

std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

double HzOf(char letter) {
    for (const Tone& tone : kTones)
        if (tone.letter == letter) return tone.hz;
    return 0;
}

std::string SoundFolder() { return e2e::WindowsPathOf(FACETRY_JUKEBOX_SOUND) + "\\"; }

}  // namespace


std::vector<std::uint8_t> ToneSong(char letter, double seconds) {
    const double hz = HzOf(letter);
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * kRate);
    std::vector<std::uint8_t> out;
    PutText(out, "RIFF");
    Put(out, 36 + frames * 2, 4);
    PutText(out, "WAVEfmt ");
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    PutText(out, "data");
    Put(out, frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double sample = 12000.0 * std::sin(2 * 3.14159265358979 * hz * i / kRate);
        Put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample))), 2);
    }
    return out;
}

std::vector<std::string> CapturedStreams() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((SoundFolder() + "song.wav*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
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
            for (std::size_t f = 0; f < size / frameBytes; ++f) {
                const std::size_t high = at + f * frameBytes + sampleBytes - 2;
                stream.samples.push_back(static_cast<std::int16_t>(Le(bytes, high, 2)));
            }
            return stream;
        }
        if (size > bytes.size() - at) break;
        at += size + (size & 1);
    }
    return stream;
}

// The stream's energy at one frequency (Goertzel): gaps and clicks that a
// device may add leave the strongest of the test tones the strongest.
double EnergyAt(const Stream& stream, double hz) {
    const double coefficient = 2 * std::cos(2 * 3.14159265358979 * hz / stream.rate);
    double s1 = 0, s2 = 0;
    for (std::int16_t sample : stream.samples) {
        const double s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

}  // namespace

double HeardSeconds(const std::string& path) {
    const Stream stream = ReadStream(path);
    return stream.rate == 0 ? 0 : static_cast<double>(stream.samples.size()) / stream.rate;
}

std::string HeardSongs() {
    std::string letters;
    for (const std::string& path : CapturedStreams()) {
        const Stream stream = ReadStream(path);
        // A tone counts when it carries far more energy than any other.
        char letter = '?';
        double best = 0, second = 0;
        if (stream.rate != 0 && stream.samples.size() >= stream.rate / 20) {
            for (const Tone& tone : kTones) {
                const double energy = EnergyAt(stream, tone.hz);
                if (energy > best) {
                    second = best;
                    best = energy;
                    letter = tone.letter;
                } else if (energy > second) {
                    second = energy;
                }
            }
            if (best < 10 * second) letter = '?';
        }
        letters += letter;
    }
    return letters;
}

}  // namespace tones
