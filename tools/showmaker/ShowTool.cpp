/*
 * Runs the tool's command line: RunShowmaker parses the arguments into option structs and hands
 * them to Create, Build, Info or MakeSetup, whose result is the exit status. Create and Build
 * share the path from options to content: AddCreateOptions binds the options, and ComposeSpec
 * checks them, converts the texts and prepares the pictures into a ShowContent. Both first refuse
 * outputs that would replace an input or a file that showmaker did not write, then compose in
 * memory, and write last. Build also stages its files and puts them in place in a fixed order. A
 * failure is reported to err and handed up as false or status 1.
 */
#include "tools/showmaker/ShowTool.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "saver/jukebox/SongCheck.h"
#include "saver/jukebox/SongSearch.h"
#include "saver/scene/Motion.h"
#include "saver/show/ShowModes.h"
#include "tools/showmaker/HostPaths.h"
#include "tools/showmaker/PictureMaker.h"
#include "tools/showmaker/SetupMaker.h"
#include "tools/showmaker/ShowInfo.h"
#include "tools/showmaker/ShowWriter.h"
#include "tools/showmaker/StagedOutputs.h"
#include "tools/showmaker/WindowsText.h"

namespace fs = std::filesystem;

namespace {

// A picture argument that leaves a face without a picture of its own.
constexpr char kNoPicture[] = "none";

// The values set here are also the defaults that the help prints. The numbers stay plain ints for
// the parser and become 8-bit values in ComposeSpec, which relies on the ranges that
// AddCreateOptions checks.
struct CreateOptions {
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
    std::string fit = "crop";
    PrepareOptions prepare;
    // These flags switch off what is done by default. ComposeSpec inverts them into its copy of
    // prepare, overriding what prepare holds for orient, toRgb and shrink.
    bool noOrient = false, noRgb = false, noShrink = false;
    bool quiet = false;
};

// The parser keeps references to the fields of o and fills them during parse, so o must outlive
// the app's parsing. Called once for create and once for build, each with a struct of its own.
void AddCreateOptions(CLI::App& app, CreateOptions& o) {
    std::vector<std::string> modes;
    // The names come from kShowModes, so a mode added to that table is accepted and listed in the
    // help without a change here.
    for (const ShowModeEntry& entry : kShowModes) modes.emplace_back(entry.name);
    std::string modeHelp;
    // Joins the names as a sentence would: a, b, c and d become "a, b, c or d".
    for (std::size_t i = 0; i < modes.size(); ++i)
        modeHelp += (i == 0 ? "" : i + 1 == modes.size() ? " or " : ", ") + modes[i];
    app.add_option("--mode", o.mode, modeHelp)
        ->check(CLI::IsMember(modes))
        ->capture_default_str();
    app.add_option("--distance", o.distance, "viewing distance, 0 (near) to 3 (far)")
        ->check(CLI::Range(0, 3))
        ->capture_default_str();
    app.add_option("--extra-copies", o.extraCopies, "shapes: extra copies on the orbit, 0 to 2")
        ->check(CLI::Range(0, 2))
        ->capture_default_str();
    app.add_flag("--orbit", o.orbit, "shapes: move the shape on an orbit");
    app.add_option("--orbit-step", o.orbitStep, "shapes: orbit degrees per tick, -128 to 127")
        ->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_option("--spin-x", o.spinX, "shapes: spin degrees per tick about x, -128 to 127")
        ->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_option("--spin-y", o.spinY, "shapes: spin degrees per tick about y, -128 to 127")
        ->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_option("--spin-z", o.spinZ, "shapes: spin degrees per tick about z, -128 to 127")
        ->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_flag("--slow-motion", o.slowMotion, "tick every 1.2 s instead of every 25 ms");
    app.add_flag("--keep-order", o.keepOrder, "gallery: show the pictures in the given order, not shuffled");
    app.add_option("--gallery-tilt", o.galleryTilt, "gallery: tilt of the pages in degrees, -90 to 90")
        ->check(CLI::Range(-90, 90))
        ->capture_default_str();
    app.add_option("--page-delay", o.pageDelay, "gallery: seconds a landed page rests, 0 to 127")
        ->check(CLI::Range(0, 127))
        ->capture_default_str();
    // The range only makes sure that the value fits 8 bits. Whether a page lands with it is tested
    // in ComposeSpec, and there only for a gallery.
    app.add_option("--page-step", o.pageStep,
                   "gallery: page degrees per tick, negative; only steps whose turn lands (such as -1, -5, -10)")
        ->check(CLI::Range(-128, 127))
        ->capture_default_str();
    app.add_flag("--title-first", o.titleFirst, "gallery: the first picture is a title, shown once");
    app.add_option("--banner", o.banner, "text scrolling along the bottom (at most 2048 bytes)");
    // The limit is only told here. The parser sees UTF-8, while the check in ComposeSpec runs on
    // the converted text, where a letter such as "é" is one byte instead of two.
    app.add_option("--name", o.name, "the show's name (at most " + std::to_string(kMaxUsableShowName) + " bytes)")
        ->required();
    app.add_option("--description", o.description, "the show's description");
    app.add_option("--max-edge", o.prepare.maxEdge, "store larger pictures with this longest edge, 16 to 16384")
        ->check(CLI::Range(16, 16384))
        ->capture_default_str();
    app.add_option("--quality", o.prepare.quality, "JPEG quality of pictures that are encoded again, 1 to 100")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    app.add_option("--fit", o.fit,
                   "how a picture that is not square fills the square face or page: crop (keep the centred"
                   " square, losslessly where nothing else changes), pad (black bars) or stretch (as it is)")
        ->check(CLI::IsMember({"crop", "pad", "stretch"}))
        ->capture_default_str();
    app.add_flag("--no-orient", o.noOrient, "keep pictures as stored, ignoring their EXIF orientation");
    app.add_flag("--no-rgb", o.noRgb, "keep CMYK and YCCK pictures as they are (slower for the saver to decode)");
    app.add_flag("--no-shrink", o.noShrink, "keep large pictures at their size");
    app.add_flag("-q,--quiet", o.quiet, "no progress lines");
    app.add_option("pictures", o.pictures,
                   "JPEG pictures in order; for a shape one per face, \"none\" for a face without one")
        ->required();
}

// What build needs beyond the show's own options. An empty saver stands for the default module,
// and the order of songs sets their numbers, from 1.
struct BuildOptions {
    std::string dir;
    std::string saver;
    std::vector<std::string> songs;
    bool shuffle = false;
};

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    // Asked first because some systems, Linux among them, let a stream open a folder, and the
    // trouble would show only at the read.
    if (fs::is_directory(PathOf(path), ec)) {
        error = path + ": is a folder, not a picture";
        return false;
    }
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return true;
}

