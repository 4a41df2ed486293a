/*
 * Inspects a show file and prints the findings as text or JSON. InspectShow takes the file in two
 * ways: as raw bytes in memory, for the bounds of the head, table and pictures, and through the
 * saver's own readers, for the banner, settings and texts. It then passes the table's entries to
 * CheckPicture one at a time. Findings gather as lines in the report's problems and warnings, and
 * inspection goes on past a problem where the rest can still be read. The show's texts stay in
 * Windows code page 1252 in the report and become UTF-8 only when printed.
 */
#include "tools/showmaker/ShowInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "saver/picture/BitmapFile.h"
#include "saver/picture/DecodeScale.h"
#include "saver/picture/ExtractPicture.h"
#include "saver/picture/PictureLimits.h"
#include "saver/scene/TextureEdge.h"
#include "saver/show/PictureSequencing.h"
#include "tools/showmaker/HostPaths.h"
#include "tools/showmaker/WindowsText.h"

namespace {

// Reads a little-endian number from the highest byte down: 10 27 00 00 gives 0x2710, or 10000.
// Bytes past the end count as 0, so a position near or beyond the end is harmless to read.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::uint64_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        const std::uint64_t k = at + static_cast<std::uint64_t>(i);
        value = value << 8 | (k < bytes.size() ? bytes[static_cast<std::size_t>(k)] : 0u);
    }
    return value;
}

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// showPath is the show's path as the saver's own readers take it.
void CheckPicture(const ShowReport& report, const std::vector<std::uint8_t>& bytes, const std::string& showPath,
                  PictureReport& picture, std::vector<std::string>& problems, std::vector<std::string>& warnings) {
    const std::string which = "picture entry " + std::to_string(picture.entry);
    const bool gallery = report.settings.faceCount == 0;
    // Only a shape may leave a face without a picture. In a gallery, offset 0 falls through to the
    // range check below and is reported as a problem.
    if (picture.offset == 0 && !gallery) {
        picture.empty = true;
        return;
    }
    // The sign is tested before the cast to unsigned. After this check at least one byte lies at
    // the offset, so the pointer and the remaining length below are valid.
    if (picture.offset <= 0 || static_cast<std::uint64_t>(picture.offset) >= bytes.size()) {
        problems.push_back(which + ": offset " + std::to_string(picture.offset) + " is outside the file (" +
                           std::to_string(bytes.size()) + " bytes)");
        return;
    }
    const std::size_t at = static_cast<std::size_t>(picture.offset);
    std::string error;
    // The decoder gets everything from the offset to the end of the file, because the entry's
    // second half is only reported and is not relied on as a length.
    if (!ReadJpegFacts(bytes.data() + at, bytes.size() - at, picture.facts, error)) {
        problems.push_back(which + " at offset " + std::to_string(picture.offset) + " does not decode: " + error);
        return;
    }
    // Says only that the header was read; it stays true when the full decode below fails.
    // PrintReport then tells the two apart by pipelineChecked.
    picture.readable = true;
    picture.proportions = Proportions(picture.facts.width, picture.facts.height);
    const int w = picture.facts.width, h = picture.facts.height;
    picture.reduction = SaverReduction(w, h);
    const std::string megapixels = std::to_string(kMaxDecodedPixels / 1000000) + " Mpixel";
    if (picture.reduction == 0) {
        // A reduction of 0 ends the check here: there is no decoded size to work out, and dividing
        // by it must not be tried.
        problems.push_back(which + ": " + Size(w, h) + " is above " + megapixels +
                           " even at 1/8 of its size, so the saver does not show it (an empty face or page)");
        return;
    }
    // The decoded size, as the saver's DCT scaling rounds it.
    const auto reduction = static_cast<std::uint32_t>(picture.reduction);
    // These sizes serve three times: for the texture edge, in the warning, and at the end as the
    // size that the saver's bitmap must have.
    const int reducedW = static_cast<int>(ScaledDimension(static_cast<std::uint32_t>(w), reduction));
    const int reducedH = static_cast<int>(ScaledDimension(static_cast<std::uint32_t>(h), reduction));
    // From the size the saver decodes, by the saver's own rule; the GL
    // implementation may cut it further, which is only known at run time.
    picture.textureEdge = PictureTextureEdge(reducedW, reducedH);
    // Only a warning, since the saver still shows the picture, at the smaller size.
    if (picture.reduction > 1)
        warnings.push_back(which + ": " + Size(w, h) + " is above the " + megapixels +
                           " that a 32-bit saver holds comfortably; it decodes it at 1/" +
                           std::to_string(picture.reduction) + " (" + Size(reducedW, reducedH) +
                           "); store it smaller (--max-edge)");

    // A full silent decode first, so a broken stream gets one clear line
    // rather than the decoder's own chatter from the saver's pipeline.
    const std::vector<std::uint8_t> stream(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    // The pixels are not wanted, only whether the decode succeeds. It runs at the saver's
    // reduction, so that it tests the same scaled decode without holding the picture at full size.
    RgbImage ignored;
    if (!DecodeJpeg(stream, ignored, error, picture.reduction)) {
        problems.push_back(which + " at offset " + std::to_string(picture.offset) + " does not decode: " + error);
        return;
    }
    // Then the saver's own decode, straight into memory as the scene does it:
    // nothing is written, so a full temporary folder changes nothing here.
    picture.pipelineChecked = true;
    // This reads the picture from the file again, not from bytes, so it takes the same way as the
    // saver. The bitmap belongs to this function until FreeBitmap below.
    BitmapInfoHeader* bitmap = ExtractPackedBitmap(showPath.c_str(), picture.offset);
    if (!bitmap) {
        problems.push_back(which + " at offset " + std::to_string(picture.offset) + ": the saver cannot decode it");
        return;
    }
    picture.bitmapWidth = bitmap->biWidth;
    // A negative height only marks rows that run from the top; the report keeps the plain size,
    // which can then be compared with reducedH.
    picture.bitmapHeight = bitmap->biHeight < 0 ? -bitmap->biHeight : bitmap->biHeight;
    FreeBitmap(bitmap);
    if (picture.bitmapWidth != reducedW || picture.bitmapHeight != reducedH) {
        problems.push_back(which + ": the saver loads it as " + Size(picture.bitmapWidth, picture.bitmapHeight) +
                           ", not " + Size(reducedW, reducedH));
    }
}

// A JSON string from UTF-8 text; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // The bytes must be unsigned: as a signed char, a byte of 0xC3 would be negative, pass for a
    // control character and be escaped. As it is, bytes from 0x80 up go out unchanged as UTF-8.
    for (unsigned char c : ValidUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The show's texts are 8-bit Windows text (code page 1252).
std::string JsonText(const std::string& windowsText) { return JsonString(Windows1252ToUtf8(windowsText)); }

// The name points at a string literal, so it stays valid after the list is copied or gone.
struct NamedSetting {
    const char* name;
    int value;
};

// Both printers walk this one list, so the text and JSON reports give the same settings under the
// same names and in the same order. A setting added here appears in both.
std::vector<NamedSetting> SettingsOf(const ShowSettings& s) {
    return {{"faceCount", s.faceCount},     {"pictureCount", s.pictureCount}, {"extraCopies", s.extraCopies},
            {"distanceIndex", s.distanceIndex}, {"orbitOn", s.orbitOn},      {"orbitStep", s.orbitStep},
            {"spinXStep", s.spinXStep},     {"spinYStep", s.spinYStep},       {"spinZStep", s.spinZStep},
            {"slowMotion", s.slowMotion},   {"keepOrder", s.keepOrder},       {"galleryTilt", s.galleryTilt},
            {"pageDelay", s.pageDelay},     {"pageStep", s.pageStep},         {"titleFirst", s.titleFirst}};
}

}  // namespace

// The range is tested before the value is narrowed to 8 bits; without that, a faceCount of 256
// would wrap to 0 and be named as the gallery.
std::string ModeName(int faceCount) {
    const ShowModeEntry* entry =
        faceCount >= INT8_MIN && faceCount <= INT8_MAX ? FindShowMode(static_cast<std::int8_t>(faceCount)) : nullptr;
    if (entry) return std::string(entry->name);
    return "faceCount " + std::to_string(faceCount);
}

// Lengths are counted in bytes, as the show stores them. At most one problem is returned: a name
// too long for the key is not also measured against the dialog title.
std::string ShowNameProblem(const std::string& name) {
    // sizeof counts the literal's closing zero, which takes no room in the key's path, hence the 1
    // less.
    const std::size_t keyPrefix = sizeof kSettingsKeyPrefix - 1;
    if (name.size() + keyPrefix > kMaxSettingsKeyPath)
        return "the show name is " + std::to_string(name.size()) + " bytes; the settings key takes at most " +
               std::to_string(kMaxSettingsKeyPath - keyPrefix);
    if (name.size() > layout::kMaxShowNameLength)
        return "the show name is " + std::to_string(name.size()) + " bytes; the dialog title takes at most " +
               std::to_string(layout::kMaxShowNameLength);
    return {};
}

int SaverReduction(int width, int height) {
    // A negative size would turn into a huge unsigned one in the cast below, so it is answered
    // here as a picture that the saver does not show.
    if (width < 0 || height < 0) return 0;
    return static_cast<int>(DecodeScaleDenominator(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)));
}

