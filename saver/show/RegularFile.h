#pragma once
// Opening a file that is to be read through, such as a show file or a song.
// Where the file system has FIFOs and devices (the Linux host), one put where
// a file should be would make the open or the reads wait for ever; only a
// regular file is opened, and the open itself never waits.

#include <cstdio>

// The file opened for reading in binary mode, or null when it cannot be
// opened or is not a regular file (a folder, FIFO, device or socket).
std::FILE* OpenRegularFile(const char* path);