std::string FileName(const std::string& path) { return Utf8Of(PathOf(path).filename()); }

// Builds the progress text from the flags of the prepared picture: one of 4000x3000 stored as a
// square of 1024 reads "4000x3000 -> 1024x1024, its centred square". A turn alone adds no second
// size, and "stored as it is" appears only when the picture was neither encoded again nor changed
// losslessly.
std::string Describe(const PreparedPicture& p) {
    std::string line = std::to_string(p.original.width) + "x" + std::to_string(p.original.height);
    if (p.scaled || p.cropped || p.padded) line += " -> " + std::to_string(p.width) + "x" + std::to_string(p.height);
    if (p.cropped) line += p.lossless ? ", its centred square cut out losslessly" : ", its centred square";
    if (p.padded) line += ", black bars added";
    if (p.turned) line += ", turned upright (orientation " + std::to_string(p.orientation) + ")";
    if (p.converted) line += ", " + p.original.colorSpace + " to RGB";
    if (!p.Reencoded() && !p.lossless) line += ", stored as it is";
    return line;
}

// The settings and the pictures of a show, checked and prepared; false
// after the error has been reported.
bool ComposeSpec(const CreateOptions& o, ShowContent& content, std::ostream& out, std::ostream& err) {
    ShowSettings& s = content.settings;
    // --mode was checked against the same table.
    s.faceCount = FindShowMode(o.mode)->faceCount;
    // The parser has held these numbers to ranges that fit 8 bits, so the casts lose nothing.
    // Widening a range in AddCreateOptions beyond -128 to 127 would make the stored value wrap.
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
    content.banner = o.banner;
    content.name = o.name;
    content.description = o.description;
    // The command line arrives as UTF-8 (on Windows, from its wide form);
    // the saver's texts are 8-bit Windows text.
    for (auto [option, text] : {std::pair{"--banner", &content.banner}, std::pair{"--name", &content.name},
                                std::pair{"--description", &content.description}}) {
        std::string unmapped;
        // Converted in place and ahead of the checks below, so that they see the bytes that will
        // be stored.
        if (!Utf8ToWindows1252(*text, *text, unmapped)) {
            err << "showmaker: " << option << ": " << unmapped
                << " cannot be shown by the saver, whose texts are Windows-1252\n";
            return false;
        }
    }
    if (const std::string problem = BannerProblem(content.banner); !problem.empty()) {
        err << "showmaker: --banner: " << problem << "\n";
        return false;
    }
    // Changing the line breaks can change the length, so this has to come before the test against
    // 65535 bytes.
    content.description = WithWindowsLineBreaks(content.description);

    if (content.name.empty()) {
        err << "showmaker: --name: the show needs a name\n";
        return false;
    }
    if (const std::string problem = ShowNameProblem(content.name); !problem.empty()) {
        err << "showmaker: --name: " << problem << "\n";
        return false;
    }
    if (content.banner.size() > layout::kBannerSize) {
        err << "showmaker: --banner: " << content.banner.size() << " bytes; the banner holds at most " << layout::kBannerSize
            << "\n";
        return false;
    }
    if (content.description.size() > 0xFFFF) {
        err << "showmaker: --description: " << content.description.size() << " bytes; at most 65535\n";
        return false;
    }
    // A faceCount of 0 is the gallery, which takes a free number of pictures; a shape needs
    // exactly one argument per face.
    if (s.faceCount == 0) {
        // Only the upper limit is tested, because the parser already requires at least one
        // picture.
        if (o.pictures.size() > static_cast<std::size_t>(layout::kMaxGalleryPictures)) {
            err << "showmaker: a gallery takes 1 to " << layout::kMaxGalleryPictures << " pictures; "
                << o.pictures.size() << " given\n";
            return false;
        }
        if (o.titleFirst && o.pictures.size() < 2) {
            err << "showmaker: --title-first: a gallery with a title picture needs at least one picture more\n";
            return false;
        }
        if (!PageStepLands(o.pageStep)) {
            err << "showmaker: --page-step: with " << o.pageStep
                << " degrees per tick a page never lands, so the gallery would stop at its first page;"
                   " use a negative step such as -1, -5 or -10\n";
            return false;
        }
        s.pictureCount = static_cast<std::int32_t>(o.pictures.size());
    } else if (o.pictures.size() != static_cast<std::size_t>(s.faceCount)) {
        err << "showmaker: a " << o.mode << " takes " << int{s.faceCount} << " pictures, one per face (\""
            << kNoPicture << "\" for a face without one); " << o.pictures.size() << " given\n";
        return false;
    } else {
        // Faces given as "none" are counted too, so a shape has an entry for every face.
        s.pictureCount = s.faceCount;
    }

    PrepareOptions prepare = o.prepare;
    prepare.fit = o.fit == "pad" ? Fit::kPad : o.fit == "stretch" ? Fit::kStretch : Fit::kCrop;
    prepare.orient = !o.noOrient;
    prepare.toRgb = !o.noRgb;
    prepare.shrink = !o.noShrink;
    const std::size_t total = o.pictures.size();
    // Stops at the first picture that fails. Those before it exist only in memory, so there is
    // nothing on disk to undo.
    for (std::size_t i = 0; i < total; ++i) {
        const std::string& path = o.pictures[i];
        const std::string counter = "[" + std::to_string(i + 1) + "/" + std::to_string(total) + "] ";
        // The empty entry holds the place of the face, so that later pictures stay on theirs: in
        // "a.jpg none c.jpg", c.jpg is still face 2. The counter runs from 1 and the faces from 0,
        // hence "[2/6] face 1". In a gallery the word has no such meaning.
        if (s.faceCount != 0 && path == kNoPicture) {
            content.pictures.emplace_back();
            if (!o.quiet) out << counter << "face " << i << " without a picture\n";
            continue;
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!ReadFileBytes(path, bytes, error)) {
            err << "showmaker: " << error << "\n";
            return false;
        }
        PreparedPicture prepared;
        if (!PreparePicture(bytes, prepare, prepared, error)) {
            err << "showmaker: " << path << ": " << error << "\n";
            return false;
        }
        if (!o.quiet) out << counter << FileName(path) << " " << Describe(prepared) << "\n" << std::flush;
        content.pictures.emplace_back(std::move(prepared.jpeg));
    }
    return true;
}

