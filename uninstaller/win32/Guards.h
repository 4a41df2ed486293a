#pragma once
// Non-copyable guards for the handles that one step of the run opens, so
// every path out of the step closes them.

#include <windows.h>

class ScopedFile {
public:
    explicit ScopedFile(HANDLE file) : handle(file) {}
    ~ScopedFile() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle; }
    // DeleteListedFiles needs this before it deletes the log: the log is opened unshared, so
    // DeleteFileA would fail while the handle is open. The reset stops the destructor closing it
    // again.
    void Close() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle;
};

// A kernel object handle that is null when missing (a mutex, say).
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE object) : handle(object) {}
    ~ScopedHandle() {
        if (handle) CloseHandle(handle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE Get() const { return handle; }

private:
    HANDLE handle;
};

class ScopedRegKey {
public:
    ScopedRegKey() = default;
    ~ScopedRegKey() { Close(); }
    ScopedRegKey(const ScopedRegKey&) = delete;
    ScopedRegKey& operator=(const ScopedRegKey&) = delete;
    // Use only while no key is held, as the registry call overwrites the field without closing it.
    HKEY* Receive() { return &key; }
    HKEY Get() const { return key; }
    void Close() {
        if (key) RegCloseKey(key);
        key = nullptr;
    }

private:
    HKEY key = nullptr;
};

class ScopedFindFile {
public:
    // On success data already holds the first match, so read it before calling FindNextFileA.
    ScopedFindFile(const char* pattern, WIN32_FIND_DATAA& data) : handle(FindFirstFileA(pattern, &data)) {}
    ~ScopedFindFile() {
        if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
    ScopedFindFile(const ScopedFindFile&) = delete;
    ScopedFindFile& operator=(const ScopedFindFile&) = delete;
    bool Found() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle; }

private:
    HANDLE handle;
};
