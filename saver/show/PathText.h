#pragma once
// Bounded text work on the fixed 260-character path buffers: nothing is
// ever written past a buffer; a text that does not fit is refused whole.

#include <cstddef>

inline constexpr std::size_t kPathSize = 260;

// Appends text when the result fits in size (with its zero); otherwise
// leaves buffer as it was and returns false.
bool AppendText(char* buffer, std::size_t size, const char* text);

// Copies text when it fits; otherwise empties buffer and returns false.
bool CopyText(char* buffer, std::size_t size, const char* text);

// The saver name: a long file name up to, not including, its last dot.
// No dot, nothing before it, or no room: no saver name (false, name empty).
bool SaverNameFromFileName(const char* longFileName, char* name, std::size_t size);

// The folder of a full path with a final backslash: cut just before the last
// backslash and append one. False (folder empty) when the path has none.
bool FolderOfPath(const char* path, char* folder, std::size_t size);

// Show file path: folder (ending in a backslash), saver name and ".dat".
// False, and path empty, when any part is missing or the whole does not fit.
bool FormShowFilePath(const char* folder, const char* saverName, char* path, std::size_t size);
