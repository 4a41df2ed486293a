#include "linux/Songs.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstdio>

#include "saver/jukebox/SongCheck.h"
#include "saver/jukebox/SongOrder.h"
#include "saver/show/RegularFile.h"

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
        std::string problem;
        music = LoadSong(song, problem);
        if (music && Mix_PlayMusic(music, 1) == 0) return true;
        if (music) {
            problem = std::string("does not play (") + Mix_GetError() + ")";
            Mix_FreeMusic(music);
            music = nullptr;
        }
        PassOver(song, problem);
    }
    return false;
}

_Mix_Music* Songs::LoadSong(const std::string& song, std::string& problem) const {
    // Opened here, never by path in the player: a FIFO or device named as
    // a song is refused without waiting, and the file checked is the file played.
    std::FILE* const file = OpenRegularFile(song.c_str());
    if (!file) {
        problem = "cannot be read, or is not a regular file";
        return nullptr;
    }
    // The player trusts the header: a WAV of 0 channels would make it
    // divide by zero.
    problem = SongFileProblem(file);
    if (!problem.empty() || std::fseek(file, 0, SEEK_SET) != 0) {
        if (problem.empty()) problem = "cannot be read";
        std::fclose(file);
        return nullptr;
    }
    SDL_RWops* const source = SDL_RWFromFP(file, SDL_TRUE);
    if (!source) {
        std::fclose(file);
        problem = "cannot be read";
        return nullptr;
    }
    // The player owns the source from here, and closes it with the music
    // or at once when the song does not load.
    _Mix_Music* const loaded = Mix_LoadMUS_RW(source, 1);
    if (!loaded) problem = std::string("does not load (") + Mix_GetError() + ")";
    return loaded;
}

void Songs::PassOver(const std::string& song, const std::string& problem) {
    // Said once, not on every pass through the list.
    if (!reported.insert(song).second) return;
    std::fprintf(stderr, "facetry: %s: %s; passed over\n", song.c_str(), problem.c_str());
}
