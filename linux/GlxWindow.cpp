/*
 * Turns a resolved draw target into two nested X windows and a GL context that draws into the
 * inner one. Open settles the outer window's screen and size, picks a visual there, and builds the
 * context, colormap and scene window from that one visual. Layout then sizes the scene window from
 * the stored outer size and a band height, and Resized repeats it with the same band when the
 * outer size changes. The destructor undoes whatever Open got done.
 */
#include "linux/GlxWindow.h"

#include <cstdio>

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// An X error while we look at a window that may not exist is an answer,
// not the end of the program.
int g_lastXError = 0;
int NoteXError(Display*, XErrorEvent* event) {
    g_lastXError = event->error_code;
    return 0;
}

bool ReadAttributes(Display* display, Window window, XWindowAttributes& attributes) {
    // Cleared first, so that a code left by an earlier call is not taken for this window's.
    g_lastXError = 0;
    XErrorHandler previous = XSetErrorHandler(NoteXError);
    const Status status = XGetWindowAttributes(display, window, &attributes);
    // The round trip brings in errors still on their way while NoteXError is installed; after the
    // next line they would go to the previous handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    return status != 0 && g_lastXError == 0;
}

}  // namespace

// Members start at zero or null and each release is guarded, so this also works after Open stopped
// halfway. The context is released before it is destroyed, and a given outer window is left alone.
GlxWindow::~GlxWindow() {
    if (context) {
        glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, context);
    }
    if (scene) XDestroyWindow(display, scene);
    if (colormap) XFreeColormap(display, colormap);
    if (ownOuter && outer) XDestroyWindow(display, outer);
    if (visual) XFree(visual);
    XFlush(display);
}

bool GlxWindow::Open(const ResolvedTarget& target, const Geometry& geometry, std::string& error) {
    int screen = DefaultScreen(display);
    XWindowAttributes attributes{};
    if (target.target == DrawTarget::WindowId) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(target.windowId));
        if (!ReadAttributes(display, target.windowId, attributes)) {
            error = std::string("there is no window ") + id + " to draw in";
            return false;
        }
        // The scene's window inside it would be refused with a BadMatch,
        // which ends the program with Xlib's report.
        if (attributes.c_class == InputOnly) {
            error = std::string("window ") + id + " cannot be drawn into (an input-only window)";
            return false;
        }
        outer = target.windowId;
        // The visual, colormap and scene window must belong to the screen of the given window,
        // which need not be the default one.
        screen = XScreenNumberOfScreen(attributes.screen);
        // A window inside another program's (xscreensaver-settings' preview
        // pane) is a preview; the daemon's own window is a top-level one.
        Window rootOfWindow = 0, parent = 0, *children = nullptr;
        unsigned childCount = 0;
        if (XQueryTree(display, outer, &rootOfWindow, &parent, &children, &childCount)) {
            if (children) XFree(children);
            // A direct child of the root gives false; a window nested one level deeper gives true.
            preview = parent != rootOfWindow;
        }
    } else if (target.target == DrawTarget::Root) {
        outer = RootWindow(display, screen);
        ReadAttributes(display, outer, attributes);
    }

    int wanted[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1,
                    GLX_DEPTH_SIZE, 16, None};
    visual = glXChooseVisual(display, screen, wanted);
    if (!visual) {
        error = "the X server offers no double-buffered OpenGL visual (GLX)";
        return false;
    }
    // The context before any window: without one there is nothing to show.
    context = glXCreateContext(display, visual, nullptr, True);
    if (!context) {
        error = "the X server gives no OpenGL context (GLX)";
        return false;
    }
    const Window root = RootWindow(display, screen);
    // The chosen visual may differ from the parent window's, and then X refuses a window that
    // would inherit its colormap or border. Hence a colormap of its own and an explicit border
    // pixel in both window creations.
    colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    XSetWindowAttributes set{};
    set.colormap = colormap;
    set.background_pixel = BlackPixel(display, screen);
    set.border_pixel = BlackPixel(display, screen);

    if (target.target == DrawTarget::OwnWindow) {
        // Width and height fall back separately: 0 by 0 becomes 800 by 600.
        width = geometry.width > 0 ? geometry.width : kDefaultWidth;
        height = geometry.height > 0 ? geometry.height : kDefaultHeight;
        set.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask;
        outer = XCreateWindow(display, root, geometry.x, geometry.y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 0, visual->depth, InputOutput, visual->visual,
                              CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &set);
        ownOuter = true;
        XStoreName(display, outer, "facetry");
        if (geometry.hasPosition) {
            XSizeHints hints{};
            hints.flags = USPosition | USSize;
            hints.x = geometry.x;
            hints.y = geometry.y;
            hints.width = width;
            hints.height = height;
            XSetWMNormalHints(display, outer, &hints);
        }
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        // With this protocol set, the close button arrives as a ClientMessage, which the main loop
        // compares with DeleteMessage().
        XSetWMProtocols(display, outer, &deleteWindow, 1);
    } else {
        width = attributes.width;
        height = attributes.height;
        // Someone else's window: we only listen to its size and exposures.
        XSelectInput(display, outer, StructureNotifyMask | ExposureMask);
    }

    sceneHeight = height;
    // On the real root the scene window is a top-level one: no window
    // manager is to frame or move it.
    set.event_mask = ExposureMask;
    set.override_redirect = outer == root ? True : False;
    scene = XCreateWindow(display, outer, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                          visual->depth, InputOutput, visual->visual,
                          CWColormap | CWBackPixel | CWBorderPixel | CWEventMask | CWOverrideRedirect, &set);
    XMapWindow(display, scene);
    if (ownOuter) XMapWindow(display, outer);
    glXMakeCurrent(display, scene, context);
    return true;
}

void GlxWindow::Layout(int band) {
    bandHeight = band;
    // X refuses a window of zero height, so at least one pixel stays: 600 with a band of 40 gives
    // 560, 30 with the same band gives 1.
    sceneHeight = height - band > 1 ? height - band : 1;
    XMoveResizeWindow(display, scene, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(sceneHeight));
}

bool GlxWindow::Resized(const XConfigureEvent& event) {
    // A plain move also sends ConfigureNotify; with the size unchanged, nothing is laid out again.
    // The new size is stored before Layout, which reads it.
    if (event.window != outer || (event.width == width && event.height == height)) return false;
    width = event.width;
    height = event.height;
    Layout(bandHeight);
    return true;
}