// Why writing (or removing) the outputs would destroy a file that the
// command reads; empty when none of them is one.
std::string InputAmongOutputs(const std::vector<fs::path>& outputs, const std::vector<std::string>& inputs) {
    // equivalent compares the files and not the spelling, so "./a.jpg", a link, or another case on
    // Windows is recognised as the same file. For an output that does not exist yet it gives
    // false, with the error kept in ec instead of thrown.
    std::error_code ec;
    for (const std::string& input : inputs) {
        for (const fs::path& output : outputs)
            if (fs::equivalent(PathOf(input), output, ec))
                return input + ": is one of the inputs and would be replaced by " + Utf8Of(output) + "; write elsewhere";
    }
    return {};
}

// Why a show file may not be written at path: a folder is there, or a
// file that showmaker did not write; empty when it may.
std::string ShowFileProblem(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    if (!fs::exists(status)) return {};
    if (fs::is_directory(status)) return path + ": is a folder, not a show file; name the file to write";
    if (!IsShowmakerShowFile(path))
        return path + ": exists and is no show file made by showmaker; it is left as it is (name a new file or remove it)";
    return {};
}

// The pictures a command reads, "none" left out.
std::vector<std::string> PictureInputs(const CreateOptions& o) {
    std::vector<std::string> inputs;
    for (const std::string& picture : o.pictures)
        if (picture != kNoPicture) inputs.push_back(picture);
    return inputs;
}

