#pragma once
// The order in which the jukebox plays its songs: the songs' sorted order,
// or a shuffle drawn anew for every pass through the list.

#include <cstdint>
#include <string>
#include <vector>

#include "saver/show/PictureSequencing.h"

// The play position a new song list starts with: beyond any count, so the
// first song played begins a pass.
inline constexpr std::int32_t kNewPassPosition = 2147483647;

// A position at or beyond the number of songs begins a new pass.
bool StartsNewPass(std::int32_t playPosition, int songCount);

// Swaps every position, in turn, with one drawn over the whole list.
void ShuffleSongs(std::vector<std::string>& songs, PseudoRandom& random);

// The order of a new pass, rewritten in place. Sorted songs stay as they
// are; shuffled ones (two or more) are drawn anew, and from the second pass
// on a pass never begins with the song that ended the one before: that song
// trades places with the last one. firstPass is cleared by the first shuffle.
void BeginSongPass(std::vector<std::string>& songs, bool shuffle, bool& firstPass, PseudoRandom& random);
