/*
 * Each class ties one Win32 handle to a scope: the constructor acquires it, or for the registry
 * key an out-parameter does, and the destructor releases it only if that succeeded. No constructor
 * reports failure, so callers test the handle afterwards.
 */
#pragma once
// Non-copyable guards for handles that live inside one handler, so every
// path out of it releases them.

#include <windows.h>

class ScopedGetDC {
public:
    explicit ScopedGetDC(HWND hwnd) : window(hwnd), hdc(GetDC(hwnd)) {}
    ~ScopedGetDC() {
        if (hdc) ReleaseDC(window, hdc);
    }
    ScopedGetDC(const ScopedGetDC&) = delete;
    ScopedGetDC& operator=(const ScopedGetDC&) = delete;
    HDC Get() const { return hdc; }

private:
    // Kept because ReleaseDC needs the window that GetDC was given.
    HWND window;
    HDC hdc;
};

class ScopedFindFile {
public:
    ScopedFindFile(const char* path, WIN32_FIND_DATAA& data) : handle(FindFirstFileA(path, &data)) {}
    ~ScopedFindFile() {
        // FindFirstFileA reports failure as INVALID_HANDLE_VALUE, not as null.
        if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
    ScopedFindFile(const ScopedFindFile&) = delete;
    ScopedFindFile& operator=(const ScopedFindFile&) = delete;
    bool Found() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return handle; }  // for FindNextFileA

private:
    HANDLE handle;
};

class ScopedRegKey {
public:
    ScopedRegKey() = default;
    ~ScopedRegKey() {
        if (key) RegCloseKey(key);
    }
    ScopedRegKey(const ScopedRegKey&) = delete;
    ScopedRegKey& operator=(const ScopedRegKey&) = delete;
    // Does not close a key already held, so pass it to a second open only after the first has
    // failed.
    HKEY* Receive() { return &key; }
    HKEY Get() const { return key; }

private:
    HKEY key = nullptr;
};

// Function pointers taken from the module must not be called after the guard is gone.
class ScopedLibrary {
public:
    explicit ScopedLibrary(const char* name) : module(LoadLibraryA(name)) {}
    ~ScopedLibrary() {
        if (module) FreeLibrary(module);
    }
    ScopedLibrary(const ScopedLibrary&) = delete;
    ScopedLibrary& operator=(const ScopedLibrary&) = delete;
    HMODULE Get() const { return module; }

private:
    HMODULE module;
};
