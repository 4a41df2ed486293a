#pragma once
// Tone songs for the jukebox's tests, and what was heard of them: every
// stream that Wine opens on ALSA's default device is captured to a file of
// its own (song.wav, song.wav.0001, ...), and each file's tone names the
// song that was played.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Tones.h"

namespace tones {

// The captured streams in the order they were opened.
std::vector<std::string> CapturedStreams();
void ClearCapturedStreams();

// How long a captured stream plays.
double HeardSeconds(const std::string& path);

// The songs heard so far as tone letters, '?' for any other sound.
std::string HeardSongs();

}  // namespace tones
