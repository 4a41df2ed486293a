// Which song files the players are given: small hand-made WAV, MP3 and MIDI
// headers, each good one and each with one field out of what the players
// take, and the songs that sox writes in every WAV encoding it has.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "saver/jukebox/SongCheck.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, as RIFF stores numbers: 44100 in 4 bytes is 44 AC 00 00. Bits above the given
// size are dropped, and a size above 4 would shift past the value's width.
void Put(Bytes& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Big-endian, as MIDI stores numbers: 96 in 2 bytes is 00 60.
void PutBig(Bytes& out, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// The terminating zero is left out, so a four-letter chunk name takes four bytes.
void PutText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

// A WAV's fmt fields; the defaults make 16-bit stereo PCM at 44100.
struct Fmt {
    std::uint32_t format = 1, channels = 2, rate = 44100, bits = 16;
    // Bytes for one sample of every channel, 2 * 16 / 8 here. It is not derived, so a case that
    // changes channels or bits sets it too, unless the mismatch is what it tests.
    std::uint32_t blockAlign = 4;
    std::uint32_t size = 16;       // the chunk's size; 40 with the extensible fields
    // This and validBits reach the stream when size is 40 or more.
    std::uint32_t subFormat = 0;   // for the extensible format
    std::uint32_t validBits = 0;
};

// Which chunks follow the RIFF header, and in what order. NoFmt keeps the data chunk, so its
// expected complaint is the same as for DataThenFmt.
enum class Order { FmtThenData, DataThenFmt, NoData, NoFmt, ListFirst };

// Builds the fmt and data chunks on their own, then joins them as the order says and puts the RIFF
// header in front once the body's size is known.
Bytes Wav(const Fmt& f, Order order = Order::FmtThenData) {
    Bytes fmt;
    PutText(fmt, "fmt ");
    // The claimed size. Below 16 the fields are still all written, so with 14 the bits field lies
    // outside the chunk a reader sees. Above what is written, zeros fill the chunk up.
    Put(fmt, f.size, 4);
    Put(fmt, f.format, 2);
    Put(fmt, f.channels, 2);
    Put(fmt, f.rate, 4);
    // Bytes a second: 44100 * 4 = 176400 for the defaults.
    Put(fmt, f.rate * f.blockAlign, 4);
    Put(fmt, f.blockAlign, 2);
    Put(fmt, f.bits, 2);
    if (f.size >= 40) {
        // The size of the extension behind this field: 40 less the 16 plain bytes and the 2 of the
        // field itself.
        Put(fmt, 22, 2);
        Put(fmt, f.validBits, 2);
        Put(fmt, 3, 4);  // front left and right
        const std::uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        // The format takes the first 2 bytes of a 16-byte identifier and the tail fills the other
        // 14, which brings the chunk to exactly 40 bytes.
        Put(fmt, f.subFormat, 2);
        fmt.insert(fmt.end(), tail, tail + sizeof tail);
    }
    while (fmt.size() < 8 + f.size) fmt.push_back(0);
    // A chunk of 8 zero bytes, two stereo samples of the default format.
    Bytes data;
    PutText(data, "data");
    Put(data, 8, 4);
    Put(data, 0, 4);
    Put(data, 0, 4);
    Bytes body;
    if (order == Order::ListFirst) {
        // An odd-sized chunk first: the next one starts after its pad byte.
        PutText(body, "LIST");
        Put(body, 5, 4);
        PutText(body, "INFO");
        body.push_back('x');
        // The pad byte is not counted in the chunk's 5, but it is in the RIFF size, which is taken
        // from the whole body.
        body.push_back(0);
    }
    if (order == Order::DataThenFmt) body.insert(body.end(), data.begin(), data.end());
    if (order != Order::NoFmt) body.insert(body.end(), fmt.begin(), fmt.end());
    // DataThenFmt has its data already, so it is left out here to keep a single data chunk.
    if (order != Order::NoData && order != Order::DataThenFmt) body.insert(body.end(), data.begin(), data.end());
    Bytes out;
    PutText(out, "RIFF");
    // Counts the WAVE tag and the body but not the 8 bytes before them: the default song has a
    // body of 40, so 44 is written and the stream is 52 bytes long.
    Put(out, static_cast<std::uint32_t>(4 + body.size()), 4);
    PutText(out, "WAVE");
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. Fields they
// leave alone keep the defaults.
Fmt With(void (*change)(Fmt&)) {
    Fmt f;
    change(f);
    return f;
}

// Stereo 8-bit A-law as a phone line would have it.
Fmt Law(std::uint32_t format) {
    Fmt f;
    f.format = format;
    f.rate = 8000;
    f.bits = 8;
    // Two channels of one byte each.
    f.blockAlign = 2;
    return f;
}

Fmt Extensible(std::uint32_t subFormat, std::uint32_t bits, std::uint32_t validBits) {
    Fmt f;
    // The tag that sends a reader to the sub-format for the real one.
    f.format = 0xFFFE;
    f.size = 40;
    f.subFormat = subFormat;
    f.bits = bits;
    f.validBits = validBits;
    // Always stereo: 24 bits give 2 * 24 / 8 = 6 bytes.
    f.blockAlign = 2 * bits / 8;
    return f;
}

Fmt Adpcm(std::uint32_t format, std::uint32_t channels, std::uint32_t blockAlign) {
    Fmt f;
    f.format = format;
    f.channels = channels;
    f.bits = 4;
    // For ADPCM this is the size of a whole compressed block, not of one sample per channel, so
    // the caller chooses it.
    f.blockAlign = blockAlign;
    // Four bytes more than the plain fields, which Wav fills with zeros.
    f.size = 20;
    return f;
}

// An MPEG-1 layer III frame header at 128 kbit/s and 44100.
const Bytes kFrame = {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0};

// A tag of tagSize zero bytes behind its 10-byte header, then the given bytes. The size leaves out
// the footer, so 20 with a footer puts the next byte at 10 + 20 + 10 = 40.
Bytes Id3(std::uint32_t tagSize, bool footer, const Bytes& after) {
    Bytes out = {'I', 'D', '3', 4, 0, static_cast<std::uint8_t>(footer ? 0x10 : 0)};
    // Seven bits to a byte with the top bit clear, so that a size never looks like a frame sync:
    // 300 is written 00 00 02 2C, as 2 * 128 + 44.
    for (int shift = 21; shift >= 0; shift -= 7) out.push_back(static_cast<std::uint8_t>((tagSize >> shift) & 0x7F));
    out.resize(out.size() + tagSize + (footer ? 10 : 0), 0);
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

// A null chunk leaves the song without a track, MTrk gives it just the track, and any other name
// puts a chunk of that kind in front of the track.
Bytes Midi(std::uint32_t headerLength, std::uint32_t tracks, const char* chunk) {
    Bytes out;
    PutText(out, "MThd");
    // The claimed length. The three fields always take 6 bytes, so 4 claims less than is there,
    // and 8 is made true by two zeros at the end.
    PutBig(out, headerLength, 4);
    PutBig(out, 1, 2);
    PutBig(out, tracks, 2);
    PutBig(out, 96, 2);
    while (out.size() < 8 + headerLength) out.push_back(0);
    if (chunk) {
        if (std::strcmp(chunk, "MTrk") != 0) {
            // A chunk of another kind before the track, which players skip.
            PutText(out, chunk);
            PutBig(out, 3, 4);
            out.insert(out.end(), {1, 2, 3});
        }
        PutText(out, "MTrk");
        // The shortest complete track: a delta time of 0 and the end-of-track event.
        PutBig(out, 4, 4);
        out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
    }
    return out;
}

struct CheckCase {
    const char* name;
    Bytes bytes;
    const char* problem;  // part of the reason; null when a player takes it
};

// GoogleTest finds this by the argument's namespace. Without it, a failure would print the case as
// raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Runs the check on bytes in memory through a reader that behaves like a file: it returns fewer
// bytes at the end and 0 beyond it. Asked for 8 bytes at offset 8 of a 12-byte stream, it gives 4.
std::string Check(const Bytes& bytes) {
    return SongProblem([&bytes](std::uint64_t offset, void* buffer, std::size_t size) -> std::size_t {
        // Tested first, because the subtraction below would wrap for an offset past the end.
        if (offset >= bytes.size()) return 0;
        const std::size_t got = std::min<std::size_t>(size, bytes.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes.data() + offset, got);
        return got;
    });
}

// Limits are tested from both sides: 8 and 9 channels, 999 and 1000, 384000 and 384001 samples a
// second. Refused cases keep their other fields consistent where they can (nine channels come with
// a block alignment of 18), so that the complaint is about the field in question. kFrame has to
// stay defined above, since this table copies it while the program starts.
const CheckCase kCases[] = {
    {"WavPcm16Stereo", Wav(Fmt()), nullptr},
    {"WavAfterAnOddSizedChunk", Wav(Fmt(), Order::ListFirst), nullptr},
    {"WavPcm8Mono", Wav(With([](Fmt& f) { f.channels = 1, f.bits = 8, f.blockAlign = 1; })), nullptr},
    {"WavEightChannels", Wav(With([](Fmt& f) { f.channels = 8, f.blockAlign = 16; })), nullptr},
    {"WavFloat64", Wav(With([](Fmt& f) { f.format = 3, f.bits = 64, f.blockAlign = 16; })), nullptr},
    {"WavALaw", Wav(Law(6)), nullptr},
    {"WavMuLaw", Wav(Law(7)), nullptr},
    {"WavSlowestRate", Wav(With([](Fmt& f) { f.rate = 1000; })), nullptr},
    {"WavFastestRate", Wav(With([](Fmt& f) { f.rate = 384000; })), nullptr},
    {"WavExtensiblePcm24", Wav(Extensible(1, 24, 24)), nullptr},
    {"WavExtensibleFloat", Wav(Extensible(3, 32, 32)), nullptr},
    {"WavImaAdpcm", Wav(Adpcm(0x11, 2, 1024)), nullptr},
    {"WavMsAdpcm", Wav(Adpcm(2, 1, 256)), nullptr},

    {"WavNoChannels", Wav(With([](Fmt& f) { f.channels = 0, f.blockAlign = 0; })), "with 0 channels"},
    {"WavNineChannels", Wav(With([](Fmt& f) { f.channels = 9, f.blockAlign = 18; })), "with 9 channels"},
    {"WavRateTooLow", Wav(With([](Fmt& f) { f.rate = 999; })), "of 999 samples a second"},
    {"WavRateTooHigh", Wav(With([](Fmt& f) { f.rate = 384001; })), "of 384001 samples a second"},
    {"WavRateZero", Wav(With([](Fmt& f) { f.rate = 0; })), "of 0 samples a second"},
    {"WavPcmOf12Bits", Wav(With([](Fmt& f) { f.bits = 12, f.blockAlign = 3; })), "12 bits per sample"},
    {"WavPcmOfNoBits", Wav(With([](Fmt& f) { f.bits = 0, f.blockAlign = 0; })), "0 bits per sample"},
    {"WavFloatOf16Bits", Wav(With([](Fmt& f) { f.format = 3; })), "16 bits per sample"},
    {"WavALawOf16Bits", Wav(With([](Fmt& f) { f.format = 6; })), "16 bits per sample"},
    {"WavBlockAlignTooSmall", Wav(With([](Fmt& f) { f.blockAlign = 2; })), "block alignment 2"},
    {"WavBlockAlignZero", Wav(With([](Fmt& f) { f.blockAlign = 0; })), "block alignment 0"},
    {"WavUnknownFormat", Wav(With([](Fmt& f) { f.format = 0x55; })), "of format 85"},
    {"WavExtensibleOfAnotherFormat", Wav(Extensible(0x55, 16, 16)), "extensible format"},
    {"WavExtensibleWithMoreValidBits", Wav(Extensible(1, 16, 20)), "valid bits"},
    {"WavExtensibleTooShort", Wav(With([](Fmt& f) { f.format = 0xFFFE; })), "extensible format"},
    {"WavAdpcmOfThreeChannels", Wav(Adpcm(0x11, 3, 1024)), "with 3 channels"},
    {"WavAdpcmOf8Bits", Wav(With([](Fmt& f) { f.format = 0x11, f.bits = 8, f.blockAlign = 512; })), "8 bits per sample"},
    {"WavAdpcmBlocksTooSmall", Wav(Adpcm(2, 2, 13)), "blocks of 13 bytes"},
    {"WavFmtTooShort", Wav(With([](Fmt& f) { f.size = 14; })), "fmt chunk is too short"},
    {"WavDataBeforeFmt", Wav(Fmt(), Order::DataThenFmt), "data comes before its fmt chunk"},
    {"WavWithoutData", Wav(Fmt(), Order::NoData), "without a data chunk"},
    {"WavWithoutFmt", Wav(Fmt(), Order::NoFmt), "data comes before its fmt chunk"},
    {"WavHeaderAlone", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "without a fmt chunk"},

    {"Mp3Frame", kFrame, nullptr},
    {"Mp3TagThenFrame", Id3(300, false, kFrame), nullptr},
    {"Mp3TagWithFooterThenFrame", Id3(20, true, kFrame), nullptr},
    {"Mp3TagOfASizeOver127", Id3(200, false, kFrame), nullptr},
    {"Mp3TagAlone", Id3(10, false, {}), "without an MPEG audio frame after its ID3 tag"},
    {"Mp3TagThenText", Id3(10, false, {'h', 'e', 'l', 'l', 'o'}), "without an MPEG audio frame"},
    {"Mp3FrameOneByteAfterTheTag", Id3(10, false, {0, 0xFF, 0xFB, 0x90, 0x64}), "without an MPEG audio frame"},
    {"Mp3TagSizeNotSyncsafe", {'I', 'D', '3', 4, 0, 0, 0, 0, 0x80, 0, 0xFF, 0xFB, 0x90, 0x64}, "no valid size"},
    {"Mp3TagCutShort", {'I', 'D', '3', 4, 0}, "cut short"},
    {"FrameSyncWithAReservedLayer", {0xFF, 0xF9, 0x90, 0x64}, "not a WAV, MP3 or MIDI song"},
    {"FrameSyncWithABadBitRate", {0xFF, 0xFB, 0xF0, 0x64}, "not a WAV, MP3 or MIDI song"},
    {"FrameSyncWithAReservedRate", {0xFF, 0xFB, 0x9C, 0x64}, "not a WAV, MP3 or MIDI song"},

    {"MidiOneTrack", Midi(6, 1, "MTrk"), nullptr},
    {"MidiLongerHeader", Midi(8, 1, "MTrk"), nullptr},
    {"MidiOtherChunkBeforeTheTrack", Midi(6, 1, "XFIH"), nullptr},
    {"MidiHeaderTooShort", Midi(4, 1, "MTrk"), "header is too short"},
    {"MidiHeaderCutShort", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, "header is cut short"},
    {"MidiNoTracks", Midi(6, 0, "MTrk"), "of no tracks"},
    {"MidiWithoutTrackChunk", Midi(6, 1, nullptr), "without a track chunk"},

    {"Empty", {}, "is empty"},
    {"Text", {'V', 'e', 'r', 's', 'e', ' ', 'o', 'n', 'e', '\n'}, "not a WAV, MP3 or MIDI song"},
    {"Picture", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, "not a WAV, MP3 or MIDI song"},
    {"RiffThatIsNoWave", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a WAV, MP3 or MIDI song"},
};

class SongCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(SongCheck, TakesOnlyWhatAPlayerDecodes) {
    const CheckCase& c = GetParam();
    const std::string problem = Check(c.bytes);
    // An empty answer means the song is accepted.
    if (!c.problem) {
        EXPECT_EQ(problem, "");
        return;
    }
    // Looks for a part of the reason, so the wording around it may change without breaking the
    // case.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line: " << problem;
}

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Songs, SongCheck, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& c) { return std::string(c.param.name); });

#ifndef _WIN32
// Every WAV encoding that sox writes and a player decodes, read from the
// file: 24 and 32-bit PCM come in the extensible format, float with the
// longer fmt chunk and a fact chunk, ADPCM with its coefficients. Native
// only: sox is a program of the build machine, not of the Windows side.
TEST(SongCheckFile, TakesWhatSoxWrites) {
    // The process id keeps test runs going on at the same time apart.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("song-check-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const char* const encodings[] = {"-e unsigned -b 8",  "-e signed -b 16", "-e signed -b 24", "-e signed -b 32",
                                     "-e float -b 32",    "-e float -b 64",  "-e a-law",        "-e u-law",
                                     "-e ima-adpcm",      "-e ms-adpcm"};
    // Ten encodings, each in mono and stereo, make 20 songs, all written over the same file.
    for (const char* encoding : encodings) {
        for (const char* channels : {"1", "2"}) {
            const std::string song = (dir / "song.wav").string();
            // The quotes keep a temporary path with spaces in one piece for the shell.
            const std::string command = std::string("sox -q -n ") + encoding + " -r 22050 -c " + channels + " '" + song +
                                        "' synth 0.2 sine 440";
            // Stops the test here, as going on would check the song of the round before, or none.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::FILE* file = std::fopen(song.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            // An expectation rather than an assertion, so the file is still closed and the
            // remaining encodings are tried.
            EXPECT_EQ(SongFileProblem(file), "") << encoding << ", " << channels << " channel(s)";
            std::fclose(file);
        }
    }
    std::filesystem::remove_all(dir);
}

#endif

}  // namespace
