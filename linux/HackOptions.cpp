/*
 * Turns the command line into checked options and settles which window the hack draws in.
 * ParseHackOptions walks the arguments once, using the small parsers for window ids and
 * geometries, and then checks how the options combine. ResolveDrawTarget afterwards weighs the
 * chosen target against the daemon's window. Failures come back as a false result or an error
 * text, not as exceptions raised here.
 */
#include "linux/HackOptions.h"

#include <charconv>
#include <cstddef>

namespace {

constexpr int kMaxEdge = 16384;

// "-name" and "--name" are the same option.
std::string OptionName(const std::string& arg) {
    // "--root" and "-root" both give "root". A word without a dash, or a lone dash, gives an empty
    // name, which the option loop reports as unknown.
    if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-') return arg.substr(2);
    if (arg.size() > 1 && arg[0] == '-') return arg.substr(1);
    return {};
}

// The whole range must be digits of the base: "12a" fails because parsing stops before last, and a
// number beyond 64 bits fails with a range error. An empty range is refused up front.
bool ParseUnsigned(const char* first, const char* last, int base, std::uint64_t& value) {
    if (first == last) return false;
    const auto [end, error] = std::from_chars(first, last, value, base);
    return error == std::errc{} && end == last;
}

// Parses a run of digits at `at` into value (1 to kMaxEdge); at moves past it.
bool ParseEdge(const std::string& text, std::size_t& at, int& value) {
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    std::uint64_t number = 0;
    // At most five digits are taken, leading zeros included: "00800" is 800, but "000800" is
    // refused.
    if (end - at > 5 || !ParseUnsigned(text.data() + at, text.data() + end, 10, number)) return false;
    if (number < 1 || number > kMaxEdge) return false;
    value = static_cast<int>(number);
    at = end;
    return true;
}

// Reads one "+N" with N from 0 to 65535; a minus sign is refused. The position may already have
// moved past the plus on failure, so a caller must give up then.
bool ParseOffset(const std::string& text, std::size_t& at, int& value) {
    if (at >= text.size() || text[at] != '+') return false;
    ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    std::uint64_t number = 0;
    if (end - at > 5 || !ParseUnsigned(text.data() + at, text.data() + end, 10, number) || number > 65535)
        return false;
    value = static_cast<int>(number);
    at = end;
    return true;
}

}  // namespace

bool ParseWindowId(const std::string& text, std::uint32_t& id) {
    std::uint64_t value = 0;
    // The prefix counts only with something after it. A bare "0x" is read as decimal and fails at
    // the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    // from_chars does not accept a "0x" prefix, so first skips it: "0x1A" is parsed as "1A" and
    // gives 26.
    if (text.size() > 20 || !ParseUnsigned(first, text.data() + text.size(), hex ? 16 : 10, value)) return false;
    // The number is held in 64 bits, so one above 32 bits is refused instead of being cut down to
    // another window's id.
    if (value == 0 || value > 0xFFFFFFFFu) return false;
    id = static_cast<std::uint32_t>(value);
    return true;
}

// "800x600+10+20" is read left to right: the width stops at index 3, the height at 7, and the two
// offsets at 10 and 13, the end. "800x600+10" fails for want of the second offset.
bool ParseGeometry(const std::string& text, Geometry& geometry) {
    Geometry parsed;
    std::size_t at = 0;
    if (!ParseEdge(text, at, parsed.width)) return false;
    if (at >= text.size() || (text[at] != 'x' && text[at] != 'X')) return false;
    ++at;
    if (!ParseEdge(text, at, parsed.height)) return false;
    if (at < text.size()) {
        if (!ParseOffset(text, at, parsed.x) || !ParseOffset(text, at, parsed.y) || at != text.size()) return false;
        parsed.hasPosition = true;
    }
    // The caller's geometry is replaced only now, so a failed parse leaves it as it was.
    geometry = parsed;
    return true;
}

