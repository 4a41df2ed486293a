#include "saver/show/RegularFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::FILE* OpenRegularFile(const char* path) {
    if (!path) return nullptr;
#ifdef _WIN32
    return std::fopen(path, "rb");
#else
    // O_NONBLOCK: opening a FIFO with no writer would wait; the kind is
    // known only once it is open, so that a file swapped in meanwhile is
    // judged too.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* const file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
#endif
}
