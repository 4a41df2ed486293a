/*
 * Builds and splits file paths in fixed buffers, checking each length before copying. AppendText
 * does the bounded joining, CopyText is an append to an emptied buffer, and the show file path is
 * made by chaining both.
 */
#include "saver/show/PathText.h"

#include <cstring>

bool AppendText(char* buffer, std::size_t size, const char* text) {
    // Without a zero in the first size bytes this equals size, and the append is refused.
    const std::size_t used = strnlen(buffer, size);
    const std::size_t add = std::strlen(text);
    // With size 260 and 250 used, 9 more characters fit beside the zero, 10 do not.
    if (used >= size || add >= size - used) return false;
    std::memcpy(buffer + used, text, add + 1);
    return true;
}

bool CopyText(char* buffer, std::size_t size, const char* text) {
    if (size == 0) return false;
    buffer[0] = '\0';
    return AppendText(buffer, size, text);
}

bool SaverNameFromFileName(const char* longFileName, char* name, std::size_t size) {
    if (size == 0) return false;
    name[0] = '\0';
    const char* dot = std::strrchr(longFileName, '.');
    // "a.b.scr" gives "a.b", while ".scr" has nothing before its dot and is refused.
    if (!dot || dot == longFileName) return false;
    const std::size_t length = static_cast<std::size_t>(dot - longFileName);
    if (length >= size) return false;
    std::memcpy(name, longFileName, length);
    name[length] = '\0';
    return true;
}

bool FolderOfPath(const char* path, char* folder, std::size_t size) {
    if (size == 0) return false;
    folder[0] = '\0';
    const char* slash = std::strrchr(path, '\\');
    if (!slash) return false;
    const std::size_t length = static_cast<std::size_t>(slash - path) + 1;
    if (length >= size) return false;
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return true;
}

bool FormShowFilePath(const char* folder, const char* saverName, char* path, std::size_t size) {
    // path must not be the same buffer as folder or saverName, because CopyText empties it before
    // reading.
    if (!folder[0] || !saverName[0] || !CopyText(path, size, folder) ||
        !AppendText(path, size, saverName) || !AppendText(path, size, ".dat")) {
        // A later append may fail after the folder is already in place, so the partial path is
        // wiped.
        if (size) path[0] = '\0';
        return false;
    }
    return true;
}
