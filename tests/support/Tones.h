#pragma once
// Tone songs for the jukebox's tests, for every layer: each song one sine
// tone, so the tone of what was heard names the song that was played.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tones {

// A mono 16-bit WAV song of one sine tone: 'a' 400 Hz, 'b' 800 Hz, 'c' 1600 Hz.
std::vector<std::uint8_t> ToneSong(char letter, double seconds);

// The tone letter of a stretch of samples: the test tone that carries far
// more energy than any other; '?' for any other sound (silence, a mix, too
// short a stretch to tell).
char ToneOf(const std::int16_t* samples, std::size_t count, std::uint32_t rate);

}  // namespace tones
