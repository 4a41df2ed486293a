/*
 * Keeps the sound switch in the current user's registry, under a key path built from the show's
 * name. Reader and writer share that path and nothing in memory, so each call goes to the
 * registry. The reader answers on whenever it cannot get a number, and the writer reports failure.
 */
#include "saver/shell/SoundSetting.h"

#include <windows.h>

#include "saver/shell/ConfigText.h"
#include "saver/win32/Guards.h"

bool ReadSoundSetting(const char* showName) {
    char keyPath[kMaxSettingsKeyPath + 1];
    if (!FormSettingsKeyPath(showName, keyPath, sizeof keyPath)) return true;
    ScopedRegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, key.Receive()) != ERROR_SUCCESS) return true;
    // Starts at on: a query that succeeds with no data (an empty value)
    // leaves it so, as a missing value would.
    DWORD sound = 1;
    DWORD size = sizeof sound;
    // The value's type is not asked for; data larger than the DWORD fails the query and means on.
    if (RegQueryValueExA(key.Get(), kSoundValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&sound), &size) !=
        ERROR_SUCCESS)
        return true;
    return sound != 0;
}

bool StoreSoundSetting(const char* showName, bool on) {
    char keyPath[kMaxSettingsKeyPath + 1];
    if (!FormSettingsKeyPath(showName, keyPath, sizeof keyPath)) return false;
    ScopedRegKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        key.Receive(), nullptr) != ERROR_SUCCESS)
        return false;
    // Written as a full DWORD, the size the reader makes room for.
    const DWORD sound = on ? 1 : 0;
    return RegSetValueExA(key.Get(), kSoundValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&sound),
                          sizeof sound) == ERROR_SUCCESS;
}
