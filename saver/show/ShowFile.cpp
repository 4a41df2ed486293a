/*
 * Reads the show file's fields by seeking to an offset and assembling values from single bytes,
 * lowest first. Every read goes through ReadAt, which seeks anew, so reads may come in any order.
 * The small readers zero their buffers first, so a field that a missing or short file does not
 * deliver reads as zero instead of failing. Two lengths stored in the file, the name's and the
 * description's, decide where the picture table starts.
 */
#include "saver/show/ShowFile.h"

#include <cstring>

#include "saver/show/RegularFile.h"

ShowFile::ShowFile(const char* path) : file(OpenRegularFile(path)) {}

ShowFile::~ShowFile() {
    if (file) std::fclose(file);
}

std::size_t ShowFile::ReadAt(long offset, void* buffer, std::size_t size) {
    // Returns the bytes actually read, 0 for no file, a negative offset or a failed seek.
    if (!file || offset < 0 || std::fseek(file, offset, SEEK_SET) != 0) return 0;
    return std::fread(buffer, 1, size, file);
}

namespace {

std::uint16_t ReadU16At(ShowFile& file, long offset) {
    unsigned char bytes[2] = {};
    file.ReadAt(offset, bytes, sizeof bytes);
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::int32_t I32From(const unsigned char* p) {
    // Widened to unsigned before shifting, since a top byte of 0x80 or more shifted by 24 would
    // not fit an int. Four bytes of FF give -1.
    const std::uint32_t value = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return static_cast<std::int32_t>(value);
}

std::int8_t I8(unsigned char byte) { return static_cast<std::int8_t>(byte); }

}  // namespace

bool ReadBanner(const char* showFilePath, char (&banner)[layout::kBannerSize]) {
    ShowFile file(showFilePath);
    if (!file.IsOpen()) return false;
    // A short file leaves the rest of banner as the caller had it, so the caller passes it zeroed.
    file.ReadAt(layout::kBannerOffset, banner, sizeof banner);
    return true;
}

std::size_t BannerLength(const char (&banner)[layout::kBannerSize]) {
    const void* zero = std::memchr(banner, 0, sizeof banner);
    return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - banner) : sizeof banner;
}

ShowSettings ReadShowSettings(ShowFile& file) {
    unsigned char b[layout::kSettingsSize] = {};
    file.ReadAt(layout::kSettingsOffset, b, sizeof b);
    ShowSettings s;
    s.faceCount = I8(b[0]);
    // The count fills bytes 1 to 4, unaligned, hence the assembly from bytes.
    s.pictureCount = I32From(b + 1);
    s.extraCopies = I8(b[5]);
    s.distanceIndex = I8(b[6]);
    s.orbitOn = b[7];
    s.orbitStep = I8(b[8]);
    s.spinXStep = I8(b[9]);
    s.spinYStep = I8(b[10]);
    s.spinZStep = I8(b[11]);
    s.slowMotion = b[12];
    s.keepOrder = b[13];
    s.galleryTilt = I8(b[14]);
    s.pageDelay = I8(b[15]);
    s.pageStep = I8(b[16]);
    s.titleFirst = b[17];
    return s;
}

std::string ReadShowText(ShowFile& file, long offset, long& next) {
    const std::uint16_t length = ReadU16At(file, offset);
    // Zero-filled and one byte longer than the text: it ends at its first
    // zero byte, and whatever a short file did not deliver reads as zero.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    file.ReadAt(offset + 2, text.data(), length);
    text.resize(std::strlen(text.c_str()));
    // Counts the stored length, not the cut text: at offset 100 with length 10, next is 112 even
    // if a zero ends the text after 3 characters.
    next = offset + 2 + length;
    return text;
}

ShowHead ReadShowHead(ShowFile& file) {
    ShowHead head;
    head.settings = ReadShowSettings(file);
    long next = 0;
    head.name = ReadShowText(file, layout::kNameLengthOffset, next);
    // The description is skipped by its length alone.
    const std::uint16_t descriptionLength = ReadU16At(file, next);
    head.pictureTableOffset = next + 2 + descriptionLength;
    return head;
}

bool ReadShowNameAndDescription(const char* showFilePath, std::string& name, std::string& description) {
    ShowFile file(showFilePath);
    if (!file.IsOpen()) return false;
    long next = 0;
    name = ReadShowText(file, layout::kNameLengthOffset, next);
    // offset is taken by value, so next can serve as both input and output.
    description = ReadShowText(file, next, next);
    return true;
}

std::int32_t ReadPictureOffset(ShowFile& file, long tableOffset, int k) {
    unsigned char bytes[4] = {};
    // Gives 0, as an entry beyond the file's end does.
    if (k < 0) return 0;
    file.ReadAt(tableOffset + static_cast<long>(layout::kPictureEntrySize) * k, bytes, sizeof bytes);
    return I32From(bytes);
}