// The checks, and the preparation of all pictures, come before WriteShowFile, so a wrong option or
// an unreadable picture leaves an earlier show file at outPath as it was.
int Create(const std::string& outPath, const CreateOptions& o, std::ostream& out, std::ostream& err) {
    // Only a show file of showmaker's is ever replaced, and never an input.
    std::string problem = InputAmongOutputs({PathOf(outPath)}, PictureInputs(o));
    if (problem.empty()) problem = ShowFileProblem(outPath);
    if (!problem.empty()) {
        err << "showmaker: " << problem << "\n";
        return 1;
    }
    ShowContent content;
    if (!ComposeSpec(o, content, out, err)) return 1;
    std::string error;
    if (!WriteShowFile(outPath, content, error)) {
        err << "showmaker: " << error << "\n";
        return 1;
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(PathOf(outPath), ec);
    if (!o.quiet) out << "wrote " << outPath << " (" << ModeName(content.settings.faceCount) << ", "
                      << content.pictures.size() << " picture entries, " << size << " bytes)\n";
    return 0;
}

// The dot belongs to the result: "Song.MP3" gives ".mp3", "song" gives an empty text and "song."
// gives ".". Build therefore asks a song for two characters or more.
std::string LowerExtension(const std::string& path) {
    std::string ext = Utf8Of(PathOf(path).extension());
    // The parameter is unsigned because tolower is undefined for negative values, which the bytes
    // of UTF-8 letters beyond ASCII would be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Why the players cannot take the song, read from its header fields;
// empty when they can. The name's extension is not trusted.
std::string SongProblemAt(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in.is_open()) return "cannot be read";
    // SongProblem asks for pieces of the file by offset, in whatever order it needs. The lambda
    // answers with the number of bytes it got, which is less than size near the end and 0 when the
    // seek fails.
    return SongProblem([&in](std::uint64_t offset, void* buffer, std::size_t size) -> std::size_t {
        // A read that ran past the end leaves the fail bit set, and every later seek would then
        // fail.
        in.clear();
        if (!in.seekg(static_cast<std::streamoff>(offset))) return 0;
        in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(in.gcount());
    });
}

// The files of a folder that the saver's song search finds: the songs that
// an earlier build wrote, and the others, which it would play as well.
struct FolderSongs {
    std::vector<std::string> earlier;
    std::vector<std::string> others;
};

FolderSongs SongsIn(const fs::path& dir) {
    FolderSongs songs;
    std::error_code ec;
    // A folder that does not exist yet sets ec and gives an empty range, so both lists stay empty.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = Utf8Of(entry.path().filename());
        if (!SongSearchFinds(name)) continue;
        std::error_code typeError;
        // A folder that bears a song's name goes to the others, since the build must not remove it
        // as if it were a song.
        if (IsSongFileName(name) && entry.is_regular_file(typeError)) songs.earlier.push_back(name);
        else songs.others.push_back(name);
    }
    // Directory order is unspecified; sorted names make Build's message the same from run to run.
    std::sort(songs.others.begin(), songs.others.end());
    return songs;
}

