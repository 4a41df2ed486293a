// The smooth pictures benchmark's native helper: how close a show's frames
// come to a well-sampled rendering of the same ticks, drawn by the Linux
// host's own scene (the saver's GL calls) on the X server in $DISPLAY.
//
//   smooth_quality_bench frames SHOW WIDTH HEIGHT TICKS SCALE OUT_DIR [fixed|filtered]
//   smooth_quality_bench edge cube|gallery DISTANCE ORBIT(0|1) WIDTH HEIGHT
//
// "frames" plays the show in three windows of WIDTH x HEIGHT side by side,
// each ticked alike from the same seed: the fixed look, smooth pictures,
// and the reference, drawn at SCALE x the size (a viewport of SCALE *
// WIDTH x SCALE * HEIGHT moved under the window, one tile of it at a time)
// and each SCALE x SCALE block of its pixels averaged into one. The
// reference's pictures are the fixed look's (each texel the nearest photo
// pixel, sampled nearest) or, with "filtered", smooth pictures made for the
// large viewport (area-filtered, sampled linearly): no photo pixel is
// dropped, so the aliasing of the fixed look's own stretch is not in it.
// After every tick each window's back buffer is read. It prints, for the
// fixed look and smooth pictures:
//   variant NAME psnr DB change MEAN motion MEAN
// psnr: over every channel of every pixel of every frame, against the
// reference (peak 255); change: the mean, per channel in 0-255 units, of
// |(F[t+1] - F[t]) - (R[t+1] - R[t])|, the frame-to-frame change the
// reference does not have; motion: the mean |F[t+1] - F[t]|, and the same
// of the reference on its own line; covered: the psnr over only the pixels
// a picture covers in any of the three (the rest is the black clear colour
// everywhere), and share: their part of all pixels. In OUT_DIR it writes frame-NAME.ppm
// (the middle tick, all three) and crop.ppm: fixed | smooth | reference of
// the quarter-size area of that frame where the reference has the most
// detail, each pixel shown 2 x 2, and prints "crop X Y W H TICK".
//
// "edge" prints the texture edge that smooth pictures take for such a show
// on a screen of that size.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "linux/Scene.h"
#include "saver/scene/SmoothTexture.h"
#include "linux/GlxWindow.h"

// Last: Xlib's macros must not reach the names above.
#include <GL/gl.h>

