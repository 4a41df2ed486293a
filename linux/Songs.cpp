/*
 * Plays a list of song files one at a time. Start opens the audio device and hands over to
 * PlayNext, which Poll calls again once the current song has gone quiet; the list position and the
 * generator carry over between those calls. When every try in one call fails, music stays null and
 * Poll does nothing from then on.
 */
#include "linux/Songs.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "saver/jukebox/SongOrder.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 2048;

}  // namespace

// The song is freed while the device is still open.
Songs::~Songs() {
    CloseSong();
    if (audioOpen) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool Songs::Start(const std::vector<std::string>& songs, bool shuffleSongs, PseudoRandom& generator) {
    if (songs.empty()) return false;
    // The hack ends on the daemon's SIGTERM by its own handler.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
    if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, kChannels, kChunkFrames) != 0) {
        // Undone here, because the destructor skips the shutdown while audioOpen is false.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audioOpen = true;
    list = songs;
    shuffle = shuffleSongs;
    firstPass = true;
    playPosition = kNewPassPosition;
    random = &generator;
    return PlayNext();
}

void Songs::Poll() {
    if (music && !Mix_PlayingMusic()) PlayNext();
}

void Songs::CloseSong() {
    if (!music) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    music = nullptr;
}

bool Songs::PlayNext() {
    CloseSong();
    const int count = static_cast<int>(list.size());
    // One try per listed song, so a list of nothing playable ends silent.
    for (int tries = 0; tries < count; ++tries) {
        if (StartsNewPass(playPosition, count)) {
            BeginSongPass(list, shuffle, firstPass, *random);
            playPosition = 0;
        }
        const std::string& song = list[static_cast<std::size_t>(playPosition++)];
        music = Mix_LoadMUS(song.c_str());
        if (!music) continue;
        // The 1 means once through, not one repeat, so Poll gets to see the song end.
        if (Mix_PlayMusic(music, 1) == 0) return true;
        Mix_FreeMusic(music);
        music = nullptr;
    }
    return false;
}
