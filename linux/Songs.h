#pragma once
// The jukebox of the hack: a saver folder's songs played one after another
// through SDL2_mixer, in their sorted order or shuffled anew for every
// pass, as the Windows saver plays them. A song that is no regular file,
// whose header a player cannot take, or that does not load or play is
// passed over for the next, with one line on standard error naming it.

#include <set>
#include <string>
#include <vector>

#include "saver/show/PictureSequencing.h"

struct _Mix_Music;

class Songs {
public:
    Songs() = default;
    // Stops the song and closes the audio device.
    ~Songs();
    Songs(const Songs&) = delete;
    Songs& operator=(const Songs&) = delete;

    // Opens the audio device and starts the first pass. The generator is
    // the scene's, drawn after the orbit tilt and the picture shuffle, and
    // must outlive the songs. False when there is nothing to play or no
    // device: the show goes on silent.
    bool Start(const std::vector<std::string>& songs, bool shuffle, PseudoRandom& random);

    // Called from the main loop: when the song has ended, the next begins.
    void Poll();

private:
    bool PlayNext();
    void CloseSong();
    // The song ready to play, or null with the reason in problem.
    _Mix_Music* LoadSong(const std::string& song, std::string& problem) const;
    void PassOver(const std::string& song, const std::string& problem);

    std::vector<std::string> list;
    bool shuffle = false;
    bool firstPass = true;
    int playPosition = 0;
    PseudoRandom* random = nullptr;
    bool audioOpen = false;
    _Mix_Music* music = nullptr;
    std::set<std::string> reported;  // songs passed over, named once
};