// Whether an earlier build left a show file of showmaker's in the folder.
bool HoldsAShowOfShowmakers(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::error_code typeError;
        // A show file of any name will do, so a folder built earlier under another show name still
        // counts. The tests on name and type come first, so only .dat files are looked into.
        if (LowerExtension(Utf8Of(entry.path())) == ".dat" && entry.is_regular_file(typeError) &&
            IsShowmakerShowFile(Utf8Of(entry.path())))
            return true;
    }
    return false;
}

// Why the build would replace or remove something it must not: an input,
// or a file that no earlier build wrote there (a folder of the user's may
// take a build beside its files, but none of them is replaced).
std::string ReplaceProblem(const BuildOptions& b, const CreateOptions& o, const fs::path& dir, const std::string& scr,
                           const std::string& dat, const FolderSongs& present) {
    // Collects every path that the build will write or remove. The song names must be formed just
    // as Build forms them when it stages the songs; if the two drifted apart, an input could be
    // overwritten without being noticed here.
    std::vector<fs::path> outputs{PathOf(scr), PathOf(dat)};
    for (std::size_t i = 0; i < b.songs.size(); ++i)
        outputs.push_back(dir / PathOf(SongFileName(static_cast<int>(i) + 1, b.shuffle, LowerExtension(b.songs[i]))));
    for (const std::string& name : present.earlier) outputs.push_back(dir / PathOf(name));  // removed at the end
    std::vector<std::string> inputs = PictureInputs(o);
    inputs.insert(inputs.end(), b.songs.begin(), b.songs.end());
    if (!b.saver.empty()) inputs.push_back(b.saver);
    if (std::string problem = InputAmongOutputs(outputs, inputs); !problem.empty()) return problem;
    // A fitting name does not prove where a song came from. Only a show file of showmaker's in the
    // same folder makes these songs an earlier build's, which may be removed.
    if (!present.earlier.empty() && !HoldsAShowOfShowmakers(dir)) {
        std::string songs;
        for (const std::string& name : present.earlier) songs += (songs.empty() ? "" : ", ") + name;
        return b.dir + ": holds songs that no build of showmaker's wrote there (" + songs +
               "); they are left as they are: remove them or build into another folder";
    }
    if (std::string problem = ShowFileProblem(dat); !problem.empty()) return problem;
    std::error_code ec;
    const fs::file_status saverStatus = fs::status(PathOf(scr), ec);
    if (fs::is_directory(saverStatus)) return scr + ": is a folder, not a saver";
    // The saver module is replaced only beside the show that it was built with.
    if (fs::exists(saverStatus) && !IsShowmakerShowFile(dat))
        return scr + ": exists without the show file of an earlier build beside it; it is left as it is (remove it or "
                     "build into another folder)";
    return {};
}

