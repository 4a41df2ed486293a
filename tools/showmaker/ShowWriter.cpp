/*
 * Builds a show file in memory as one byte vector, then hands it to StagedOutputs to reach the
 * disk. ComposeShow lays the parts down front to back, and the small Put helpers store numbers low
 * byte first. Everything up to the name length has a fixed offset; name, description, table and
 * pictures follow at offsets that depend on the sizes before them, so their order matters.
 */
#include "tools/showmaker/ShowWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "tools/showmaker/HostPaths.h"
#include "tools/showmaker/StagedOutputs.h"

namespace {

// The reserved head is ours to fill: a tag that says who wrote the file.
constexpr char kHeadTag[] = "Facetry show file, written by showmaker\r\n\x1a";

// Overwrites bytes that must already exist: the vector is not grown here, so callers resize first.
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Same precondition as PutU16, for four bytes: 0x00012345 is stored as 45 23 01 00.
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The face count takes one byte, the picture count the next four, and the one-byte fields follow
// from offset 5.
void PutSettings(std::vector<std::uint8_t>& out, const ShowSettings& s) {
    const std::size_t at = layout::kSettingsOffset;
    out[at] = static_cast<std::uint8_t>(s.faceCount);
    PutU32(out, at + 1, static_cast<std::uint32_t>(s.pictureCount));
    // The order of this list is the file format: moving or inserting a field shifts those after
    // it.
    const std::int8_t fields[] = {s.extraCopies, s.distanceIndex, static_cast<std::int8_t>(s.orbitOn),
                                  s.orbitStep, s.spinXStep, s.spinYStep, s.spinZStep,
                                  static_cast<std::int8_t>(s.slowMotion), static_cast<std::int8_t>(s.keepOrder),
                                  s.galleryTilt, s.pageDelay, s.pageStep, static_cast<std::int8_t>(s.titleFirst)};
    for (std::size_t i = 0; i < sizeof fields; ++i) out[at + 5 + i] = static_cast<std::uint8_t>(fields[i]);
}

// Appends a 16-bit length and the text without a terminator: "Hi" becomes 02 00 48 69. A longer
// text than 65535 bytes would have its length cut, so ComposeShow refuses it beforehand.
void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    const std::size_t at = out.size();
    out.resize(at + 2 + text.size());
    PutU16(out, at, static_cast<std::uint16_t>(text.size()));
    std::memcpy(out.data() + at + 2, text.data(), text.size());
}

}  // namespace

bool ComposeShow(const ShowContent& content, std::vector<std::uint8_t>& bytes, std::string& error) {
    if (content.banner.size() > layout::kBannerSize) {
        error = "the banner is longer than 2048 bytes";
        return false;
    }
    if (content.name.size() > 0xFFFF || content.description.size() > 0xFFFF) {
        error = "the show name and the description are limited to 65535 bytes";
        return false;
    }

    // Zero filling matters: a banner shorter than its field ends in zero bytes, and so does the
    // unused head.
    bytes.assign(layout::kNameLengthOffset, 0);
    std::memcpy(bytes.data(), kHeadTag, sizeof kHeadTag - 1);
    std::memcpy(bytes.data() + layout::kBannerOffset, content.banner.data(), content.banner.size());
    PutSettings(bytes, content.settings);
    PutText(bytes, content.name);
    PutText(bytes, content.description);

    // The table, then the pictures in table order; the second half of an
    // entry holds the stream's length for readers that want it.
    const std::size_t table = bytes.size();
    // Room for the whole table is made before any stream is appended; new entries are zero, which
    // is what a skipped picture keeps.
    bytes.resize(table + layout::kPictureEntrySize * content.pictures.size());
    for (std::size_t k = 0; k < content.pictures.size(); ++k) {
        const auto& picture = content.pictures[k];
        if (!picture) continue;
        const std::size_t offset = bytes.size();
        // The end of each stream must stay within a signed 32-bit offset, at most 2147483647.
        if (offset + picture->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            error = "the pictures do not fit in a show file of 2 GB";
            return false;
        }
        // A 300-byte stream landing at offset 5000 puts the next one at 5300. Entries are
        // addressed by index because this insert may move the vector's storage.
        bytes.insert(bytes.end(), picture->begin(), picture->end());
        PutU32(bytes, table + layout::kPictureEntrySize * k, static_cast<std::uint32_t>(offset));
        PutU32(bytes, table + layout::kPictureEntrySize * k + 4, static_cast<std::uint32_t>(picture->size()));
    }
    return true;
}

bool IsShowmakerShowFile(const std::string& path) {
    std::ifstream file(PathOf(path), std::ios::binary);
    char head[sizeof kHeadTag - 1] = {};
    file.read(head, sizeof head);
    // A file shorter than the tag fails on the count, before its bytes are compared.
    return file.gcount() == static_cast<std::streamsize>(sizeof head) && std::memcmp(head, kHeadTag, sizeof head) == 0;
}

bool WriteShowFile(const std::string& path, const ShowContent& content, std::string& error) {
    std::vector<std::uint8_t> bytes;
    // Composing comes first, so a show that is refused never touches the disk.
    if (!ComposeShow(content, bytes, error)) return false;
    StagedOutputs outputs;
    return outputs.Write(path, bytes.data(), bytes.size(), error) && outputs.PlaceAll(error);
}
