#pragma once
// Helpers for end-to-end tests that run under Wine next to the programs
// they test: scratch folders, starting a program as its host would, finding
// its windows, and reading what the screen shows.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// "/work/x/Facetry.scr" (a path of the build tree) as Wine sees it.
std::string WindowsPathOf(const std::string& unixPath);

// A fresh folder under the temporary folder, removed with its files when
// the object goes (unless FACETRY_KEEP_SCRATCH is set, to look at them).
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path; }  // ends in a backslash
    std::string operator/(const std::string& name) const { return path + name; }

private:
    std::string path;
};

bool CopyInto(const std::string& from, const std::string& to);
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A started program; ended (if still running) when the object goes.
class Process {
public:
    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();
    bool Start(const std::string& application, const std::string& arguments);
    bool Running() const;
    // Waits for the end while pumping this thread's messages; true when it ended.
    bool WaitForExit(DWORD milliseconds);
    DWORD ExitCode() const;
    DWORD Id() const { return info.dwProcessId; }
    HANDLE Handle() const { return info.hProcess; }

private:
    PROCESS_INFORMATION info{};
};

// Runs this thread's message loop for the given time (windows that the test
// owns stay responsive while another process talks to them).
void Pump(DWORD milliseconds);

// Waits, pumping messages, until a top-level window of the class (and, when
// given, the title) belongs to the process; null on time-out.
HWND WaitForTopLevelWindow(const Process& process, const char* className, DWORD milliseconds);

// Waits until parent has a child window of the class; null on time-out.
HWND WaitForChildWindow(HWND parent, const char* className, DWORD milliseconds);

std::string ClassOf(HWND hwnd);
std::string TitleOf(HWND hwnd);
RECT ClientRectOf(HWND hwnd);   // in its own client coordinates
RECT ScreenRectOf(HWND hwnd);   // in screen coordinates

// What the screen shows in a rectangle, as 0x00RRGGBB pixels, top row first.
struct Capture {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool Save(const std::string& bmpPath) const;  // for a person to look at
};
Capture CaptureScreen(const RECT& area);

// Pixels whose three components are all at least `level`.
bool IsBright(std::uint32_t pixel, int level = 200);

// The system DPI for the programs started while the object lives.
class SystemDpi {
public:
    explicit SystemDpi(DWORD dpi);
    ~SystemDpi();
    SystemDpi(const SystemDpi&) = delete;
    SystemDpi& operator=(const SystemDpi&) = delete;
    bool Set() const { return set; }

private:
    HKEY key = nullptr;
    DWORD saved = 0;
    bool hadValue = false;
    bool set = false;
};

}  // namespace e2e
