// Preloaded into a native GL program: appends the time of each
// glXSwapBuffers or eglSwapBuffers (XScreenSaver's GL hacks draw through EGL
// and keep a glXSwapBuffers of their own that calls it) to the file named by BENCH_SWAP_LOG, one line a frame, on
// CLOCK_MONOTONIC. The first line, marked "start", is the moment the program
// loaded, so every program's measuring window begins the same time after its
// start. Each line is written with one write(2) so that nothing is lost when
// the program is killed.
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int log_fd = -1;

static void stamp(const char* label) {
    if (log_fd < 0) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    int n = snprintf(line, sizeof line, "%lld.%09ld%s\n", (long long)now.tv_sec, now.tv_nsec, label);
    if (n > 0 && write(log_fd, line, (size_t)n) < 0) {
        close(log_fd);
        log_fd = -1;
    }
}

__attribute__((constructor)) static void open_log(void) {
    const char* path = getenv("BENCH_SWAP_LOG");
    if (path && *path) log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    stamp(" start");
    // The image loaders that the hacks start are children: they must neither
    // load this library again nor write a start line of their own.
    unsetenv("BENCH_SWAP_LOG");
    unsetenv("LD_PRELOAD");
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static void (*real)(Display*, GLXDrawable);
    if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (real) real(display, drawable);
    stamp("");
}

// EGL's own types, as its header declares them (EGLDisplay and EGLSurface
// are pointers, EGLBoolean a 32-bit unsigned integer), so that this builds
// where only the GLX headers are installed.
typedef unsigned int SwapBoolean;

SwapBoolean eglSwapBuffers(void* display, void* surface) {
    static SwapBoolean (*real)(void*, void*);
    if (!real) real = (SwapBoolean(*)(void*, void*))dlsym(RTLD_NEXT, "eglSwapBuffers");
    SwapBoolean done = real ? real(display, surface) : 0;
    stamp("");
    return done;
}