ParsedOptions ParseHackOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    HackOptions& o = parsed.options;
    int targets = 0;
    // Returns a copy of what has been parsed so far together with the error, so callers must look
    // at error before using the options.
    const auto fail = [&](std::string error) {
        parsed.error = std::move(error);
        return parsed;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::string name = OptionName(arg);
        // The option's value, the next argument.
        const auto value = [&](std::string& out) {
            // Taking a value moves the loop's own index on, so the value is not read as an option
            // again, even when it starts with a dash.
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string text;
        if (name == "root") {
            o.target = DrawTarget::Root;
            ++targets;
        } else if (name == "window") {
            o.target = DrawTarget::OwnWindow;
            ++targets;
        } else if (name == "window-id") {
            if (!value(text)) return fail(arg + " needs a window id");
            if (!ParseWindowId(text, o.windowId)) return fail(arg + ": \"" + text + "\" is not a window id");
            o.target = DrawTarget::WindowId;
            ++targets;
        } else if (name == "geometry") {
            if (!value(text)) return fail(arg + " needs WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y");
            if (!ParseGeometry(text, o.geometry))
                return fail(arg + ": \"" + text + "\" is not WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y");
        } else if (name == "display") {
            if (!value(o.display)) return fail(arg + " needs a display name");
        } else if (name == "fps") {
            o.fps = true;
        } else if (name == "smooth" || name == "no-smooth") {
            o.smooth = name == "smooth";
        } else if (name == "show") {
            if (!value(o.showPath) || o.showPath.empty()) return fail(arg + " needs a show file");
        } else if (name == "folder") {
            if (!value(o.folderPath) || o.folderPath.empty()) return fail(arg + " needs a saver folder");
        } else if (name == "help" || name == "h") {
            o.help = true;
        } else {
            return fail("unknown option \"" + arg + "\" (try -help)");
        }
    }
    // Help needs nothing to play, so it leaves before the checks on combinations. An unknown
    // option or a bad value has already failed by now, even beside -help.
    if (o.help) return parsed;
    // Occurrences are counted, not kinds, so giving -root twice is refused as well.
    if (targets > 1) return fail("give only one of -root, -window and -window-id");
    if (!o.showPath.empty() && !o.folderPath.empty()) return fail("give -show or -folder, not both");
    if (o.showPath.empty() && o.folderPath.empty()) return fail("nothing to play: give -show FILE or -folder DIR");
    return parsed;
}

// An explicit -window or -window-id beats the daemon's window; -root and no choice at all both
// give way to it. With "0x1A" from the daemon, -root resolves to window id 26.
ResolvedTarget ResolveDrawTarget(const HackOptions& options, const char* daemonWindow) {
    std::uint32_t daemonId = 0;
    const bool daemon = daemonWindow && ParseWindowId(daemonWindow, daemonId);
    switch (options.target) {
    case DrawTarget::WindowId:
        return {DrawTarget::WindowId, options.windowId};
    case DrawTarget::OwnWindow:
        return {DrawTarget::OwnWindow, 0};
    case DrawTarget::Root:
        if (daemon) return {DrawTarget::WindowId, daemonId};
        return {DrawTarget::Root, 0};
    case DrawTarget::Unset:
        break;
    }
    // Reached only for Unset. A null or malformed daemon value falls through to a window of our
    // own.
    if (daemon) return {DrawTarget::WindowId, daemonId};
    return {DrawTarget::OwnWindow, 0};
}

std::string HackUsage() {
    return "usage: facetry [-root | -window [-geometry WxH+X+Y] | -window-id ID] [-fps] [-no-smooth] (-show FILE | -folder DIR)\n"
           "  -show FILE    play a show file (NAME.dat)\n"
           "  -folder DIR   play the saver folder that `showmaker build` made: its show and its songs\n"
           "  -root         draw on the root window (or the window that XScreenSaver gives)\n"
           "  -window       draw in a window of its own (the default outside XScreenSaver)\n"
           "  -window-id ID draw in an existing window (decimal or 0x hex)\n"
           "  -fps          print the frames drawn per second, once a second\n"
           "  -no-smooth    draw each picture's texels as they fall, unfiltered (smooth is the default)\n";
}