namespace {

struct Player {
    std::unique_ptr<GlxWindow> window;
    GLXContext context = nullptr;
    Scene scene;
};

// A frame read back from the back buffer, rows bottom up, 3 bytes a pixel.
std::vector<std::uint8_t> ReadBack(int x, int y, int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

bool WritePpm(const std::string& path, int width, int height, const std::vector<std::uint8_t>& topDown) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    const bool done = std::fwrite(topDown.data(), 1, topDown.size(), out) == topDown.size();
    return std::fclose(out) == 0 && done;
}

std::vector<std::uint8_t> TopDown(const std::vector<std::uint8_t>& bottomUp, int width, int height) {
    std::vector<std::uint8_t> flipped(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    flipped.data() + static_cast<std::size_t>(y) * row);
    return flipped;
}

struct Figures {
    double squared = 0;     // against the reference
    double unexplained = 0; // change the reference does not have
    double motion = 0;      // frame-to-frame change
    double coveredSquared = 0;  // against the reference, where a picture is
    double innerUnexplained = 0;  // the same change, inside the faces only
};

int Edge(int argc, char** argv) {
    if (argc != 7) return 2;
    const std::string mode = argv[2];
    const ShowMode shape = mode == "gallery" ? ShowMode::Gallery : ShowMode::Cube;
    std::printf("%d\n", static_cast<int>(ScreenTextureEdge(shape, std::atoi(argv[3]), std::atoi(argv[4]) != 0, 0,
                                                           std::atoi(argv[5]), std::atoi(argv[6]))));
    return 0;
}

int Frames(int argc, char** argv) {
    if (argc != 8 && argc != 9) return 2;
    const std::string referenceLook = argc == 9 ? argv[8] : "fixed";
    if (referenceLook != "fixed" && referenceLook != "filtered") return 2;
    const std::string show = argv[2];
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    const int ticks = std::atoi(argv[5]), scale = std::atoi(argv[6]);
    const std::string folder = argv[7];
    if (width <= 0 || height <= 0 || ticks < 2 || scale < 1) return 2;

    ScopedDisplay display(nullptr);
    if (!display.Get()) {
        std::fprintf(stderr, "smooth_quality_bench: no X server in $DISPLAY\n");
        return 1;
    }
    // 0: the fixed look, 1: smooth, 2: the reference.
    Player players[3];
    for (int v = 0; v < 3; ++v) {
        Player& p = players[v];
        std::string error;
        p.window = std::make_unique<GlxWindow>(display.Get());
        if (!p.window->Open({DrawTarget::OwnWindow, 0}, Geometry{width, height, 0, 0, true}, error)) {
            std::fprintf(stderr, "smooth_quality_bench: %s\n", error.c_str());
            return 1;
        }
        p.window->Layout(0);
        if (p.window->Width() != width || p.window->SceneHeight() != height) {
            std::fprintf(stderr, "smooth_quality_bench: the window is %d x %d, not %d x %d\n", p.window->Width(),
                         p.window->SceneHeight(), width, height);
            return 1;
        }
        p.context = glXGetCurrentContext();
        if (!p.scene.ReadShow(show, 1, error)) {
            std::fprintf(stderr, "smooth_quality_bench: %s\n", error.c_str());
            return 1;
        }
        const int w = v == 2 ? width * scale : width, h = v == 2 ? height * scale : height;
        p.scene.StartPictures(v == 1 || (v == 2 && referenceLook == "filtered"), w, h);
        p.scene.CreateSurface();
        p.scene.Resize(w, h);
        if (v == 2) {
            GLint most[2] = {0, 0};
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
            if (w > most[0] || h > most[1]) {
                std::fprintf(stderr, "smooth_quality_bench: a %d x %d viewport is over this GL's %d x %d\n", w, h,
                             most[0], most[1]);
                return 1;
            }
        }
    }

    const std::size_t values = static_cast<std::size_t>(width) * height * 3;
    const double samples = static_cast<double>(scale) * scale;
    std::vector<std::uint8_t> previous[2];
    std::vector<std::uint32_t> referencePrevious;
    Figures figures[2];
    double referenceMotion = 0;
    double coveredPixels = 0;
    double innerPixels = 0;  // over the ticks after the first
    std::vector<std::uint8_t> previousInner;
    const int middle = ticks / 2;
    std::vector<std::uint8_t> kept[3];

    for (int t = 0; t < ticks; ++t) {
        std::vector<std::uint8_t> frame[2];
        for (int v = 0; v < 2; ++v) {
            Player& p = players[v];
            glXMakeCurrent(display.Get(), p.window->Scene(), p.context);
            p.scene.Tick();
            p.scene.Draw();
            frame[v] = ReadBack(0, 0, width, height);
        }
        // The reference: every tile of the large viewport, summed into its
        // blocks.
        Player& r = players[2];
        glXMakeCurrent(display.Get(), r.window->Scene(), r.context);
        r.scene.Tick();
        std::vector<std::uint32_t> sum(values, 0);
        for (int ty = 0; ty < scale; ++ty) {
            for (int tx = 0; tx < scale; ++tx) {
                glViewport(-tx * width, -ty * height, width * scale, height * scale);
                r.scene.Draw();
                const std::vector<std::uint8_t> tile = ReadBack(0, 0, width, height);
                for (int y = 0; y < height; ++y) {
                    const int to = (ty * height + y) / scale;
                    for (int x = 0; x < width; ++x) {
                        const int across = (tx * width + x) / scale;
                        const std::size_t from = (static_cast<std::size_t>(y) * width + x) * 3;
                        const std::size_t into = (static_cast<std::size_t>(to) * width + across) * 3;
                        for (int c = 0; c < 3; ++c) sum[into + c] += tile[from + c];
                    }
                }
            }
        }
        // The pixels some picture covers in any of the three: the clear
        // colour is black.
        std::vector<std::uint8_t> covered(values / 3, 0);
        for (std::size_t i = 0; i < values; ++i)
            if (sum[i] || frame[0][i] || frame[1][i]) covered[i / 3] = 1;
        for (std::uint8_t c : covered) coveredPixels += c;
        // Inside a face: the pixel and its four neighbours show a picture in
        // all three, now and a tick before, so the shape's outline (drawn
        // alike, without antialiasing, in the fixed look and smooth) is left
        // out of the inner change.
        std::vector<std::uint8_t> lit(values / 3, 0);
        for (std::size_t p = 0; p < values / 3; ++p) {
            bool all = true;
            for (int v = 0; v < 3 && all; ++v) {
                const std::size_t i = p * 3;
                all = v < 2 ? (frame[v][i] | frame[v][i + 1] | frame[v][i + 2]) != 0 : (sum[i] | sum[i + 1] | sum[i + 2]) != 0;
            }
            lit[p] = all ? 1 : 0;
        }
        std::vector<std::uint8_t> innerNow(values / 3, 0), inner(values / 3, 0);
        for (int y = 1; y + 1 < height; ++y)
            for (int x = 1; x + 1 < width; ++x) {
                const std::size_t p = static_cast<std::size_t>(y) * width + x;
                innerNow[p] = lit[p] && lit[p - 1] && lit[p + 1] && lit[p - width] && lit[p + width];
                inner[p] = innerNow[p] && t > 0 && previousInner[p];
            }
        if (t > 0)
            for (std::uint8_t c : inner) innerPixels += c;
        for (int v = 0; v < 2; ++v) {
            Figures& f = figures[v];
            for (std::size_t i = 0; i < values; ++i) {
                const double d = frame[v][i] - sum[i] / samples;
                f.squared += d * d;
                if (covered[i / 3]) f.coveredSquared += d * d;
                if (t > 0) {
                    const double change = static_cast<double>(frame[v][i]) - previous[v][i];
                    const double expected = (static_cast<double>(sum[i]) - referencePrevious[i]) / samples;
                    f.unexplained += std::fabs(change - expected);
                    if (inner[i / 3]) f.innerUnexplained += std::fabs(change - expected);
                    f.motion += std::fabs(change);
                }
            }
        }
        if (t > 0)
            for (std::size_t i = 0; i < values; ++i)
                referenceMotion += std::fabs((static_cast<double>(sum[i]) - referencePrevious[i]) / samples);
        if (t == middle) {
            kept[0] = frame[0];
            kept[1] = frame[1];
            kept[2].resize(values);
            for (std::size_t i = 0; i < values; ++i)
                kept[2][i] = static_cast<std::uint8_t>(std::lround(sum[i] / samples));
        }
        previous[0] = std::move(frame[0]);
        previous[1] = std::move(frame[1]);
        referencePrevious = std::move(sum);
        previousInner = std::move(innerNow);
    }

    const double all = static_cast<double>(values) * ticks, changes = static_cast<double>(values) * (ticks - 1);
    const char* names[3] = {"fixed", "smooth", "reference"};
    for (int v = 0; v < 2; ++v) {
        const double mse = figures[v].squared / all;
        const double coveredMse = coveredPixels > 0 ? figures[v].coveredSquared / (coveredPixels * 3) : 0;
        std::printf("variant %s psnr %.2f change %.3f motion %.3f covered %.2f share %.3f inner %.3f\n", names[v],
                    mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0, figures[v].unexplained / changes,
                    figures[v].motion / changes, coveredMse > 0 ? 10 * std::log10(255.0 * 255.0 / coveredMse) : 99.0,
                    coveredPixels * 3 / all, innerPixels > 0 ? figures[v].innerUnexplained / (innerPixels * 3) : 0.0);
    }
    std::printf("variant reference motion %.3f\n", referenceMotion / changes);

    for (int v = 0; v < 3; ++v) kept[v] = TopDown(kept[v], width, height);
    for (int v = 0; v < 3; ++v)
        if (!WritePpm(folder + "/frame-" + names[v] + ".ppm", width, height, kept[v])) return 1;

    // The most detailed area of the reference: the largest sum of the
    // differences between neighbouring pixels, over a grid of places.
    const int cw = std::max(width / 4, 1), ch = std::max(height / 4, 1);
    std::vector<double> detail(static_cast<std::size_t>(width) * height, 0);
    const std::vector<std::uint8_t>& ref = kept[2];
    for (int y = 0; y + 1 < height; ++y)
        for (int x = 0; x + 1 < width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
            double d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(ref[i + c] - ref[i + 3 + c]) + std::abs(ref[i + c] - ref[i + width * 3 + c]);
            detail[static_cast<std::size_t>(y) * width + x] = d;
        }
    int bestX = 0, bestY = 0;
    double best = -1;
    for (int y = 0; y + ch <= height; y += std::max(ch / 8, 1))
        for (int x = 0; x + cw <= width; x += std::max(cw / 8, 1)) {
            double s = 0;
            for (int yy = y; yy < y + ch; ++yy)
                for (int xx = x; xx < x + cw; ++xx) s += detail[static_cast<std::size_t>(yy) * width + xx];
            if (s > best) {
                best = s;
                bestX = x;
                bestY = y;
            }
        }
    const int gap = 4, zoom = 2, outW = 3 * cw * zoom + 2 * gap, outH = ch * zoom;
    std::vector<std::uint8_t> crop(static_cast<std::size_t>(outW) * outH * 3, 255);
    for (int v = 0; v < 3; ++v)
        for (int y = 0; y < outH; ++y)
            for (int x = 0; x < cw * zoom; ++x) {
                const std::size_t from =
                    (static_cast<std::size_t>(bestY + y / zoom) * width + bestX + x / zoom) * 3;
                const std::size_t into = (static_cast<std::size_t>(y) * outW + v * (cw * zoom + gap) + x) * 3;
                std::copy_n(kept[v].data() + from, 3, crop.data() + into);
            }
    if (!WritePpm(folder + "/crop.ppm", outW, outH, crop)) return 1;
    std::printf("crop %d %d %d %d %d\n", bestX, bestY, cw, ch, middle);

    for (int v = 2; v >= 0; --v) {
        glXMakeCurrent(display.Get(), players[v].window->Scene(), players[v].context);
        players[v].window.reset();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    int result = 2;
    if (what == "edge") result = Edge(argc, argv);
    if (what == "frames") result = Frames(argc, argv);
    if (result == 2)
        std::fprintf(stderr,
                     "usage: smooth_quality_bench frames SHOW WIDTH HEIGHT TICKS SCALE OUT_DIR [fixed|filtered]\n"
                     "       smooth_quality_bench edge cube|gallery DISTANCE ORBIT(0|1) WIDTH HEIGHT\n");
    return result;
}
