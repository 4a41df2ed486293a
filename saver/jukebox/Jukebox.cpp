#include "saver/jukebox/Jukebox.h"

#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "saver/jukebox/SongOrder.h"
#include "saver/jukebox/SongSearch.h"
#include "saver/shell/SaverSettings.h"
#include "saver/win32/Guards.h"

namespace {

constexpr int kPathSize = 260;
constexpr int kSongListId = 729;

struct JukeboxState {
    HWND songList = nullptr;
    bool shuffle = false;
    std::int32_t playPosition = kNewPassPosition;
    bool firstPass = true;
    HWND notifyWindow = nullptr;
    PseudoRandom* random = nullptr;
};

JukeboxState jukebox;
// Kept across scene windows; 0 whenever no song is open.
MCIDEVICEID songDevice = 0;

void StopAndClose(MCIDEVICEID& device) {
    MCI_GENERIC_PARMS parms{};
    mciSendCommandA(device, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
    mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
    device = 0;
}

// A driver posts a song's end from its own playback thread and may still be
// returning through its code when the finished song is closed; were that
// close to unload the driver, the thread would run into freed code (seen
// under Wine). So the driver that plays a song stays loaded for good.
void KeepDriverLoaded(MCIDEVICEID device) {
    char type[64] = {};
    MCI_SYSINFO_PARMSA info{};
    info.lpstrReturn = type;
    info.dwRetSize = sizeof type;
    if (mciSendCommandA(device, MCI_SYSINFO, MCI_SYSINFO_INSTALLNAME, reinterpret_cast<DWORD_PTR>(&info)) != 0) return;
    type[sizeof type - 1] = '\0';
    ScopedRegKey drivers;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\MCI32", 0, KEY_READ,
                      drivers.Receive()) != ERROR_SUCCESS)
        return;
    char driver[kPathSize] = {};
    DWORD size = sizeof driver - 1;
    DWORD valueType = 0;
    if (RegQueryValueExA(drivers.Get(), type, nullptr, &valueType, reinterpret_cast<BYTE*>(driver), &size) !=
            ERROR_SUCCESS ||
        valueType != REG_SZ)
        return;
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, driver, &module);
}

HWND MakeSongList(bool shuffle, HWND owner) {
    jukebox.notifyWindow = owner;
    jukebox.shuffle = shuffle;
    jukebox.playPosition = kNewPassPosition;
    jukebox.firstPass = true;
    // Sorted on adding; an item inserted at an index stays where it is put,
    // so a shuffled pass keeps its order.
    jukebox.songList = CreateWindowExA(0, "LISTBOX", "For Songs", WS_CHILD | LBS_HASSTRINGS | LBS_SORT, 0, 0, 0, 0,
                                       owner, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSongListId)),
                                       GetModuleHandleA(nullptr), nullptr);
    return jukebox.songList;
}

bool AddSong(const char* path) {
    if (!jukebox.songList) return false;
    // Every item is read back into a buffer of kPathSize: a longer path
    // could never be played, so it is left out.
    if (std::strlen(path) >= static_cast<std::size_t>(kPathSize)) return false;
    const LRESULT index = SendMessageA(jukebox.songList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path));
    return index >= 0;
}

bool ReadSong(int index, char (&text)[kPathSize]) {
    const LRESULT length = SendMessageA(jukebox.songList, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0 || length >= kPathSize) return false;
    return SendMessageA(jukebox.songList, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) >= 0;
}

// A new pass: the list's items in their new order, each moved by deleting
// it and inserting it at its index.
void BeginPass(int count) {
    std::vector<std::string> songs;
    songs.reserve(static_cast<std::size_t>(count));
    char text[kPathSize];
    for (int i = 0; i < count; ++i)
        if (ReadSong(i, text)) songs.emplace_back(text);
    if (static_cast<int>(songs.size()) != count) return;  // the list changed under us: keep its order
    const std::vector<std::string> before = songs;
    BeginSongPass(songs, jukebox.shuffle, jukebox.firstPass, *jukebox.random);
    for (int i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        if (songs[at] == before[at]) continue;
        SendMessageA(jukebox.songList, LB_DELETESTRING, at, 0);
        SendMessageA(jukebox.songList, LB_INSERTSTRING, at, reinterpret_cast<LPARAM>(songs[at].c_str()));
    }
}

