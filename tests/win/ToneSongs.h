#pragma once
// Tone songs for the jukebox's tests, and what was heard of them: every
// stream that Wine opens on ALSA's default device is captured to a file of
// its own (song.wav, song.wav.0001, ...), and each file's tone names the
// song that was played.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tones {

// The tones the tests use, by letter.
double HzOf(char letter);

// A mono 16-bit WAV song of one sine tone.
std::vector<std::uint8_t> ToneSong(char letter, double seconds);

// The captured streams in the order they were opened.
std::vector<std::string> CapturedStreams();
void ClearCapturedStreams();

struct Heard {
    double seconds = 0;
    double hz = 0;
};
// The length and tone of one captured stream (16-bit PCM, first channel).
Heard Listen(const std::string& path);

// The songs heard so far as tone letters, '?' for any other sound.
std::string HeardSongs();

}  // namespace tones
