#pragma once
// The show file: one definition of its layout and the readers over it.
// Little-endian, no alignment; texts carry no terminating zero in the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace layout {
inline constexpr long kBannerOffset = 3584;
inline constexpr std::size_t kBannerSize = 2048;
inline constexpr long kSettingsOffset = 5632;
inline constexpr std::size_t kSettingsSize = 18;
inline constexpr long kNameLengthOffset = 5650;
inline constexpr long kNameOffset = 5652;
inline constexpr std::size_t kPictureEntrySize = 8;
inline constexpr int kMaxGalleryPictures = 1024;
// The longest show name that the dialog title "%s Screen Saver" holds in
// 260 characters. The settings-key path (255 characters with its 39-character
// prefix) bounds the name further, to 216.
inline constexpr std::size_t kMaxShowNameLength = 246;
}  // namespace layout

// The settings block at 5632, field by field. Signed fields are i8/i32 in
// the file; the u8 flags are only ever tested for zero.
struct ShowSettings {
    std::int8_t faceCount = 0;
    std::int32_t pictureCount = 0;
    std::int8_t extraCopies = 0;
    std::int8_t distanceIndex = 0;
    std::uint8_t orbitOn = 0;
    std::int8_t orbitStep = 0;
    std::int8_t spinXStep = 0;
    std::int8_t spinYStep = 0;
    std::int8_t spinZStep = 0;
    std::uint8_t slowMotion = 0;
    std::uint8_t keepOrder = 0;
    std::int8_t galleryTilt = 0;
    std::int8_t pageDelay = 0;
    std::int8_t pageStep = 0;
    std::uint8_t titleFirst = 0;
};

// What the scene window reads at its creation: the settings, the show name,
// and the offset T of the picture table behind the description.
struct ShowHead {
    ShowSettings settings;
    std::string name;
    long pictureTableOffset = 0;
};

// The show file opened read-only and shared with every other reader and
// writer ("rb" streams share on Windows). Closed when it goes out of scope.
class ShowFile {
public:
    explicit ShowFile(const char* path);
    ~ShowFile();
    ShowFile(const ShowFile&) = delete;
    ShowFile& operator=(const ShowFile&) = delete;

    bool IsOpen() const { return file != nullptr; }

    // Reads up to size bytes at offset; returns how many arrived. A file
    // that ends early leaves the rest of the buffer as it was.
    std::size_t ReadAt(long offset, void* buffer, std::size_t size);

private:
    std::FILE* file = nullptr;
};

// Banner: 2048 bytes at 3584 into a buffer of exactly that size. Returns
// false when the file cannot be opened; a short file leaves the rest as it was.
bool ReadBanner(const char* showFilePath, char (&banner)[layout::kBannerSize]);

// The banner's text length: up to its first zero byte, never past the field.
std::size_t BannerLength(const char (&banner)[layout::kBannerSize]);

// The settings block. Bytes past the end of a short file read as zero.
ShowSettings ReadShowSettings(ShowFile& file);

// A length-prefixed text at offset: the 16-bit length, then that many bytes
// kept up to their first zero byte. `next` receives the offset behind it.
std::string ReadShowText(ShowFile& file, long offset, long& next);

// Settings, show name and the picture table's offset, as the scene reads them.
ShowHead ReadShowHead(ShowFile& file);

// The show name and description, as the configuration dialog reads them.
bool ReadShowNameAndDescription(const char* showFilePath, std::string& name,
                                std::string& description);

// The picture offset of entry k of the table at tableOffset; 0 (no picture)
// for an entry that lies beyond the end of the file.
std::int32_t ReadPictureOffset(ShowFile& file, long tableOffset, int k);
