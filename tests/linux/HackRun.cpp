/*
 * Starts a virtual X server in a child process, runs the hack against it as a second child, and
 * gathers what that run left behind. The server object's connection serves the frame grabs, the
 * helper windows and the watch for new windows, so a server must be running before RunHack is
 * called. RunHack forks, waits out the given time, grabs the screen if the hack still runs, stops
 * it, then reads its two output streams back from a scratch folder. Xlib's error handler is
 * replaced for the whole process once a server has started.
 */
#include "tests/linux/HackRun.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace hack_test {

namespace {

// A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Not an error of the test's: a window that went between two requests.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Polls every 20 ms and tries at least once, even with zero seconds. On true the child has been
// reaped and status is filled, so the caller must not wait for that pid again.
bool ExitedWithin(int pid, double seconds, int& status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

PrivateServer::PrivateServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 1);
        dup2(devNull, 2);
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
               "+extension", "GLX", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read below would never see the end of the
    // pipe when Xvfb fails to start.
    close(pipeFds[1]);
    char number[16] = {};
    std::size_t got = 0;
    // Reads the display number byte by byte up to its newline: "99\n" leaves got at 2 and the name
    // ":99". Stopping at 15 characters keeps room for the terminator.
    for (ssize_t n; got < sizeof number - 1 && (n = read(pipeFds[0], number + got, 1)) > 0;) {
        if (number[got] == '\n') break;
        ++got;
    }
    close(pipeFds[0]);
    number[got] = '\0';
    if (got == 0) return;
    name = std::string(":") + number;
    display = XOpenDisplay(name.c_str());
    // Xlib's default handler would end the whole test process on such an error.
    XSetErrorHandler(IgnoreXError);
}

PrivateServer::~PrivateServer() {
    // Closed while the server still lives, since Xlib ends the process when its connection breaks.
    if (display) XCloseDisplay(display);
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

scene_e2e::Frame PrivateServer::Grab() const {
    scene_e2e::Frame frame;
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, kScreenWidth, kScreenHeight, AllPlanes,
                              ZPixmap);
    if (!image) return frame;
    frame.width = kScreenWidth;
    frame.height = kScreenHeight;
    frame.rgb.reserve(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Each channel is masked and shifted down to one byte: 0xFF8000 becomes 255, 128, 0.
            frame.rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
            frame.rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
            frame.rgb.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
        }
    XDestroyImage(image);
    return frame;
}

WindowId PrivateServer::MakeWindow(int x, int y, int width, int height, WindowId parent, bool inputOnly) const {
    XSetWindowAttributes set{};
    set.background_pixel = BlackPixel(display, DefaultScreen(display));
    set.override_redirect = True;
    // An input-only window has no depth and no background.
    const Window window =
        XCreateWindow(display, parent ? parent : DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, inputOnly ? 0 : CopyFromParent,
                      inputOnly ? InputOnly : InputOutput, CopyFromParent,
                      inputOnly ? CWOverrideRedirect : CWBackPixel | CWOverrideRedirect, &set);
    XMapWindow(display, window);
    // The hack is another client, so the server must have the window before its id is handed over.
    XSync(display, False);
    return window;
}

void PrivateServer::DestroyWindow(WindowId window) const {
    XDestroyWindow(display, window);
    XSync(display, False);
}

RunResult RunHack(const PrivateServer& server, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& environment, double seconds) {
    RunResult result;
    const std::string scratch = ScratchFolder();
    const std::string errors = scratch + "/stderr.txt", output = scratch + "/stdout.txt";
    Display* display = server.Get();
    // Every window made on the screen shows as a CreateNotify on the root.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // True discards events already queued, so that earlier windows don't count as the run's.
    XSync(display, True);

    const int pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", server.Name().c_str(), 1);
        unsetenv("XSCREENSAVER_WINDOW");
        // Applied after DISPLAY is set, so an entry can override it, as ":4093" does in the
        // NoDisplay case. An empty value removes the variable.
        for (const auto& [key, value] : environment) {
            if (value.empty()) unsetenv(key.c_str());
            else setenv(key.c_str(), value.c_str(), 1);
        }
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        dup2(out, 1);
        std::vector<char*> argv;
        std::string program = FACETRY_HACK;
        argv.push_back(program.data());
        // The argument pointers lead into these copies, which must live until execv.
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0) return result;
    result.started = true;
    int status = 0;
    result.exited = ExitedWithin(pid, seconds, status);
    if (!result.exited) {
        // Grabbed before the stop signal, while the hack's picture is still up; a run that ended
        // by itself keeps an empty frame.
        result.frame = server.Grab();
        kill(pid, SIGTERM);
        if (!ExitedWithin(pid, 10, status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    // Death by a signal is told as 128 plus its number: 143 for SIGTERM, 137 for SIGKILL.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Brings in all events the server has sent so far, so the loop below misses no window.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) result.madeWindow = true;
    }
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    result.errors = ReadText(errors);
    result.output = ReadText(output);
    std::filesystem::remove_all(scratch);
    return result;
}

std::string ScratchFolder() {
    static int count = 0;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The count keeps folders apart within one test: the fixture's own and RunHack's would
    // otherwise share a name, and the second call would wipe the first.
    std::string name = std::string("facetry-hack-") + std::to_string(getpid()) + "-" + std::to_string(++count) + "-" +
                       (test ? test->name() : "run");
    // A parameterised test's name holds a slash, which would make a nested path.
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace hack_test