// A return part way still gives a usable report: the fields filled so far, defaults for the
// others, and a line in problems that says why it stopped.
ShowReport InspectShow(const std::string& path) {
    ShowReport report;
    report.path = path;
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in) {
        report.problems.push_back("cannot be opened");
        return report;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reaching the end of the file is no error; bad() is set only when the reading itself failed.
    if (in.bad()) {
        report.problems.push_back("cannot be read");
        return report;
    }
    // Closed before the saver's readers open the same file on their own.
    in.close();
    // Set before the path is tried with the saver's readers, so a report can be opened and still
    // hold default settings; its problems then tell why.
    report.opened = true;
    report.fileSize = bytes.size();

    std::string showPath, error;
    if (!SaverCallsPath(path, showPath, error)) {
        report.problems.push_back("the saver's readers cannot open it: " + error);
        return report;
    }

    char banner[layout::kBannerSize] = {};
    ReadBanner(showPath.c_str(), banner);
    // Only the text before the banner's end is kept, not the whole fixed-size block.
    report.banner.assign(banner, BannerLength(banner));

    ShowFile file(showPath.c_str());
    const ShowHead head = ReadShowHead(file);
    std::string name;
    ReadShowNameAndDescription(showPath.c_str(), name, report.description);
    report.settings = head.settings;
    report.name = head.name;
    report.pictureTableOffset = head.pictureTableOffset;
    report.mode = ModeName(head.settings.faceCount);
    const ShowSettings& s = head.settings;

    auto& problems = report.problems;
    // The head is whole when the file reaches the name's length field and the picture table would
    // begin no later than the file's end. A table that begins exactly at the end passes here, and
    // the entry loop then reports it as holding 0 entries.
    const bool headWhole = bytes.size() >= static_cast<std::size_t>(layout::kNameLengthOffset) &&
                           static_cast<std::uint64_t>(head.pictureTableOffset) <= bytes.size();
    if (bytes.size() < static_cast<std::size_t>(layout::kNameLengthOffset))
        problems.push_back("the file ends inside the settings block (" + std::to_string(bytes.size()) + " bytes)");
    else if (!headWhole)
        problems.push_back("the file ends inside the show name or description (" + std::to_string(bytes.size()) +
                           " bytes, the picture table would begin at " + std::to_string(head.pictureTableOffset) + ")");
    const bool gallery = ShowModeOf(s.faceCount) == ShowMode::Gallery;
    // The message lists the modes from the saver's own table, so it follows when a mode is added
    // there.
    if (ShowModeOf(s.faceCount) == ShowMode::Unknown) {
        std::string modes;
        for (const ShowModeEntry& entry : kShowModes)
            modes += (modes.empty() ? "" : ", ") + std::to_string(entry.faceCount) + " " + std::string(entry.name);
        problems.push_back("faceCount " + std::to_string(s.faceCount) + " is no mode (" + modes + ")");
    }
    if (s.distanceIndex < 0 || s.distanceIndex > 3)
        problems.push_back("distanceIndex " + std::to_string(s.distanceIndex) + " is outside 0 to 3");
    // The settings are checked even when the head is cut short, so one run can name several
    // problems; only the picture table needs a whole head.
    if (gallery && s.pictureCount < 1)
        problems.push_back("a gallery with pictureCount " + std::to_string(s.pictureCount) + " has no pictures to show");
    // The title picture is dropped after its turn; a gallery of it alone
    // would be left with no pictures at all.
    if (gallery && s.titleFirst && s.pictureCount == 1)
        problems.push_back("a gallery whose only picture is its title picture has nothing left to show after it");
    if (gallery && s.pictureCount > layout::kMaxGalleryPictures)
        problems.push_back("pictureCount " + std::to_string(s.pictureCount) + " is above " +
                           std::to_string(layout::kMaxGalleryPictures));
    if (const std::string nameProblem = ShowNameProblem(report.name); !nameProblem.empty())
        problems.push_back(nameProblem);
    // With the head cut short, pictureTableOffset points past the data, and entries read from
    // there would be nothing but zeros.
    if (!headWhole) return report;

    int entries = 0;
    // A negative count reads no entries, and one above the limit reads only as many as the limit
    // allows; both were already reported above.
    if (gallery) entries = std::clamp<int>(s.pictureCount, 0, layout::kMaxGalleryPictures);
    else entries = ShapeFaceCount(ShowModeOf(s.faceCount));
    report.entriesRead = entries;
    // Here k is the number of whole entries before the first one that does not fit, which is what
    // the message gives as the table's size.
    const auto tableShort = [&](int k) {
        problems.push_back("the picture table holds " + std::to_string(k) + " entries; the " + report.mode +
                           " reads " + std::to_string(entries));
    };
    // The table ends where the file ends or where the first picture begins:
    // an entry beyond either would be read from whatever lies there.
    std::uint64_t firstPicture = bytes.size();
    for (int k = 0; k < entries; ++k) {
        const std::uint64_t at = static_cast<std::uint64_t>(head.pictureTableOffset) +
                                 layout::kPictureEntrySize * static_cast<std::uint64_t>(k);
        // For example, with 8-byte entries, a table at 100 and a first picture at 116, entries 0
        // and 1 end at 108 and 116 and fit. Entry 2 would end at 124, inside the picture, so the
        // table is reported as holding 2 entries.
        if (at + layout::kPictureEntrySize > firstPicture) {
            tableShort(k);
            break;
        }
        PictureReport picture;
        picture.entry = k;
        picture.offset = static_cast<std::int32_t>(U32At(bytes, at));
        picture.secondHalf = U32At(bytes, at + 4);
        CheckPicture(report, bytes, showPath, picture, problems, report.warnings);
        // Only a picture whose header was read, and that lies after this entry, moves the limit. A
        // wrong offset, or one that points back into the head, would otherwise cut the table short
        // and hide the entries that follow.
        if (picture.readable && static_cast<std::uint64_t>(picture.offset) > at)
            firstPicture = std::min<std::uint64_t>(firstPicture, static_cast<std::uint64_t>(picture.offset));
        // Entries with problems are kept too, so the list matches the table's order and an entry's
        // number is its index here.
        report.pictures.push_back(picture);
    }
    return report;
}

