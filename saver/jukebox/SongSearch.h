#pragma once
// The names the jukebox takes for songs: whatever the file search
// "juk?????.*" finds beside the show file, played in sorted order, or
// shuffled when the first one found has a "_" as its fourth character.
// showmaker names the songs it writes from the same facts.

#include <cstddef>
#include <string>

inline constexpr char kSongSearchPattern[] = "juk?????.*";
inline constexpr char kSongNamePrefix[] = "juk";
// The "?" of the pattern: the characters a song's name has after the prefix.
inline constexpr std::size_t kSongNumberLength = 5;
inline constexpr std::size_t kShuffleMarkIndex = 3;
inline constexpr char kShuffleMark = '_';

static_assert(sizeof kSongSearchPattern == sizeof kSongNamePrefix + kSongNumberLength + 2,
              "the pattern is the prefix, one ? per number character and \".*\"");
static_assert(kShuffleMarkIndex == sizeof kSongNamePrefix - 1, "the mark follows the prefix");

// Whether the song search finds a file of this long name on Windows. The
// search follows the system's wildcard rules, where a "?" before a dot or
// the end of the name also matches nothing (so "juk1.mp3" is found), and it
// also matches each file's short 8.3 alias, which Windows gives every name
// that is not an 8.3 name itself (so "jukebox song.mp3", as JUKEBO~1.MP3, is
// found too, wherever the folder is copied).
bool SongSearchFinds(const std::string& longName);

// The name showmaker gives song `number` (from 1) with its extension
// (".wav"): "juk00001.wav", or "juk_0001.wav" when shuffled. Empty when the
// number does not fit its digits.
std::string SongFileName(int number, bool shuffle, const std::string& extension);

// The largest song number SongFileName takes.
int MaxSongNumber(bool shuffle);

// Whether a name has the form SongFileName gives (letters in any case).
bool IsSongFileName(const std::string& name);
