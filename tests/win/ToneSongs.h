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

// A mono 16-bit WAV song of one sine tone: 'a' 400 Hz, 'b' 800 Hz, 'c' 1600 Hz.
std::vector<std::uint8_t> ToneSong(char letter, double seconds);

// The captured streams in the order they were opened.
std::vector<std::string> CapturedStreams();
void ClearCapturedStreams();

// How long a captured stream plays.
double HeardSeconds(const std::string& path);

// The songs heard so far as tone letters, '?' for any other sound.
std::string HeardSongs();

}  // namespace tones
