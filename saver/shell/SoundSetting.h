#pragma once
// The saver's one user setting, "Sound" under the show's settings key: read
// by the configuration dialog and the jukebox alike, written by the dialog.

// True unless the show's settings key holds "Sound" as a stored 0. A key
// that cannot be opened, a missing value, one that holds no data or any
// other number all mean on. A show name too long for a key path reads as on.
bool ReadSoundSetting(const char* showName);

// Creates or opens the show's settings key and stores "Sound" as a REG_DWORD
// 1 or 0. False, with nothing stored, when the key cannot be made or the
// name does not fit a key path.
bool StoreSoundSetting(const char* showName, bool on);