namespace {

// Reports are UTF-8 (on Windows, the console gets them as wide characters).
std::string ForTerminal(const std::string& text) { return Windows1252ToUtf8(text); }

}  // namespace

// Gives the problems and warnings only as counts at the end; their lines stay in the report for
// the caller. A show that could not be opened gets just the first line.
void PrintReport(const ShowReport& r, std::ostream& out) {
    out << "show file:   " << r.path << " (" << r.fileSize << " bytes)\n";
    if (!r.opened) return;
    out << "banner:      " << (r.banner.empty() ? "(none)" : ForTerminal(r.banner)) << "\n";
    out << "mode:        " << r.mode << "\n";
    out << "name:        " << ForTerminal(r.name) << "\n";
    out << "description: " << ForTerminal(r.description) << "\n";
    out << "settings:\n";
    for (const auto& [name, value] : SettingsOf(r.settings)) {
        char line[64];
        std::snprintf(line, sizeof line, "  %-14s %d\n", name, value);
        out << line;
    }
    out << "picture table at " << r.pictureTableOffset << ", " << r.entriesRead << " entries read by the " << r.mode
        << ":\n";
    for (const auto& p : r.pictures) {
        char line[256];
        // The order of the tests matters: an empty face is also not readable, and would be printed
        // as an error if that were asked first.
        if (p.empty) {
            std::snprintf(line, sizeof line, "  [%d] offset 0: no picture of its own\n", p.entry);
        } else if (!p.readable) {
            std::snprintf(line, sizeof line, "  [%d] offset %ld: unreadable\n", p.entry, static_cast<long>(p.offset));
        } else {
            const bool square = p.facts.width == p.facts.height;
            // The casts to long fit the %ld and %lu formats on platforms where the fixed-width
            // types are other types. The last word has three cases: the saver's decode was not
            // reached, it gave a bitmap, or it gave none.
            std::snprintf(line, sizeof line, "  [%d] offset %ld, %lu bytes: %dx%d %s%s, %s%s, texture %ld, %s\n",
                          p.entry, static_cast<long>(p.offset), static_cast<unsigned long>(p.secondHalf),
                          p.facts.width, p.facts.height, p.facts.colorSpace.c_str(),
                          p.facts.progressive ? " progressive" : "", p.proportions.c_str(),
                          square ? "" : " (stretched to a square)", static_cast<long>(p.textureEdge),
                          !p.pipelineChecked    ? "not loaded"
                          : p.bitmapWidth > 0   ? "loads in the saver"
                                                : "does not load");
        }
        out << line;
    }
    out << (r.problems.empty() ? "no problems found" : std::to_string(r.problems.size()) + " problem(s)");
    if (!r.warnings.empty()) out << ", " << r.warnings.size() << " warning(s)";
    out << "\n";
}

