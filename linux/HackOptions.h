#pragma once
// The facetry hack's command line, in the manner of XScreenSaver's hacks:
// where to draw (-root, -window, -window-id ID, or the window that the
// daemon names in XSCREENSAVER_WINDOW), an optional -geometry for its own
// window, -fps, -no-smooth for the fixed look (one texel a pixel, as the
// Windows saver draws with "Smooth pictures" cleared), and what to play:
// -show FILE or -folder DIR. Options take one dash or two.

#include <cstdint>
#include <string>
#include <vector>

enum class DrawTarget {
    Unset,     // none given: the daemon's window when it names one, else a window of our own
    Root,      // the root window, or the daemon's window when it names one
    OwnWindow, // a top-level window of our own
    WindowId,  // a window that exists already
};

struct Geometry {
    int width = 0, height = 0;  // 0: the default size
    int x = 0, y = 0;
    bool hasPosition = false;
};

struct HackOptions {
    DrawTarget target = DrawTarget::Unset;
    std::uint32_t windowId = 0;
    Geometry geometry;
    bool fps = false;
    bool smooth = true;
    bool help = false;
    std::string display;  // -display NAME; empty: $DISPLAY
    std::string showPath;
    std::string folderPath;
};

struct ParsedOptions {
    HackOptions options;
    std::string error;  // one line without the program's name; empty when the line is good
};

// args without the program name.
ParsedOptions ParseHackOptions(const std::vector<std::string>& args);

// A window id as the daemon and xwininfo write it: decimal, or hex after
// "0x". False for anything else, 0, or more than 32 bits.
bool ParseWindowId(const std::string& text, std::uint32_t& id);

// "WxH" or "WxH+X+Y", sizes 1 to 16384.
bool ParseGeometry(const std::string& text, Geometry& geometry);

// Where the hack draws, with the daemon's XSCREENSAVER_WINDOW (null when
// unset). An unset or malformed variable leaves -root on the root window.
struct ResolvedTarget {
    DrawTarget target = DrawTarget::OwnWindow;  // Root, OwnWindow or WindowId
    std::uint32_t windowId = 0;              // for WindowId
};
ResolvedTarget ResolveDrawTarget(const HackOptions& options, const char* daemonWindow);

// The usage text printed for -help.
std::string HackUsage();
