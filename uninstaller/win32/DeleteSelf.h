#pragma once

// Writes the removal script and starts it hidden at idle priority; it
// deletes the uninstaller's file and folder once this process has ended.
// Fails silently.
void DeleteSelf();
