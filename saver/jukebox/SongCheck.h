#pragma once
// Whether a song file is one that the players take: a WAV, MP3 or MIDI file
// whose header fields are in the ranges they decode. showmaker refuses the
// others when it builds a show, and the Linux host passes them over before
// its player sees them (a WAV of 0 channels makes the player divide by zero).
// The file's name is not trusted: only its bytes say what it is.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Reads up to size bytes at offset into buffer; returns how many arrived
// (fewer at the end of the file).
using SongReader = std::function<std::size_t(std::uint64_t offset, void* buffer, std::size_t size)>;

// Why the song cannot be played, as the end of one line that follows its
// name ("has 0 channels ..."); empty when a player takes it.
//   WAV: RIFF/WAVE with a "fmt " chunk before its "data" chunk; PCM, IEEE
//        float, A-law, mu-law, MS or IMA ADPCM, or an extensible format of
//        PCM or float;
//        1 to 8 channels, 1000 to 384000 samples a second, the format's bits
//        per sample and the block alignment that they make.
//   MP3: a valid MPEG audio frame header at the start or right after an
//        ID3v2 tag.
//   MIDI: MThd with a header of at least 6 bytes naming at least one track,
//        and an MTrk chunk.
std::string SongProblem(const SongReader& read);

// The same for an open file, read from its start; the file's position is
// left anywhere.
std::string SongFileProblem(std::FILE* file);
