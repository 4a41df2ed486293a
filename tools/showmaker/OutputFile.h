#pragma once
// The file calls under showmaker's outputs, where the systems differ: a file
// made new and written through to the disk, a rename onto a file that may be
// there, and the errors that mean the disk is full.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

// A file created for writing where no file is yet: a file of the same name
// is never opened, so nothing there is overwritten. Closed with the object;
// Finish flushes it to the disk and closes it, so a write that the disk
// cannot take shows up here and not later.
class NewOutputFile {
public:
    explicit NewOutputFile(const std::filesystem::path& path);
    ~NewOutputFile();
    NewOutputFile(const NewOutputFile&) = delete;
    NewOutputFile& operator=(const NewOutputFile&) = delete;

    // False when the file could not be made; Error() says why
    // (std::errc::file_exists when a file is there).
    bool IsOpen() const;
    // Writes all of data, or returns false with Error() set.
    bool Write(const void* data, std::size_t size);
    // Flushes and closes; false with Error() set when either fails.
    bool Finish();
    const std::error_code& Error() const { return error; }

private:
    std::intptr_t handle;  // a file descriptor, or a Windows file handle
    std::error_code error;
};

// Moves the file from onto to in one rename, replacing a file at to.
bool MoveOnto(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Whether the error says that the disk (or the user's quota on it) has no
// room left, as the system's own calls or the standard library report it.
bool IsDiskFull(const std::error_code& ec);
