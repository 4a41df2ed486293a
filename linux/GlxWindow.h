#pragma once
// Where the hack draws: the outer window (the root window, one of our own,
// or one that exists already, such as the window XScreenSaver gives) and,
// inside it, the scene's own GLX child window over all but the banner band
// at the bottom. The banner is drawn on the outer window, so the scene's
// buffer swaps never touch it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/glx.h>

#include <string>

#include "linux/HackOptions.h"

// The connection to the X server, closed when it goes.
class ScopedDisplay {
public:
    explicit ScopedDisplay(const char* name) : display(XOpenDisplay(name)) {}
    ~ScopedDisplay() {
        if (display) XCloseDisplay(display);
    }
    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;
    Display* Get() const { return display; }

private:
    Display* display;
};

class GlxWindow {
public:
    explicit GlxWindow(Display* connection) : display(connection) {}
    // The GL objects go while the context is current, before this runs.
    ~GlxWindow();
    GlxWindow(const GlxWindow&) = delete;
    GlxWindow& operator=(const GlxWindow&) = delete;

    // Finds or makes the outer window, makes the scene window with a
    // double-buffered RGBA visual with a depth buffer, and makes its GL
    // context current. False with one line in error.
    bool Open(const ResolvedTarget& target, const Geometry& geometry, std::string& error);

    // The outer window's size changed (or is first known): the scene
    // window covers it but for bandHeight pixels at the bottom.
    void Layout(int bandHeight);

    Window Outer() const { return outer; }
    Window Scene() const { return scene; }
    int Width() const { return width; }
    int Height() const { return height; }
    int SceneHeight() const { return sceneHeight; }
    // Whether the outer window is ours: its close button and keys end the hack.
    bool OwnsOuter() const { return ownOuter; }
    // A given window inside another window, not a top-level one: a
    // preview, which shows the show without its banner and songs.
    bool IsPreview() const { return preview; }
    Atom DeleteMessage() const { return deleteWindow; }

    // Takes a ConfigureNotify of the outer window; true when its size changed.
    bool Resized(const XConfigureEvent& event);

    void SwapBuffers() const { glXSwapBuffers(display, scene); }

private:
    Display* display;
    Window outer = 0;
    bool ownOuter = false;
    bool preview = false;
    Window scene = 0;
    Colormap colormap = 0;
    XVisualInfo* visual = nullptr;
    GLXContext context = nullptr;
    Atom deleteWindow = 0;
    int width = 0, height = 0, sceneHeight = 0;
    int bandHeight = 0;
};