// Goes in phases: check the arguments and the folder, compose the show in memory, stage all files,
// put them in place, and remove leftover songs. Before create_directories it writes nothing
// itself, so failures there simply return; from the staging on they go through fail, which cleans
// up.
int Build(const BuildOptions& b, const CreateOptions& o, const std::string& defaultSaver, std::ostream& out,
          std::ostream& err) {
    // Checked here because o.name becomes the name of two files; create does not need this, as its
    // output path is given separately.
    if (const std::string problem = SaverNameProblem(o.name); !problem.empty()) {
        err << "showmaker: --name: " << problem << "\n";
        return 1;
    }
    std::error_code ec;
    const std::string saver = b.saver.empty() ? defaultSaver : b.saver;
    if (saver.empty() || !fs::is_regular_file(PathOf(saver), ec)) {
        err << "showmaker: the saver module " << (saver.empty() ? std::string("Facetry.scr") : saver)
            << " was not found; name it with --saver\n";
        return 1;
    }
    const int maxSongs = MaxSongNumber(b.shuffle);
    if (static_cast<int>(b.songs.size()) > maxSongs) {
        err << "showmaker: at most " << maxSongs << " songs\n";
        return 1;
    }
    for (const std::string& song : b.songs) {
        if (!fs::is_regular_file(PathOf(song), ec)) {
            err << "showmaker: " << song << ": no such song file\n";
            return 1;
        }
        if (LowerExtension(song).size() < 2) {
            err << "showmaker: " << song << ": a song needs a file extension (.wav, .mp3, ...) for the player\n";
            return 1;
        }
        // Checked for every song before any work is done, so an unplayable last song does not cost
        // the preparation of all pictures.
        if (const std::string problem = SongProblemAt(song); !problem.empty()) {
            err << "showmaker: " << song << ": " << problem << "\n";
            return 1;
        }
    }
    const fs::path dir = PathOf(b.dir);
    // A folder that is missing passes; it is made further down, once everything has been composed.
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        err << "showmaker: " << b.dir << ": is not a folder\n";
        return 1;
    }
    const std::string scr = Utf8Of(dir / PathOf(o.name + ".scr"));
    const std::string dat = Utf8Of(dir / PathOf(o.name + ".dat"));
    if (const std::string problem = SaverPlaceProblem(scr); !problem.empty()) {
        err << "showmaker: " << problem << "\n";
        return 1;
    }
    // Listed before anything is written, so that it holds only what was there before this run. Its
    // songs are removed at the end, and this build's own must not get among them.
    const FolderSongs present = SongsIn(dir);
    if (!present.others.empty()) {
        err << "showmaker: " << b.dir << " holds files that the saver would play as songs (";
        for (std::size_t i = 0; i < present.others.size(); ++i) err << (i ? ", " : "") << present.others[i];
        err << "): the saver plays whatever its song search \"" << kSongSearchPattern
            << "\" finds there, short 8.3 names included; rename or remove them, or build into another folder\n";
        return 1;
    }
    if (const std::string problem = ReplaceProblem(b, o, dir, scr, dat, present); !problem.empty()) {
        err << "showmaker: " << problem << "\n";
        return 1;
    }

    ShowContent content;
    if (!ComposeSpec(o, content, out, err)) return 1;

    std::vector<std::uint8_t> show;
    std::string error;
    if (!ComposeShow(content, show, error)) {
        err << "showmaker: " << error << "\n";
        return 1;
    }
    // Has to be asked before create_directories, after which a new folder and an old one look the
    // same.
    const bool madeFolder = !fs::exists(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) {
        err << "showmaker: cannot create the folder " << b.dir << "\n";
        return 1;
    }
    // Every output is written beside its place first; what is still staged
    // goes on any return, and on a failure the folder if this run made it.
    StagedOutputs outputs;
    const auto fail = [&](const std::string& problem) {
        // Comes before the removal of the folder: files still staged in it would keep it from
        // being empty, and fs::remove deletes only an empty folder.
        outputs.Discard();
        if (madeFolder) fs::remove(dir, ec);  // only when nothing is in it
        err << "showmaker: " << problem << "\n";
        return 1;
    };
    // From here to the last Copy the files are only staged. A failure in between leaves an earlier
    // build in the folder complete.
    if (!outputs.Write(dat, show.data(), show.size(), error)) return fail(error);
    if (!outputs.Copy(saver, scr, error)) return fail(error);
    std::vector<fs::path> songPaths;
    for (std::size_t i = 0; i < b.songs.size(); ++i) {
        // Of the given song only the position and the extension survive in the new name; the third
        // one, "Song.MP3", is named from 3, the shuffle flag and ".mp3".
        const std::string name = SongFileName(static_cast<int>(i) + 1, b.shuffle, LowerExtension(b.songs[i]));
        const std::string to = Utf8Of(dir / PathOf(name));
        if (!outputs.Copy(b.songs[i], to, error)) return fail(error);
        // songPaths[i] belongs to b.songs[i]; the progress lines below rely on that.
        songPaths.push_back(PathOf(to));
    }

    // All is written; the renames follow, the show file first, so that a
    // saver is never left without its show file. A failure after it leaves
    // the new show beside the earlier saver (the same module, which plays
    // it) and the earlier songs not replaced yet; those that no new song
    // replaces are removed last. The saver's own check looks at the files
    // themselves: an earlier pair at these paths stands for the new one, or
    // else the check follows the first two renames and undoes what they made.
    const bool hadSaver = fs::is_regular_file(PathOf(scr), ec), hadShow = fs::is_regular_file(PathOf(dat), ec);
    // Both files are needed for the check. With only one of them there, it has to wait until the
    // new pair is in place.
    const bool checkedBefore = hadSaver && hadShow;
    // Nothing has been renamed yet, so a failure at this point leaves the folder's earlier files
    // untouched.
    if (checkedBefore && !SaverFindsItsShow(scr, dat, error)) return fail(error);
    // The order rests on the short circuit: when the show file cannot be placed, the saver is not
    // tried.
    if (!outputs.Place(dat, error) || !outputs.Place(scr, error)) return fail(error);
    if (!checkedBefore && !SaverFindsItsShow(scr, dat, error)) {
        // Removes only what was not there before. ReplaceProblem has refused a saver without its
        // show file, so the earlier file that can be met here is a show file alone; its path keeps
        // the new show. The removal precedes fail, which can then find a folder made by this run
        // empty.
        if (!hadSaver) fs::remove(PathOf(scr), ec);
        if (!hadShow) fs::remove(PathOf(dat), ec);
        return fail(error);
    }
    for (std::size_t i = 0; i < songPaths.size(); ++i) {
        const fs::path& song = songPaths[i];
        // An earlier song that the system takes for this one by another
        // spelling (JUK00001.WAV on Windows) goes first: a rename onto it
        // would keep its spelling, and the song is to bear its own name.
        for (const std::string& name : present.earlier) {
            const fs::path earlier = dir / PathOf(name);
            if (earlier.filename() != song.filename() && fs::equivalent(earlier, song, ec)) fs::remove(earlier, ec);
        }
        if (!outputs.Place(Utf8Of(song), error)) return fail(error);
        if (!o.quiet) out << "song " << Utf8Of(song.filename()) << " <- " << FileName(b.songs[i]) << "\n";
    }
    // This build's songs replace those of an earlier one.
    for (const std::string& name : present.earlier) {
        // On Windows JUK00001.WAV is the juk00001.wav just written.
        const fs::path earlier = dir / PathOf(name);
        if (std::any_of(songPaths.begin(), songPaths.end(),
                        [&](const fs::path& song) { return fs::equivalent(song, earlier, ec); }))
            continue;
        // A file that is already gone leaves ec clear, so only a removal that was refused counts
        // as a failure.
        fs::remove(earlier, ec);
        if (ec) return fail("cannot remove the earlier song " + Utf8Of(earlier));
        if (!o.quiet) out << "removed " << name << ", a song of an earlier build\n";
    }
    if (!o.quiet) {
        out << "built " << b.dir << ": " << o.name << ".scr, " << o.name << ".dat";
        if (!b.songs.empty()) out << ", " << b.songs.size() << " song(s)" << (b.shuffle ? " shuffled" : "");
        out << "\n";
    }
    return 0;
}

