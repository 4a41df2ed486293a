// Waits until a window shows a photo and prints the time, on CLOCK_MONOTONIC,
// of the first capture that did.
//
//   firstphoto DEADLINE_S PID root
//   firstphoto DEADLINE_S PID offscreen WIDTHxHEIGHT
//
// PID is the program's process: when it ends first, there is nothing to
// wait for.
// "root" captures the screen (a native program whose window covers it);
// "offscreen" captures the window that Wine renders a GL child window into,
// of the screen's size and parked at (-1, -1), once it exists.
//
// A capture shows a photo when, over every other pixel of every other row,
// it holds at least MIN_COLOURS distinct colours that are not grey (channels
// apart by CHROMA or more): a black screen, a clear colour, white frames, grey
// shadows and anti-aliased text ("Loading...") hold none; any of the six
// photos, even one small photo of a pile or a few frames into a fade from
// black, holds thousands.
// With FIRSTPHOTO_SAVE naming a file, the capture that showed the photo is
// written there as a PPM, to look at.
// Exits 1 when nothing showed a photo by the deadline, 3 when the program
// ended before.
#include <X11/Xlib.h>
#include <errno.h>
#include <signal.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { MIN_COLOURS = 1000, CHROMA = 12, TABLE = 1 << 20 };

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int ignore_errors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

// The GL window Wine keeps off the screen: the one of the given size whose
// corner is at (-1, -1) on the screen.
static Window find_offscreen(Display* display, Window root, Window parent, int width, int height) {
    Window top, up, *children = NULL;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &top, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        int x, y;
        Window child;
        if (XGetWindowAttributes(display, children[i], &a) && a.width == width && a.height == height &&
            a.map_state == IsViewable && XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child) &&
            x == -1 && y == -1)
            found = children[i];
        else
            found = find_offscreen(display, root, children[i], width, height);
    }
    if (children) XFree(children);
    return found;
}

static int coloured(unsigned long pixel) {
    int r = (int)(pixel >> 16 & 0xff), g = (int)(pixel >> 8 & 0xff), b = (int)(pixel & 0xff);
    int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
    int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
    return high - low >= CHROMA;
}

static int distinct_colours(XImage* image) {
    static unsigned long table[TABLE];
    static unsigned char used[TABLE];
    memset(used, 0, sizeof used);
    int distinct = 0;
    for (int y = 0; y < image->height && distinct < TABLE / 2; y += 2) {
        for (int x = 0; x < image->width; x += 2) {
            unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
            if (!coloured(pixel)) continue;
            unsigned slot = (unsigned)((pixel * 2654435761u) >> 4) & (TABLE - 1);
            while (used[slot] && table[slot] != pixel) slot = (slot + 1) & (TABLE - 1);
            if (!used[slot]) {
                used[slot] = 1;
                table[slot] = pixel;
                ++distinct;
            }
        }
    }
    return distinct;
}

static void save(XImage* image, const char* path) {
    FILE* out = fopen(path, "wb");
    if (!out) return;
    fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned char rgb[3] = {(unsigned char)(pixel >> 16), (unsigned char)(pixel >> 8), (unsigned char)pixel};
            fwrite(rgb, 1, 3, out);
        }
    }
    fclose(out);
}

int main(int argc, char** argv) {
    int width = 0, height = 0;
    int offscreen = argc == 5 && strcmp(argv[3], "offscreen") == 0 && sscanf(argv[4], "%dx%d", &width, &height) == 2;
    if (argc < 4 || (!offscreen && (argc != 4 || strcmp(argv[3], "root") != 0))) {
        fprintf(stderr, "usage: firstphoto DEADLINE_S PID root | offscreen WIDTHxHEIGHT\n");
        return 2;
    }
    pid_t program = (pid_t)atol(argv[2]);
    double deadline = now() + atof(argv[1]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "firstphoto: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);  // the window may go between finding and capturing it
    Window root = DefaultRootWindow(display);
    int screen_width = DisplayWidth(display, DefaultScreen(display));
    int screen_height = DisplayHeight(display, DefaultScreen(display));
    Window window = offscreen ? 0 : root;
    while (now() < deadline) {
        if (kill(program, 0) != 0 && errno == ESRCH) {
            fprintf(stderr, "firstphoto: the program ended before it showed a photo\n");
            return 3;
        }
        if (!window) window = find_offscreen(display, root, root, width, height);
        if (window) {
            XWindowAttributes a;
            int x, y;
            Window child;
            if (XGetWindowAttributes(display, window, &a) &&
                XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
                // Only the part of the window on the screen can be captured.
                int left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
                int right = x + a.width > screen_width ? screen_width - x : a.width;
                int bottom = y + a.height > screen_height ? screen_height - y : a.height;
                // The frame was on the screen when the capture began.
                double when = now();
                XImage* image = right > left && bottom > top
                                    ? XGetImage(display, window, left, top, (unsigned)(right - left),
                                                (unsigned)(bottom - top), AllPlanes, ZPixmap)
                                    : NULL;
                if (image) {
                    int colours = distinct_colours(image);
                    const char* path = getenv("FIRSTPHOTO_SAVE");
                    if (colours >= MIN_COLOURS && path && *path) save(image, path);
                    XDestroyImage(image);
                    if (colours >= MIN_COLOURS) {
                        printf("%.3f %d\n", when, colours);
                        return 0;
                    }
                }
            } else {
                window = 0;
            }
        }
        usleep(20000);
    }
    fprintf(stderr, "firstphoto: no photo by the deadline\n");
    return 1;
}