// An unopened show gives only path, fileSize, problems and warnings, so a reader of the JSON must
// expect the other keys to be absent. The text is built in a stream of its own, which keeps number
// formatting set on out from changing it.
void PrintReportJson(const ShowReport& r, std::ostream& out) {
    std::ostringstream o;
    o << "{\n  \"path\": " << JsonString(r.path) << ",\n  \"fileSize\": " << r.fileSize;
    if (r.opened) {
        o << ",\n  \"banner\": " << JsonText(r.banner) << ",\n  \"mode\": " << JsonText(r.mode)
          << ",\n  \"name\": " << JsonText(r.name) << ",\n  \"description\": " << JsonText(r.description)
          << ",\n  \"settings\": {";
        bool first = true;
        for (const auto& [name, value] : SettingsOf(r.settings)) {
            o << (first ? "" : ",") << "\n    \"" << name << "\": " << value;
            first = false;
        }
        o << "\n  },\n  \"pictureTableOffset\": " << r.pictureTableOffset << ",\n  \"pictures\": [";
        // Reset for the second list, because no comma may stand before its first element.
        first = true;
        for (const auto& p : r.pictures) {
            o << (first ? "" : ",") << "\n    {\"entry\": " << p.entry << ", \"offset\": " << p.offset
              << ", \"length\": " << p.secondHalf << ", \"empty\": " << (p.empty ? "true" : "false");
            // These keys exist only for a picture whose header was read. "loads" is true only when
            // the saver's own decode ran and gave a bitmap.
            if (p.readable) {
                o << ", \"width\": " << p.facts.width << ", \"height\": " << p.facts.height
                  << ", \"colorSpace\": " << JsonText(p.facts.colorSpace)
                  << ", \"progressive\": " << (p.facts.progressive ? "true" : "false")
                  << ", \"proportions\": " << JsonString(p.proportions) << ", \"reduction\": " << p.reduction
                  << ", \"textureEdge\": " << p.textureEdge
                  << ", \"loads\": " << (p.pipelineChecked && p.bitmapWidth > 0 ? "true" : "false");
            }
            o << "}";
            first = false;
        }
        o << "\n  ]";
    }
    o << ",\n  \"problems\": [";
    for (std::size_t i = 0; i < r.problems.size(); ++i) o << (i ? ", " : "") << JsonString(r.problems[i]);
    o << "],\n  \"warnings\": [";
    for (std::size_t i = 0; i < r.warnings.size(); ++i) o << (i ? ", " : "") << JsonString(r.warnings[i]);
    o << "]\n}\n";
    out << o.str();
}