// Prints the report even when the show has problems, and gives status 1 for problems only;
// warnings alone leave it at 0.
int Info(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    if (!fs::exists(status)) {
        err << "showmaker: " << path << ": no such file\n";
        return 1;
    }
    if (fs::is_directory(status)) {
        err << "showmaker: " << path << ": is a folder, not a show file\n";
        return 1;
    }
    const ShowReport report = InspectShow(path);
    if (json) PrintReportJson(report, out);
    else PrintReport(report, out);
    // Warnings and problems go to err in both forms, so that with --json the output stream holds
    // nothing but the JSON.
    for (const std::string& warning : report.warnings) err << "showmaker: " << path << ": warning: " << warning << "\n";
    for (const std::string& problem : report.problems) err << "showmaker: " << path << ": " << problem << "\n";
    return report.problems.empty() ? 0 : 1;
}

}  // namespace

// Plays the turn with StepPageAngle, tick by tick, instead of stating a rule for the steps that
// land. A change to that function is therefore followed here by itself.
bool PageStepLands(int pageStep) {
    // Narrowed just as ComposeSpec stores it, so the test runs with the value that goes into the
    // show.
    const auto step = static_cast<std::int8_t>(pageStep);
    // A turn takes at most 360 / |step| ticks plus the two around 270.
    const auto lands = [&](std::uint32_t angle) {
        // The bound ends a turn that never lands. The slowest turn, at 1 degree per tick, takes
        // about 362 ticks, so 1000 leave room to spare.
        for (int tick = 0; tick < 1000; ++tick) {
            const PageTick next = StepPageAngle(angle, step);
            if (next.landed) return true;
            angle = next.yAngle;
        }
        return false;
    };
    // Tried from both angles, 0 and the one that PageAngleAfterRest gives, because landing from
    // one does not by itself show that a page lands from the other.
    return lands(0) && lands(PageAngleAfterRest(step));
}

