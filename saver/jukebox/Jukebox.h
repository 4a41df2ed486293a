#pragma once
// The songs beside the show file (the names of SongSearch.h), played one after another
// through MCI for as long as the scene window lives. One jukebox at a time;
// its state belongs to the scene window that started it.

#include <windows.h>

#include <mmsystem.h>  // MM_MCINOTIFY for the scene window

#include "saver/show/PictureSequencing.h"

// During a full-screen scene window's creation (the saver window decides
// that a preview plays no songs, and its scene window never starts one),
// once the show file is open and its settings, show name and picture table
// are read. Plays nothing with "Sound" 0 under the show's settings key, or
// without songs. The shuffles of later passes draw from random, which
// must outlive the jukebox. True when a song list was made.
bool StartJukebox(HWND sceneWindow, const char* showFilePath, const char* showName, PseudoRandom& random);

// MM_MCINOTIFY at the scene window: a song that ended successfully is
// followed by the next one. Returns the message's result.
LRESULT OnJukeboxNotify(WPARAM notifyCode);

// First thing in the scene window's WM_DESTROY: the song list goes and the
// playing song is stopped and closed at once.
void StopJukebox();

// The hidden list box of song paths in play order; null without a jukebox.
HWND CurrentSongList();