// Opens and starts one song; false, with nothing left open, when MCI takes
// neither the file's own type nor "MPEGVideo", or refuses to play it.
bool OpenAndPlay(char (&song)[kPathSize], MCIDEVICEID& device) {
    // The platform picks the device from the file's type; what it does not
    // know may still play as a compressed stream.
    MCI_OPEN_PARMSA open{};
    open.lpstrElementName = song;
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)) != 0) {
        open = MCI_OPEN_PARMSA{};
        open.lpstrDeviceType = "MPEGVideo";
        open.lpstrElementName = song;
        if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)) != 0)
            return false;
    }
    device = open.wDeviceID;
    KeepDriverLoaded(device);

    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(jukebox.notifyWindow);
    if (mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)) == 0) return true;
    MCI_GENERIC_PARMS close{};
    mciSendCommandA(device, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&close));
    device = 0;
    return false;
}

int PlayNextSong(MCIDEVICEID& device) {
    if (!jukebox.songList) return 0;
    const LRESULT count = SendMessageA(jukebox.songList, LB_GETCOUNT, 0, 0);
    if (count == LB_ERR) return 0;
    if (device != 0) StopAndClose(device);

    // A song that cannot play (a text file, a folder named like a song) is
    // passed over for the next, so one bad file does not silence the show;
    // one try per listed song, so a list of nothing playable ends silent.
    for (LRESULT tries = 0; tries < count; ++tries) {
        if (StartsNewPass(jukebox.playPosition, static_cast<int>(count))) {
            BeginPass(static_cast<int>(count));
            jukebox.playPosition = 0;
        }
        char song[kPathSize];
        const int position = jukebox.playPosition;
        if (position < kNewPassPosition) ++jukebox.playPosition;
        if (position < 0 || position >= count || !ReadSong(position, song)) continue;
        if (OpenAndPlay(song, device)) return 1;
    }
    return 0;
}

int DestroySongList() {
    if (!jukebox.songList) return 0;
    if (!DestroyWindow(jukebox.songList)) return 0;
    jukebox.songList = nullptr;
    return 1;
}

}  // namespace

bool StartJukebox(HWND sceneWindow, const char* showFilePath, const char* showName, PseudoRandom& random) {
    if (!ReadSoundSetting(showName)) return false;

    char folder[kPathSize];
    const char* lastSlash = std::strrchr(showFilePath, '\\');
    if (!lastSlash || lastSlash - showFilePath >= kPathSize) return false;
    const int folderLength = static_cast<int>(lastSlash - showFilePath);
    std::snprintf(folder, sizeof folder, "%.*s", folderLength, showFilePath);
    char pattern[kPathSize];
    const int patternLength = std::snprintf(pattern, sizeof pattern, "%s\\%s", folder, kSongSearchPattern);
    if (patternLength < 0 || patternLength >= kPathSize) return false;

    WIN32_FIND_DATAA found;
    ScopedFindFile search(pattern, found);
    if (!search.Found()) return false;

    jukebox.random = &random;
    if (!MakeSongList(found.cFileName[kShuffleMarkIndex] == kShuffleMark, sceneWindow)) return false;
    do {
        char song[kPathSize];
        const int length = std::snprintf(song, sizeof song, "%s\\%s", folder, found.cFileName);
        if (length >= 0 && length < kPathSize) AddSong(song);
    } while (FindNextFileA(search.Handle(), &found));
    PlayNextSong(songDevice);
    return true;
}

LRESULT OnJukeboxNotify(WPARAM notifyCode) {
    // Superseded, aborted (after a stop) and failed songs lead nowhere.
    if (notifyCode == MCI_NOTIFY_SUCCESSFUL && jukebox.songList) PlayNextSong(songDevice);
    return 0;
}

void StopJukebox() {
    if (!jukebox.songList) return;
    DestroySongList();
    if (songDevice != 0) StopAndClose(songDevice);
}

HWND CurrentSongList() { return jukebox.songList; }
