// Wide-character Win32 calls: CreateFileW with CREATE_NEW, WriteFile until
// all is taken, FlushFileBuffers, MoveFileExW.

#include "tools/showmaker/OutputFile.h"

#include <windows.h>

#include <algorithm>

namespace {

// Call it before any other Win32 call, which could replace the thread's last error.
std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// CreateFileW reports failure with this value and not with null, so each test for an open file
// compares with it.
const std::intptr_t kNoFile = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);

}  // namespace

// A share mode of 0 keeps others from opening the file until it is closed. Both "exists" codes
// become std::errc::file_exists, which the header promises to callers.
NewOutputFile::NewOutputFile(const std::filesystem::path& path)
    : handle(reinterpret_cast<std::intptr_t>(
          CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr))) {
    if (handle == kNoFile) {
        const DWORD code = GetLastError();
        error = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS
                    ? std::make_error_code(std::errc::file_exists)
                    : std::error_code(static_cast<int>(code), std::system_category());
    }
}

NewOutputFile::~NewOutputFile() {
    if (handle != kNoFile) CloseHandle(HandleOf(handle));
}

bool NewOutputFile::IsOpen() const { return handle != kNoFile; }

bool NewOutputFile::Write(const void* data, std::size_t size) {
    if (handle == kNoFile) return false;
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        // WriteFile takes a 32-bit count, so a size_t can't be passed whole. Pieces of at most 1
        // MiB fit: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
        DWORD done = 0;
        if (!WriteFile(HandleOf(handle), at, chunk, &done, nullptr)) {
            error = LastError();
            return false;
        }
        // A success that takes nothing would repeat this loop forever, so it ends as a full disk.
        if (done == 0) {
            error = std::error_code(ERROR_DISK_FULL, std::system_category());
            return false;
        }
        at += done;
        size -= done;
    }
    return true;
}

// Closes the handle even after a failed flush and keeps the first error; kNoFile then stops the
// destructor from closing it twice.
bool NewOutputFile::Finish() {
    if (handle == kNoFile) return false;
    bool done = FlushFileBuffers(HandleOf(handle)) != 0;
    if (!done) error = LastError();
    if (!CloseHandle(HandleOf(handle)) && done) {
        error = LastError();
        done = false;
    }
    handle = kNoFile;
    return done;
}

bool MoveOnto(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
    // One call replaces the file in place; the folder is the same, so no copy.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ec.clear();
        return true;
    }
    ec = LastError();
    return false;
}

bool IsDiskFull(const std::error_code& ec) {
    // System codes are compared by number; an error made from std::errc, in the generic category,
    // reaches the last line.
    if (ec.category() == std::system_category())
        return ec.value() == ERROR_DISK_FULL || ec.value() == ERROR_HANDLE_DISK_FULL;
    return ec == std::errc::no_space_on_device;
}
