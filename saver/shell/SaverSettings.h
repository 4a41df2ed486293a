#pragma once
// The saver's user settings, switches under the show's settings key
// ("Sound", "Smooth", "EveryMonitor"): one reader and one writer for the
// configuration dialog, the jukebox and the scenes alike.

#include "saver/shell/ConfigText.h"

// True unless the show's settings key holds the value as a stored 0. A key
// that cannot be opened, a missing value, one that holds no data or any
// other number all mean on. A show name too long for a key path reads as on.
bool ReadSaverSwitch(const char* showName, const char* valueName);

// Creates or opens the show's settings key and stores the value as a
// REG_DWORD 1 or 0. False, with nothing stored, when the key cannot be made
// or the name does not fit a key path.
bool StoreSaverSwitch(const char* showName, const char* valueName, bool on);

inline bool ReadSoundSetting(const char* showName) { return ReadSaverSwitch(showName, kSoundValueName); }
