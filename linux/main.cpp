// facetry: a Facetry show as an XScreenSaver hack. Reads the show (or a
// saver folder with its songs), opens its GLX window and runs the show's
// timers: the motion tick, a landed page's rest and refill, the banner's
// marquee step, the next song when one ends.

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "linux/Banner.h"
#include "linux/GlxWindow.h"
#include "linux/HackOptions.h"
#include "linux/SaverFolder.h"
#include "linux/Scene.h"
#include "linux/Songs.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

constexpr Milliseconds kMarqueePeriod{200};
// The longest sleep: a signal or a song's end is noticed within it.
constexpr Milliseconds kLongestWait{100};

volatile sig_atomic_t g_stop = 0;

void OnStopSignal(int) { g_stop = 1; }

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Once the show ends, the window we were given may be gone already (the
// daemon destroys it as it stops us): what is freed with it is no error.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

int Fail(const std::string& line) {
    std::fprintf(stderr, "facetry: %s\n", line.c_str());
    return 1;
}

std::uint32_t MillisecondTick() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<Milliseconds>(Clock::now().time_since_epoch()).count());
}

// What one run's loop works on, and the state of its timers.
struct Run {
    Run(const HackOptions& o, GlxWindow& w, Banner& b, Scene& s, Songs& m)
        : options(o), window(w), banner(b), scene(s), songs(m) {}

    const HackOptions& options;
    GlxWindow& window;
    Banner& banner;
    Scene& scene;
    Songs& songs;

    bool resting = false;
    Clock::time_point nextMotion, restEnd, nextMarquee, fpsStart;
    int frames = 0;
    bool redraw = true;
    bool quit = false;
};

void HandleEvent(Run& run, XEvent& event) {
    switch (event.type) {
    case Expose:
        if (event.xexpose.count != 0) break;
        if (event.xexpose.window == run.window.Outer()) run.banner.Redraw();
        else run.redraw = true;
        break;
    case ConfigureNotify:
        if (run.window.Resized(event.xconfigure)) {
            run.scene.Resize(run.window.Width(), run.window.SceneHeight());
            run.banner.Place(run.window.Width(), run.window.SceneHeight());
            run.banner.Redraw();
            run.redraw = true;
        }
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == run.window.Outer()) run.quit = true;
        break;
    case ClientMessage:
        if (run.window.OwnsOuter() && static_cast<Atom>(event.xclient.data.l[0]) == run.window.DeleteMessage())
            run.quit = true;
        break;
    case KeyPress: {
        // In a window of its own, q or Escape ends the show.
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (run.window.OwnsOuter() && (key == XK_q || key == XK_Q || key == XK_Escape)) run.quit = true;
        break;
    }
    default:
        break;
    }
}

// The timers that are due, in the order the saver's timers would fire.
void RunDueTimers(Run& run, Clock::time_point now) {
    if (run.resting && now >= run.restEnd) {
        run.scene.Refill();
        run.resting = false;
        run.nextMotion = Clock::now() + Milliseconds(run.scene.MotionMilliseconds());
        run.redraw = true;
    } else if (!run.resting && now >= run.nextMotion) {
        const Milliseconds period(run.scene.MotionMilliseconds());
        // A late tick is not made up for: the show slows rather than jumps.
        run.nextMotion = now - run.nextMotion > period ? now + period : run.nextMotion + period;
        if (run.scene.Tick()) {
            run.resting = true;
            run.restEnd = now + Milliseconds(run.scene.RestMilliseconds());
        }
        run.redraw = true;
    }
    if (now >= run.nextMarquee) {
        run.banner.Step();
        run.nextMarquee = now - run.nextMarquee > kMarqueePeriod ? now + kMarqueePeriod : run.nextMarquee + kMarqueePeriod;
    }
    run.songs.Poll();
}

void CountFrame(Run& run, Clock::time_point now) {
    ++run.frames;
    if (!run.options.fps) return;
    const auto elapsed = std::chrono::duration<double>(now - run.fpsStart).count();
    if (elapsed < 1.0) return;
    std::printf("%.1f frames/s\n", run.frames / elapsed);
    std::fflush(stdout);
    run.frames = 0;
    run.fpsStart = now;
}

void Loop(Run& run, Display* display) {
    const Clock::time_point start = Clock::now();
    run.nextMotion = start + Milliseconds(run.scene.MotionMilliseconds());
    run.nextMarquee = start + kMarqueePeriod;
    run.fpsStart = start;
    while (!run.quit && !g_stop) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            HandleEvent(run, event);
        }
        const Clock::time_point now = Clock::now();
        RunDueTimers(run, now);
        if (run.redraw) {
            run.scene.Draw();
            run.window.SwapBuffers();
            run.redraw = false;
            CountFrame(run, now);
        }
        XFlush(display);
        Clock::time_point next = run.resting ? run.restEnd : run.nextMotion;
        if (run.nextMarquee < next) next = run.nextMarquee;
        auto wait = std::chrono::duration_cast<Milliseconds>(next - Clock::now());
        if (wait > kLongestWait) wait = kLongestWait;
        if (wait.count() <= 0) continue;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(wait.count()));
    }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Mesa's GL driver leaves a few blocks behind when the display closes and
// unloads it, where LeakSanitizer can neither name nor suppress them; the
// address and undefined-behaviour checks stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) {
    const ParsedOptions parsed = ParseHackOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) return Fail(parsed.error);
    const HackOptions& options = parsed.options;
    if (options.help) {
        std::fputs(HackUsage().c_str(), stdout);
        return 0;
    }

    SaverFolder folder;
    if (!options.folderPath.empty()) {
        folder = ReadSaverFolder(options.folderPath);
        if (!folder.error.empty()) return Fail(folder.error);
    } else {
        folder.showPath = options.showPath;
    }
    // A bad show ends the run before any window opens.
    if (const std::string problem = ShowProblem(folder.showPath); !problem.empty()) return Fail(problem);
    char bannerText[layout::kBannerSize] = {};
    if (!ReadBanner(folder.showPath.c_str(), bannerText)) return Fail(folder.showPath + ": cannot be read");

    Scene scene;
    std::string error;
    if (!scene.ReadShow(folder.showPath, MillisecondTick(), error)) return Fail(error);

    ScopedDisplay display(options.display.empty() ? nullptr : options.display.c_str());
    if (!display.Get()) {
        const char* name = options.display.empty() ? std::getenv("DISPLAY") : options.display.c_str();
        return Fail(std::string("cannot open the X display ") + (name ? name : "(DISPLAY is not set)"));
    }
    CatchStopSignals();

    GlxWindow window(display.Get());
    if (!window.Open(ResolveDrawTarget(options, std::getenv("XSCREENSAVER_WINDOW")), options.geometry, error))
        return Fail(error);
    // The pictures decode while the banner and the GL surface are made.
    scene.StartPictures(options.smooth, window.Width(), window.Height());
    // A preview, as on Windows, shows neither the banner nor its band, and
    // plays no songs.
    Banner banner(display.Get(), window.Outer());
    window.Layout(!window.IsPreview() && banner.Open(bannerText) ? banner.Height() : 0);
    banner.Place(window.Width(), window.SceneHeight());

    scene.CreateSurface();
    scene.Resize(window.Width(), window.SceneHeight());
    Songs songs;
    if (!window.IsPreview()) songs.Start(folder.songs, folder.shuffle, scene.Random());

    Run run(options, window, banner, scene, songs);
    Loop(run, display.Get());
    XSetErrorHandler(IgnoreXError);
    return 0;
}
