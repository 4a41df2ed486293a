// showmaker: writes show files from JPEG pictures and options.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include "tools/showmaker/ShowWriter.h"

namespace {

// A picture argument that leaves a face without a picture of its own.
constexpr char kNoPicture[] = "none";

bool ReadJpeg(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        error = path + ": not a JPEG picture";
        return false;
    }
    return true;
}

struct CreateOptions {
    std::string out;
    std::string mode = "cube";
    int distance = 0;
    int extraCopies = 0;
    bool orbit = false;
    int orbitStep = 2;
    int spinX = 1, spinY = 2, spinZ = 0;
    bool slowMotion = false;
    bool keepOrder = false;
    int galleryTilt = 0;
    int pageDelay = 3;
    int pageStep = -5;
    bool titleFirst = false;
    std::string banner, name, description;
    std::vector<std::string> pictures;
};

void AddCreateOptions(CLI::App& app, CreateOptions& o) {
    app.add_option("--mode", o.mode, "gallery, panel, pyramid or cube")
        ->check(CLI::IsMember({"gallery", "panel", "pyramid", "cube"}))
        ->capture_default_str();
    app.add_option("--distance", o.distance, "viewing distance, 0 (near) to 3 (far)")
        ->check(CLI::Range(0, 3))
        ->capture_default_str();
    app.add_option("--extra-copies", o.extraCopies, "shapes: extra copies on the orbit, 0 to 2")
        ->check(CLI::Range(0, 2))
        ->capture_default_str();
    app.add_flag("--orbit", o.orbit, "shapes: move the shape on an orbit");
    app.add_option("--orbit-step", o.orbitStep, "shapes: orbit degrees per tick")->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_option("--spin-x", o.spinX, "shapes: spin degrees per tick about x")->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_option("--spin-y", o.spinY, "shapes: spin degrees per tick about y")->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_option("--spin-z", o.spinZ, "shapes: spin degrees per tick about z")->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_flag("--slow-motion", o.slowMotion, "tick every 1.2 s instead of every 25 ms");
    app.add_flag("--keep-order", o.keepOrder, "gallery: show the pictures in the given order");
    app.add_option("--gallery-tilt", o.galleryTilt, "gallery: tilt of the pages in degrees")
        ->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_option("--page-delay", o.pageDelay, "gallery: seconds a landed page rests")
        ->check(CLI::Range(0, 127))
        ->capture_default_str();
    app.add_option("--page-step", o.pageStep, "gallery: page degrees per tick")->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_flag("--title-first", o.titleFirst, "gallery: the first picture is a title shown once");
    app.add_option("--banner", o.banner, "text scrolling along the bottom (at most 2048 bytes)");
    app.add_option("--name", o.name, "the show's name")->required();
    app.add_option("--description", o.description, "the show's description");
    app.add_option("pictures", o.pictures,
                   "JPEG pictures in order; for shapes one per face, \"none\" for a face without one");
}

int Create(const CreateOptions& o) {
    static const std::map<std::string, int> faceCounts{{"gallery", 0}, {"panel", 2}, {"pyramid", 5}, {"cube", 6}};
    ShowSpec spec;
    ShowSettings& s = spec.settings;
    s.faceCount = static_cast<std::int8_t>(faceCounts.at(o.mode));
    s.extraCopies = static_cast<std::int8_t>(o.extraCopies);
    s.distanceIndex = static_cast<std::int8_t>(o.distance);
    s.orbitOn = o.orbit;
    s.orbitStep = static_cast<std::int8_t>(o.orbitStep);
    s.spinXStep = static_cast<std::int8_t>(o.spinX);
    s.spinYStep = static_cast<std::int8_t>(o.spinY);
    s.spinZStep = static_cast<std::int8_t>(o.spinZ);
    s.slowMotion = o.slowMotion;
    s.keepOrder = o.keepOrder;
    s.galleryTilt = static_cast<std::int8_t>(o.galleryTilt);
    s.pageDelay = static_cast<std::int8_t>(o.pageDelay);
    s.pageStep = static_cast<std::int8_t>(o.pageStep);
    s.titleFirst = o.titleFirst;
    spec.banner = o.banner;
    spec.name = o.name;
    spec.description = o.description;

    if (s.faceCount == 0) {
        if (o.pictures.empty() || o.pictures.size() > layout::kMaxGalleryPictures) {
            std::cerr << "showmaker: a gallery takes 1 to 1024 pictures\n";
            return 1;
        }
        s.pictureCount = static_cast<std::int32_t>(o.pictures.size());
    } else if (o.pictures.size() != static_cast<std::size_t>(s.faceCount)) {
        std::cerr << "showmaker: a " << o.mode << " takes " << int{s.faceCount} << " pictures, one per face (\""
                  << kNoPicture << "\" for none); " << o.pictures.size() << " given\n";
        return 1;
    }
    if (spec.name.size() > layout::kMaxShowNameLength) {
        std::cerr << "showmaker: the show name is limited to " << layout::kMaxShowNameLength << " bytes\n";
        return 1;
    }

    for (const std::string& path : o.pictures) {
        if (s.faceCount != 0 && path == kNoPicture) {
            spec.pictures.emplace_back();
            continue;
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!ReadJpeg(path, bytes, error)) {
            std::cerr << "showmaker: " << error << "\n";
            return 1;
        }
        spec.pictures.emplace_back(std::move(bytes));
    }

    std::string error;
    if (!WriteShowFile(o.out, spec, error)) {
        std::cerr << "showmaker: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"showmaker: makes show files for the Facetry screen saver"};
    app.require_subcommand(1);

    CreateOptions create;
    CLI::App* createCommand = app.add_subcommand("create", "write a show file from pictures and options");
    createCommand->add_option("out", create.out, "the show file to write")->required();
    AddCreateOptions(*createCommand, create);

    CLI11_PARSE(app, argc, argv);
    if (createCommand->parsed()) return Create(create);
    return 0;
}
