/*
 * Writes a sine tone, chosen by letter, as a WAV file in memory, and tells from samples which of
 * the tones prevails. Both directions use the same frequency table, and detection takes the sample
 * rate as an argument, so samples need not be at the rate the song was written in.
 */
#include "tests/support/Tones.h"

#include <cmath>

namespace tones {

namespace {

constexpr int kSongRate = 22050;
constexpr double kPi = 3.14159265358979;

struct Tone {
    char letter;
    double hz;
};
constexpr Tone kTones[] = {{'a', 400}, {'b', 800}, {'c', 1600}};

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    // Least significant byte first, as RIFF requires: 22050 in two bytes becomes 0x22, 0x56.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const char* text) {
    for (; *text; ++text) out.push_back(static_cast<std::uint8_t>(*text));
}

double HzOf(char letter) {
    for (const Tone& tone : kTones)
        if (tone.letter == letter) return tone.hz;
    // An unknown letter gives 0 Hz, so ToneSong writes silence for it.
    return 0;
}

// The energy at one frequency (Goertzel): gaps and clicks that a device may
// add leave the strongest of the test tones the strongest.
double EnergyAt(const std::int16_t* samples, std::size_t count, std::uint32_t rate, double hz) {
    const double coefficient = 2 * std::cos(2 * kPi * hz / rate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

}  // namespace

std::vector<std::uint8_t> ToneSong(char letter, double seconds) {
    const double hz = HzOf(letter);
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * kSongRate);
    std::vector<std::uint8_t> out;
    PutText(out, "RIFF");
    // The RIFF size excludes its own first 8 bytes: 44 header bytes less 8, plus two per frame.
    Put(out, 36 + frames * 2, 4);
    PutText(out, "WAVEfmt ");
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, kSongRate, 4);
    Put(out, kSongRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    PutText(out, "data");
    Put(out, frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double sample = 12000.0 * std::sin(2 * kPi * hz * i / kSongRate);
        Put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample))), 2);
    }
    return out;
}

char ToneOf(const std::int16_t* samples, std::size_t count, std::uint32_t rate) {
    // Less than a twentieth of a second, 1102 samples at 22050, is not judged.
    if (rate == 0 || count < rate / 20) return '?';
    char letter = '?';
    double best = 0, second = 0;
    for (const Tone& tone : kTones) {
        const double energy = EnergyAt(samples, count, rate, tone.hz);
        if (energy > best) {
            second = best;
            best = energy;
            letter = tone.letter;
        } else if (energy > second) {
            second = energy;
        }
    }
    // The strongest tone needs ten times the runner-up's energy, about 3.2 times its amplitude. In
    // pure silence 0 < 0 is false, but letter is still '?'.
    return best < 10 * second ? '?' : letter;
}

}  // namespace tones
