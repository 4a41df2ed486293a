#pragma once
// The facetry hack run as XScreenSaver and its users run it, on a private
// X server of the test's own: its frames read back from the server, its
// standard error, its exit status, and whether it made any window. Free of
// Xlib's macros, which clash with GoogleTest's names.

#include <map>
#include <string>
#include <vector>

#include "tests/support/FramePixels.h"

struct _XDisplay;

namespace hack_test {

using WindowId = unsigned long;

inline constexpr int kScreenWidth = 800, kScreenHeight = 600;

// Xvfb on a free display with one 800 x 600 x 24 screen, and a connection
// to it; stopped when it goes.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    bool Running() const { return display != nullptr; }
    const std::string& Name() const { return name; }
    _XDisplay* Get() const { return display; }

    // The root window as it shows now.
    scene_e2e::Frame Grab() const;

    // A plain window of our own, mapped at x, y in its parent (the root
    // window when 0), as a screen saver's window, or a preview's inside a
    // settings window, would be for the hack. An input-only one takes
    // events and cannot be drawn into.
    WindowId MakeWindow(int x, int y, int width, int height, WindowId parent = 0, bool inputOnly = false) const;
    void DestroyWindow(WindowId window) const;

private:
    int pid = -1;
    std::string name;
    _XDisplay* display = nullptr;
};

struct RunResult {
    bool started = false;
    bool exited = false;  // by itself, before it was asked to stop
    int status = -1;      // the exit status when it exited
    std::string errors;   // what it wrote on standard error
    std::string output;   // and on standard output
    bool madeWindow = false;  // a window appeared on the screen
    scene_e2e::Frame frame;   // the screen after `seconds`, while it ran
};

// Runs the hack with args and the extra environment for `seconds` (or
// until it ends), grabs the screen, then stops it as the daemon does
// (SIGTERM) and waits for it.
RunResult RunHack(const PrivateServer& server, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& environment, double seconds);

// A fresh scratch folder named for the running test; removed by the caller.
std::string ScratchFolder();

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace hack_test
