/*
 * Reads and writes on/off switches in the current user's registry, under a key path built from the
 * show's name. Both functions open the key anew on each call, so a stored change is seen by the
 * next read. Failures while reading fall back to on; failures while storing are reported as false.
 */
#include "saver/shell/SaverSettings.h"

#include <windows.h>

#include "saver/shell/ConfigText.h"
#include "saver/win32/Guards.h"

bool ReadSaverSwitch(const char* showName, const char* valueName) {
    char keyPath[kMaxSettingsKeyPath + 1];
    if (!FormSettingsKeyPath(showName, keyPath, sizeof keyPath)) return true;
    ScopedRegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, key.Receive()) != ERROR_SUCCESS) return true;
    // Starts at on: a query that succeeds with no data (an empty value)
    // leaves it so, as a missing value would.
    DWORD stored = 1;
    // Goes in as the room available: a value longer than a DWORD makes the query fail and so reads
    // as on.
    DWORD size = sizeof stored;
    if (RegQueryValueExA(key.Get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size) !=
        ERROR_SUCCESS)
        return true;
    return stored != 0;
}

bool StoreSaverSwitch(const char* showName, const char* valueName, bool on) {
    char keyPath[kMaxSettingsKeyPath + 1];
    if (!FormSettingsKeyPath(showName, keyPath, sizeof keyPath)) return false;
    ScopedRegKey key;
    // Opens the key if it exists and otherwise creates it, with any missing parents.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        key.Receive(), nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD value = on ? 1 : 0;
    return RegSetValueExA(key.Get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}
