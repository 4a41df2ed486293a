#include "tests/e2e/scene/SceneCapture.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>


namespace scene_e2e {

// Process ids are a Wine server's own, so two test runs at once (each with
// its own server and X display) give out the same ones: the display's
// number keeps their files apart.
std::string UnixTempPath(const std::string& name) {
    char display[32] = {};
    const DWORD length = GetEnvironmentVariableA("DISPLAY", display, sizeof display);
    std::string screen;
    if (length < sizeof display)
        for (const char* c = display; *c; ++c)
            if ((*c >= '0' && *c <= '9') || *c == '.') screen += *c;
    return "/tmp/facetry-scene-" + screen + "-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

std::string WindowsPathOfUnix(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

bool RunUnixShell(const std::string& script) {
    // The script goes through a file: no quoting survives the trip through a
    // Windows command line into a Unix argument vector unharmed. Wine does
    // not wait for a Unix process through its handle, so the script leaves
    // its exit status in a file of its own when it is done.
    static int runs = 0;
    const std::string base = UnixTempPath("run" + std::to_string(++runs));
    const std::string scriptPath = base + ".sh", statusPath = base + ".status";
    DeleteFileA(WindowsPathOfUnix(statusPath).c_str());
    {
        std::ofstream out(WindowsPathOfUnix(scriptPath), std::ios::binary);
        out << "(\n" << script << "\n)\necho $? > " << statusPath << ".part && mv " << statusPath << ".part "
            << statusPath << "\n";
    }
    std::string commandLine = "Z:\\bin\\sh " + scriptPath;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    std::string status;
    for (int i = 0; i < 600 && status.empty(); ++i) {
        std::ifstream in(WindowsPathOfUnix(statusPath));
        if (!(in >> status)) {
            status.clear();
            Sleep(50);
        }
    }
    DeleteFileA(WindowsPathOfUnix(statusPath).c_str());
    DeleteFileA(WindowsPathOfUnix(scriptPath).c_str());
    return status == "0";
}

Frame CaptureGlWindow(int width, int height) {
    Frame frame;
    const std::string raw = UnixTempPath("frame.rgb");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string script =
        "id=$(xwininfo -root -tree | awk '$0 ~ /" + size + "\\+0\\+0 +\\+-1\\+-1/ {print $1; exit}')\n"
        "[ -n \"$id\" ] || exit 1\n"
        // Parked at (-1, -1), the window loses its top row and left column to
        // the screen's edge in any capture: put them back as black.
        "xwd -silent -id \"$id\" | convert xwd:- -background black -gravity SouthEast -extent " + size +
        " -depth 8 rgb:" + raw;
    if (!RunUnixShell(script)) return frame;
    std::ifstream in(WindowsPathOfUnix(raw), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    DeleteFileA(WindowsPathOfUnix(raw).c_str());
    if (bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) return frame;
    frame.width = width;
    frame.height = height;
    frame.rgb = std::move(bytes);
    return frame;
}

bool Frame::SavePng(const std::string& unixPath) const {
    const std::string raw = unixPath + ".rgb";
    {
        std::ofstream out(WindowsPathOfUnix(raw), std::ios::binary);
        out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    }
    const bool ok = RunUnixShell("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                 " -depth 8 rgb:" + raw + " " + unixPath + " && rm -f " + raw);
    return ok;
}

bool MeanOfPhoto(const std::string& unixPhoto, Rgb& mean) {
    const std::string out = UnixTempPath("photo-mean.rgb");
    std::string quoted = "'";
    for (char c : unixPhoto) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    if (!RunUnixShell("convert " + quoted + " -resize 1x1! -depth 8 rgb:" + out)) return false;
    std::ifstream in(WindowsPathOfUnix(out), std::ios::binary);
    const std::vector<std::uint8_t> rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    DeleteFileA(WindowsPathOfUnix(out).c_str());
    if (rgb.size() != 3) return false;
    mean = {rgb[0], rgb[1], rgb[2]};
    return true;
}

}  // namespace scene_e2e
