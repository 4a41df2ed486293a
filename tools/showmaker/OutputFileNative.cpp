// POSIX calls: open with O_EXCL, write until all is taken, fsync, rename(2).

#include "tools/showmaker/OutputFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Read it straight after the failed call: the next library call may change errno.
std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

// O_EXCL with O_CREAT makes open fail with EEXIST when anything has that name, and EEXIST compares
// equal to std::errc::file_exists.
NewOutputFile::NewOutputFile(const std::filesystem::path& path)
    : handle(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)) {
    if (handle < 0) error = LastError();
}

NewOutputFile::~NewOutputFile() {
    if (handle >= 0) ::close(static_cast<int>(handle));
}

bool NewOutputFile::IsOpen() const { return handle >= 0; }

bool NewOutputFile::Write(const void* data, std::size_t size) {
    if (handle < 0) return false;
    const char* at = static_cast<const char*>(data);
    // write may take only part: at and size move on by what it took. A size of 0 succeeds without
    // a call.
    while (size > 0) {
        const ssize_t done = ::write(static_cast<int>(handle), at, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            // A write that takes nothing without an error is a full disk too.
            error = done < 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
            return false;
        }
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// The file is closed even when fsync fails, and the first error is the one kept. The handle then
// becomes -1, so the destructor doesn't close the descriptor again.
bool NewOutputFile::Finish() {
    if (handle < 0) return false;
    bool done = ::fsync(static_cast<int>(handle)) == 0;
    if (!done) error = LastError();
    if (::close(static_cast<int>(handle)) != 0 && done) {
        error = LastError();
        done = false;
    }
    handle = -1;
    return done;
}

bool MoveOnto(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
    std::filesystem::rename(from, to, ec);
    return !ec;
}

// std::errc has no name for EDQUOT, so its number is compared, within the two categories that
// carry errno values.
bool IsDiskFull(const std::error_code& ec) {
    return ec == std::errc::no_space_on_device || (ec.value() == EDQUOT && (ec.category() == std::generic_category() ||
                                                                             ec.category() == std::system_category()));
}
