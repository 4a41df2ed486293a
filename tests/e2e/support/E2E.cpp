/*
 * Carries out end-to-end tests by preparing files, starting a program, finding its windows and
 * reading pixels off the screen. A test usually fills a ScratchFolder, starts a Process on what it
 * put there, and hands that Process to WaitForTopLevelWindow, whose window rectangle can then go
 * to CaptureScreen. The waits here go through Pump, so windows owned by the test thread keep
 * answering while another process works. ScratchFolder, Process and SystemDpi undo their effects
 * in their destructors, so the order in which a test declares them decides the order of the
 * clean-up.
 */
#include "tests/e2e/support/E2E.h"

#include <cstdio>
#include <cstdlib>

namespace e2e {

std::string WindowsPathOf(const std::string& unixPath) {
    // Wine maps drive Z: to the Unix root by default, so "/work/x/Facetry.scr" becomes
    // "Z:\work\x\Facetry.scr".
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

namespace {

// The folder must end in a backslash, since the search pattern and the entry paths are made by
// plain appending. Contents go first, depth first, because RemoveDirectoryA takes only an empty
// folder. A folder that does not exist is passed over quietly.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string full = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full + "\\");
            } else {
                // DeleteFileA refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(search, &found));
        // The search is closed before the folder is removed, as an open search handle can hold the
        // folder in place.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path = std::string(temp) + "facetry-" + name + "-" + std::to_string(GetCurrentProcessId()) + "\\";
    // Process ids are reused, so a folder kept from an earlier run may bear the same name; it is
    // emptied before use.
    RemoveTree(path);
    CreateDirectoryA(path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    if (!std::getenv("FACETRY_KEEP_SCRATCH")) RemoveTree(path);
}

bool CopyInto(const std::string& from, const std::string& to) { return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0; }

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts too. It stands first
    // in the expression so that the file is closed even after a short write.
    return std::fclose(file) == 0 && written;
}

// A null hProcess marks an object that owns nothing; clearing the source keeps its destructor from
// ending the program or closing the handles a second time.
Process::Process(Process&& other) noexcept : info(other.info) { other.info = {}; }

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        this->~Process();
        info = other.info;
        other.info = {};
    }
    return *this;
}

Process::~Process() {
    if (!info.hProcess) return;
    if (Running()) {
        TerminateProcess(info.hProcess, 1);
        // TerminateProcess returns before the process is gone. The wait, at most five seconds,
        // lets it release its files, which a ScratchFolder destroyed afterwards needs in order to
        // delete them.
        WaitForSingleObject(info.hProcess, 5000);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

bool Process::Start(const std::string& application, const std::string& arguments) {
    // The quotes keep an application path with spaces together as the program's first argument.
    std::string commandLine = "\"" + application + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    return CreateProcessA(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info) != 0;
}

// A wait of zero only asks: WAIT_TIMEOUT means the process has not ended. An object that was never
// started counts as not running.
bool Process::Running() const { return info.hProcess && WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }

bool Process::WaitForExit(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (Running()) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return false;
        // Wakes when the process ends or a message arrives, whichever is first. The check above
        // keeps the unsigned subtraction from wrapping below zero.
        MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, milliseconds - elapsed, QS_ALLINPUT);
        Pump(0);
    }
    return true;
}

DWORD Process::ExitCode() const {
    // This value also comes back while the program still runs, so call WaitForExit first.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
}

void Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    // The body runs at least once, so Pump(0) empties the queue and returns without sleeping.
    // Unsigned tick differences stay right when GetTickCount wraps.
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (milliseconds) Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

namespace {

struct WindowSearch {
    DWORD processId;
    const char* className;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->processId && ClassOf(hwnd) == search->className) {
        search->found = hwnd;
        // FALSE stops the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND WaitForTopLevelWindow(const Process& process, const char* className, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        WindowSearch search{process.Id(), className, nullptr};
        EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        // Tested after the search, so even a time-out of zero looks once; a program that has ended
        // cuts the wait short.
        if (GetTickCount() - start >= milliseconds || !process.Running()) return nullptr;
        Pump(50);
    }
}

HWND WaitForChildWindow(HWND parent, const char* className, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND child = FindWindowExA(parent, nullptr, className, nullptr)) return child;
        if (GetTickCount() - start >= milliseconds) return nullptr;
        Pump(50);
    }
}

std::string ClassOf(HWND hwnd) {
    char name[256] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// Whole, however long: a message box's text runs past any fixed buffer.
std::string TitleOf(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    if (length <= 0) return {};
    std::string title(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(hwnd, title.data(), length + 1);
    // The reported length may exceed the real one, so the string is cut to what was copied, which
    // also drops the terminator.
    title.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return title;
}

RECT ClientRectOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

RECT ScreenRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

Capture CaptureScreen(const RECT& area) {
    Capture capture;
    capture.left = area.left;
    capture.top = area.top;
    capture.width = area.right - area.left;
    capture.height = area.bottom - area.top;
    // An empty or inverted rectangle gives a capture without pixels.
    if (capture.width <= 0 || capture.height <= 0) return capture;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    info.bmiHeader.biHeight = -capture.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && bits) {
        HGDIOBJ old = SelectObject(memory, section);
        BitBlt(memory, 0, 0, capture.width, capture.height, screen, area.left, area.top, SRCCOPY);
        // GDI may batch drawing calls; the flush makes sure the blit has reached the section
        // before its memory is read directly.
        GdiFlush();
        const auto* source = static_cast<const std::uint32_t*>(bits);
        capture.pixels.assign(source, source + static_cast<std::size_t>(capture.width) * capture.height);
        // The top byte of a 32-bit BI_RGB pixel is unused and may hold anything; clearing it lets
        // pixels be compared as plain numbers.
        for (std::uint32_t& p : capture.pixels) p &= 0x00FFFFFF;
        // A bitmap still selected into a device context cannot be deleted, hence this order.
        SelectObject(memory, old);
    }
    if (section) DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

bool Capture::Save(const std::string& bmpPath) const {
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(width) * 4;
    const std::uint32_t dataBytes = rowBytes * static_cast<std::uint32_t>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    // At four bytes a pixel rows need no padding: 100 by 50 gives rows of 400 bytes, 20000 bytes
    // of data and a file of 54 + 20000 = 20054.
    file.bfSize = file.bfOffBits + dataBytes;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    std::FILE* out = std::fopen(bmpPath.c_str(), "wb");
    if (!out) return false;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&header, sizeof header, 1, out);
    std::fwrite(pixels.data(), 4, pixels.size(), out);
    return std::fclose(out) == 0;
}

bool IsBright(std::uint32_t pixel, int level) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    // The darkest component decides: at level 200, 0xFFFFC7 fails because its blue is 199.
    return r >= level && g >= level && b >= level;
}

SystemDpi::SystemDpi(DWORD dpi) {
    RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    DWORD size = sizeof saved;
    // Read before the new value is written; hadValue tells the destructor whether to put the old
    // value back or delete the entry.
    hadValue =
        RegQueryValueExA(key, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&saved), &size) == ERROR_SUCCESS;
    set = RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
          ERROR_SUCCESS;
}

SystemDpi::~SystemDpi() {
    if (hadValue)
        RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved), sizeof saved);
    else
        RegDeleteValueA(key, "LogPixels");
    RegCloseKey(key);
}

}  // namespace e2e
