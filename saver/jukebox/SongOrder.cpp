/*
 * Puts the song list in order in place: a play position at or past the count begins a pass, which
 * keeps the order it finds or shuffles it.
 */
#include "saver/jukebox/SongOrder.h"

#include <utility>

bool StartsNewPass(std::int32_t playPosition, int songCount) { return songCount >= 0 && playPosition >= songCount; }

void ShuffleSongs(std::vector<std::string>& songs, PseudoRandom& random) {
    const int count = static_cast<int>(songs.size());
    for (int i = 0; i < count; ++i) {
        const int j = random.Next() % count;
        std::swap(songs[static_cast<std::size_t>(i)], songs[static_cast<std::size_t>(j)]);
    }
}

void BeginSongPass(std::vector<std::string>& songs, bool shuffle, bool& firstPass, PseudoRandom& random) {
    if (!shuffle || songs.size() < 2) return;
    // Copied first, because the shuffle moves the last song before the comparison below needs it.
    const std::string endedPrevious = songs.back();
    ShuffleSongs(songs, random);
    if (firstPass) {
        firstPass = false;
    } else if (songs.front() == endedPrevious) {
        std::swap(songs.front(), songs.back());
    }
}
