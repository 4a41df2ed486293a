/*
 * Tells from a song's first 14 bytes whether the WAV, MIDI or MP3 check applies, and lets that
 * check read on through the same reader at absolute offsets. A check stops at the first problem it
 * meets and returns it as the end of a sentence, so the order of the tests decides which message
 * appears; an empty string means that none was met. The file's length is never asked for: a read
 * that comes back short stands for the end.
 */
#include "saver/jukebox/SongCheck.h"

#include <cstring>

namespace {

constexpr char kNotASong[] = "is not a WAV, MP3 or MIDI song that the saver can play";

// Chunks walked past before a WAV's data or a MIDI file's first track: real
// files have a handful; a file of nothing but tiny chunks is no song.
constexpr int kMostChunks = 1024;

constexpr std::uint16_t kPcm = 0x0001, kMsAdpcm = 0x0002, kFloat = 0x0003, kALaw = 0x0006, kMuLaw = 0x0007,
                        kImaAdpcm = 0x0011, kExtensible = 0xFFFE;
constexpr std::uint32_t kFewestChannels = 1, kMostChannels = 8;
constexpr std::uint32_t kSlowestRate = 1000, kFastestRate = 384000;

std::uint32_t Le16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
    // Each byte is widened before its shift: a byte of 0x80 or more moved up by 24 would not fit
    // the int it otherwise promotes to.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint32_t Be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Compares four bytes without the terminator; the array type makes an id of any other length a
// compile error.
bool Is(const std::uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

bool ReadAll(const SongReader& read, std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
    return read(offset, buffer, size) == size;
}

// An MPEG audio frame header: the 11-bit sync, then a version, layer, bit
// rate and sample rate that are not the reserved or "bad" codes.
bool IsFrameHeader(const std::uint8_t* h) {
    // FF FB 90 passes: version bits 3, layer bits 1, bit rate index 9, sample rate index 0. Bit
    // rate index 0 is let through as well.
    return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && ((h[1] >> 3) & 3) != 1 && ((h[1] >> 1) & 3) != 0 &&
           (h[2] >> 4) != 15 && ((h[2] >> 2) & 3) != 3;
}

// The PCM and float sub-formats of WAVE_FORMAT_EXTENSIBLE: the format code,
// then the rest of the GUID that every one of them shares.
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Needs a buffer of 40 bytes with at least the first 16 read. The size is the one the chunk
// declares, which may be larger than the buffer.
std::string WavFormatProblem(const std::uint8_t* fmt, std::uint32_t size) {
    std::uint32_t format = Le16(fmt);
    const std::uint32_t channels = Le16(fmt + 2), rate = Le32(fmt + 4), blockAlign = Le16(fmt + 12),
                        bits = Le16(fmt + 14);
    if (format == kExtensible) {
        // The size is tested first, so the fields from byte 16 on are looked at only when the file
        // filled them. The 22 bytes of extension after byte 18 end exactly at 40.
        if (size < 40 || Le16(fmt + 16) < 22 || std::memcmp(fmt + 26, kSubFormatTail, sizeof kSubFormatTail) != 0)
            return "is a WAV song of an extensible format that names no PCM or float samples";
        // From here on the sub-format's code stands in for the extensible one, so the tests below
        // treat both kinds of header alike.
        format = Le16(fmt + 24);
        if (format != kPcm && format != kFloat)
            return "is a WAV song of an extensible format of samples the players do not decode";
        // 24 valid bits in 32-bit samples pass; the later tests use the 32.
        if (Le16(fmt + 18) > bits) return "is a WAV song whose valid bits exceed its " + std::to_string(bits) + " bits per sample";
    }
    if (format != kPcm && format != kFloat && format != kALaw && format != kMuLaw && format != kMsAdpcm &&
        format != kImaAdpcm)
        return "is a WAV song of format " + std::to_string(format) + ", which the players do not decode";
    // ADPCM plays through the Windows codecs; the Linux host's player turns
    // it down when it loads, and passes it over. Both take mono and stereo only.
    const bool adpcm = format == kMsAdpcm || format == kImaAdpcm;
    const std::uint32_t mostChannels = adpcm ? 2 : kMostChannels;
    if (channels < kFewestChannels || channels > mostChannels)
        return "is a WAV song with " + std::to_string(channels) + " channels (the players take " +
               std::to_string(kFewestChannels) + " to " + std::to_string(mostChannels) + ")";
    if (rate < kSlowestRate || rate > kFastestRate)
        return "is a WAV song of " + std::to_string(rate) + " samples a second (the players take " +
               std::to_string(kSlowestRate) + " to " + std::to_string(kFastestRate) + ")";
    const bool bitsFit = format == kPcm     ? bits == 8 || bits == 16 || bits == 24 || bits == 32
                         : format == kFloat ? bits == 32 || bits == 64
                         : adpcm            ? bits == 4
                                            : bits == 8;
    if (!bitsFit)
        return "is a WAV song of " + std::to_string(bits) + " bits per sample, which its format does not have";
    if (adpcm) {
        // A block holds at least each channel's header (MS: 7 bytes, IMA: 4).
        const std::uint32_t fewest = (format == kMsAdpcm ? 7 : 4) * channels;
        // For stereo that is 14 bytes in MS ADPCM and 8 in IMA.
        if (blockAlign < fewest)
            return "is a WAV song whose ADPCM blocks of " + std::to_string(blockAlign) +
                   " bytes cannot hold its channels' headers";
    } else if (blockAlign != channels * bits / 8) {
        // The bits are whole bytes by now, so the division is exact: 2 channels of 16 bits make 4.
        return "is a WAV song whose block alignment " + std::to_string(blockAlign) + " is not its " +
               std::to_string(channels) + " channels of " + std::to_string(bits) + " bits";
    }
    return {};
}

std::string WavProblem(const SongReader& read) {
    std::uint8_t fmt[40] = {};
    bool haveFmt = false;
    // Past "RIFF", its size and "WAVE". The offset has 64 bits, so chunk sizes near 4 GB cannot
    // wrap it back to an earlier chunk.
    std::uint64_t at = 12;
    for (int chunk = 0; chunk < kMostChunks; ++chunk) {
        std::uint8_t head[8];
        if (!ReadAll(read, at, head, sizeof head)) break;
        const std::uint32_t size = Le32(head + 4);
        // Only the first fmt chunk is judged; a later one is stepped over like an unknown chunk.
        if (Is(head, "fmt ") && !haveFmt) {
            if (size < 16) return "is a WAV song whose fmt chunk is too short";
            const std::size_t wanted = size < sizeof fmt ? size : sizeof fmt;
            if (!ReadAll(read, at + 8, fmt, wanted)) return "is a WAV song whose fmt chunk is cut short";
            if (std::string problem = WavFormatProblem(fmt, size); !problem.empty()) return problem;
            haveFmt = true;
        } else if (Is(head, "data")) {
            return haveFmt ? std::string() : "is a WAV song whose data comes before its fmt chunk";
        }
        // Chunks are padded to an even size.
        at += 8 + static_cast<std::uint64_t>(size) + (size & 1);
    }
    // Reached when a chunk head cannot be read whole or the chunk limit is used up.
    return haveFmt ? "is a WAV song without a data chunk" : "is a WAV song without a fmt chunk";
}

std::string MidiProblem(const SongReader& read, const std::uint8_t* head, std::size_t got) {
    if (got < 14) return "is a MIDI song whose header is cut short";
    if (Be32(head + 4) < 6) return "is a MIDI song whose header is too short";
    if (Be16(head + 10) == 0) return "is a MIDI song of no tracks";
    // A header length of 6 puts the first chunk at 14; a longer header is stepped over whole.
    std::uint64_t at = 8 + static_cast<std::uint64_t>(Be32(head + 4));
    // Chunks of other kinds may come before the first track; players skip them.
    for (int chunk = 0; chunk < kMostChunks; ++chunk) {
        std::uint8_t chunkHead[8];
        if (!ReadAll(read, at, chunkHead, sizeof chunkHead)) break;
        if (Is(chunkHead, "MTrk")) return {};
        // Unlike WAV chunks, these get no padding byte after an odd size.
        at += 8 + static_cast<std::uint64_t>(Be32(chunkHead + 4));
    }
    return "is a MIDI song without a track chunk (MTrk)";
}

std::string Mp3Problem(const SongReader& read, const std::uint8_t* head, std::size_t got) {
    if (got < 10) return "is an MP3 song whose ID3 tag is cut short";
    // The tag's size is syncsafe: seven bits a byte, the top bit clear.
    if ((head[6] | head[7] | head[8] | head[9]) & 0x80) return "is an MP3 song whose ID3 tag has no valid size";
    // Size bytes 00 00 02 01 give 2 * 128 + 1 = 257, and the 10 bytes of the tag's own header put
    // the end at 267.
    std::uint64_t end = 10 + (static_cast<std::uint64_t>(head[6]) << 21 | head[7] << 14 | head[8] << 7 | head[9]);
    if (head[5] & 0x10) end += 10;  // a footer follows the tag
    std::uint8_t frame[4];
    if (!ReadAll(read, end, frame, sizeof frame) || !IsFrameHeader(frame))
        return "is an MP3 song without an MPEG audio frame after its ID3 tag";
    return {};
}

}  // namespace

std::string SongProblem(const SongReader& read) {
    std::uint8_t head[14] = {};
    const std::size_t got = read(0, head, sizeof head);
    if (got == 0) return "is empty, not a song";
    // A RIFF file of another kind matches none of the tests below either and ends as not a song.
    if (got >= 12 && Is(head, "RIFF") && Is(head + 8, "WAVE")) return WavProblem(read);
    if (got >= 4 && Is(head, "MThd")) return MidiProblem(read, head, got);
    if (got >= 3 && std::memcmp(head, "ID3", 3) == 0) return Mp3Problem(read, head, got);
    if (got >= 4 && IsFrameHeader(head)) return {};
    return kNotASong;
}

std::string SongFileProblem(std::FILE* file) {
    // The reader only borrows the file, which stays open for the caller. Every read seeks first,
    // so reads do not depend on each other's position.
    return SongProblem([file](std::uint64_t offset, void* buffer, std::size_t size) -> std::size_t {
#ifdef _WIN32
        // Plain fseek takes a long, which has 32 bits on Windows and could not reach offsets past
        // 2 GB. A failed seek counts as nothing read.
        if (_fseeki64(file, static_cast<long long>(offset), SEEK_SET) != 0) return 0;
#else
        if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
#endif
        return std::fread(buffer, 1, size, file);
    });
}
