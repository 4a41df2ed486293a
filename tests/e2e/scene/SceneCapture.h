#pragma once
// What the scene window shows, read from the X server by a Unix program
// started from the Wine process.
//
// Wine 8 renders an OpenGL child window into an offscreen X window (parked
// under a 1 × 1 window at -1, -1) and does not copy it into the saver
// window on this X server, so neither GDI nor a capture of the root window
// sees the frame. The offscreen window holds exactly the frame the scene
// window draws; the tests read it with ImageMagick's import, started as a
// Unix program from the Wine process.

#include <string>

#include "tests/support/FramePixels.h"

namespace scene_e2e {

// The frame of the (single) GL window of width × height; empty when there
// is none or it cannot be read.
Frame CaptureGlWindow(int width, int height);

// Runs a shell command line as a Unix program; true when it exits with 0.
bool RunUnixShell(const std::string& script);

// A photo's mean colour, as ImageMagick averages it; false when it cannot.
bool MeanOfPhoto(const std::string& unixPhoto, Rgb& mean);

std::string UnixTempPath(const std::string& name);  // under /tmp, unique to this process
std::string WindowsPathOfUnix(const std::string& unixPath);

}  // namespace scene_e2e