// Tests the name as a Windows file name first and as a show name last, since build uses it for
// both. The first problem found is returned.
std::string SaverNameProblem(const std::string& name) {
    if (name.empty()) return "the saver needs a name";
    // Read as unsigned char, so that the bytes of UTF-8 letters, which are negative where char is
    // signed, do not pass for control characters below 0x20.
    for (unsigned char c : name) {
        if (c < 0x20 || std::string("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string::npos)
            return "\"" + name + "\" cannot be a Windows file name (no < > : \" / \\ | ? * or control characters)";
    }
    // back() needs a name that is not empty, which the first test has made sure of.
    if (name.back() == '.' || name.back() == ' ') return "a Windows file name cannot end in a dot or a blank";
    // Windows reserves the device names in any case and with any extension, so the part before the
    // first dot is compared in capitals: "con.old" becomes "CON" and is refused, while "console"
    // becomes "CONSOLE" and passes.
    std::string upper = name.substr(0, name.find('.'));
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static const char* const reserved[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5",
                                           "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4",
                                           "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    for (const char* word : reserved)
        if (upper == word) return "\"" + name + "\" is a device name on Windows";
    // The show's name is stored as Windows-1252; its limits count those bytes.
    std::string stored, unmapped;
    // A name that cannot be converted is tested as it stands; ComposeSpec later names the
    // character that does not fit.
    return ShowNameProblem(Utf8ToWindows1252(name, stored, unmapped) ? stored : name);
}

// The option structs are locals of this function because the parser writes into them by reference
// and the command that was chosen reads them afterwards. Every way out gives an exit status, a
// parse error and a thrown exception included.
int RunShowmaker(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const ToolFiles& files) {
    const std::string& defaultSaver = files.saver;
    CLI::App app{"showmaker: makes, checks and assembles shows for the Facetry screen saver"};
    app.name("showmaker");
    // Exactly one command must be given, so the chain after the parse finds one that was parsed.
    app.require_subcommand(1);
    // Paths under Wine and MSYS begin with "/": never read them as options.
    app.allow_windows_style_options(false);

    std::string createOut;
    CreateOptions create;
    CLI::App* createCommand = app.add_subcommand("create", "write a show file from pictures and options");
    createCommand->add_option("out", createOut, "the show file to write (NAME.dat)")->required();
    AddCreateOptions(*createCommand, create);

    BuildOptions build;
    // Separate from create's options, since both commands register the same names and each needs
    // its own target.
    CreateOptions buildCreate;
    CLI::App* buildCommand = app.add_subcommand(
        "build", "make a ready saver folder: NAME.scr, NAME.dat and the songs, to copy to Windows as it is");
    buildCommand->add_option("dir", build.dir, "the folder to make (created when missing)")->required();
    AddCreateOptions(*buildCommand, buildCreate);
    // One file per --song, so pictures may follow it.
    buildCommand->add_option("--song", build.songs, "a song file played during the show (repeat for more)")
        ->allow_extra_args(false);
    buildCommand->add_flag("--shuffle-songs", build.shuffle, "play the songs in a new random order each pass");
    buildCommand->add_option("--saver", build.saver, "the Facetry.scr to copy (default: " +
                                                         (defaultSaver.empty() ? std::string("none") : defaultSaver) +
                                                         ")");

    std::string infoPath;
    bool json = false;
    CLI::App* infoCommand = app.add_subcommand("info", "print and check what a show file holds");
    infoCommand->add_option("file", infoPath, "the show file (NAME.dat)")->required();
    infoCommand->add_flag("--json", json, "print as JSON");

    SetupOptions setup;
    CLI::App* setupCommand = AddSetupCommand(app, setup, files);

    // This form of CLI11's parse takes the arguments from the back of the vector, so the first
    // argument has to be the last element.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError, with exit code 0, and its text gets no
        // error prefix. app.exit prints the message and returns the status.
        if (e.get_exit_code() != 0) err << "showmaker: ";
        return app.exit(e, out, err);
    }
    try {
        if (createCommand->parsed()) return Create(createOut, create, out, err);
        if (buildCommand->parsed()) return Build(build, buildCreate, defaultSaver, out, err);
        if (infoCommand->parsed()) return Info(infoPath, json, out, err);
        if (setupCommand->parsed()) return MakeSetup(setup, out, err);
    } catch (const std::exception& e) {
        // Takes what the commands do not handle themselves, such as memory running out, so that it
        // ends as a message and status 1 instead of ending the process abruptly.
        err << "showmaker: " << e.what() << "\n";
        return 1;
    }
    // Not reached as long as each command registered above has its branch in the chain; a new
    // command needs one, or it would end here without a message.
    return 1;
}
