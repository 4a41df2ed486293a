/*
 * Makes JPEG streams in memory, both sound and damaged, and gives tests temporary folders and a
 * disk filled to a chosen level. The damaged streams are found by search: one bit or one table
 * count is changed in a fresh copy, and the copy is decoded with libjpeg until the wanted warning
 * comes first. The source picture uses a fixed noise seed, so the search runs in the same order on
 * each run. A failed encode or temporary file aborts the process, a search without a find returns
 * an empty stream, and a disk that cannot be filled as asked gives a reason.
 */
#include "tests/unit/ShowmakerFixtures.h"

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include <jpeglib.h>
#include <jerror.h>

#include "tests/support/TestJpeg.h"
#include "tests/unit/PictureTestSupport.h"

namespace fixtures {

namespace {

// The libjpeg manager has to stay the first member: the callbacks get its address from cinfo->err
// and cast it back to the whole struct.
struct WarningCatcher {
    jpeg_error_mgr pub;
    // Valid as a jump target while DecodeForWarnings, which sets it, is still running.
    std::jmp_buf fatal;
    // 0 means no warning so far.
    int first;
};

// libjpeg passes a negative level for a warning and 0 or more for trace messages. Later warnings
// often follow from the first, so they do not replace it.
void CatchWarning(j_common_ptr cinfo, int level) {
    auto* catcher = reinterpret_cast<WarningCatcher*>(cinfo->err);
    if (level < 0 && catcher->first == 0) catcher->first = cinfo->err->msg_code;
}

// libjpeg does not expect error_exit to return, so control jumps back to the setjmp in
// DecodeForWarnings.
[[noreturn]] void CatchFatal(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<WarningCatcher*>(cinfo->err)->fatal, 1); }

// In the manner of libjpeg's example: nothing here has a destructor.
int DecodeForWarnings(const std::uint8_t* data, std::size_t size, std::FILE* file, unsigned denominator,
                      jpeg_decompress_struct* cinfo, WarningCatcher* catcher) {
    // jpeg_std_error fills in every callback, so the two overrides come after it. The manager must
    // be in place before jpeg_create_decompress, which can itself report an error.
    cinfo->err = jpeg_std_error(&catcher->pub);
    catcher->pub.emit_message = CatchWarning;
    catcher->pub.error_exit = CatchFatal;
    catcher->first = 0;
    // Set before the decoder is created, so a fatal error in any later call lands here. Destroying
    // the decoder also frees the row buffer; the file stays open for the caller to close.
    if (setjmp(catcher->fatal)) {
        jpeg_destroy_decompress(cinfo);
        return -1;
    }
    jpeg_create_decompress(cinfo);
    if (file) jpeg_stdio_src(cinfo, file);
    else jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    // The scale goes between the header, whose reading resets it, and the start, which derives the
    // output size from it: 320 x 200 at 1/8 comes out as 40 x 25.
    cinfo->scale_num = 1;
    cinfo->scale_denom = denominator;
    jpeg_start_decompress(cinfo);
    // The row belongs to the decoder's image pool, so nothing here has to free it, even after a
    // jump. Its width is known once decompression has started.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->output_width * static_cast<JDIMENSION>(cinfo->output_components), 1);
    while (cinfo->output_scanline < cinfo->output_height) jpeg_read_scanlines(cinfo, row, 1);
    // Finishing reads on to the end-of-image marker and can still warn, so the result is taken
    // after it.
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return catcher->first;
}

// Where the segment of the first `marker` begins (its 0xFF), 0 when none.
std::size_t SegmentAt(const std::vector<std::uint8_t>& jpeg, std::uint8_t marker) {
    // Starts behind the two bytes of the start-of-image marker, so a segment found can never be at
    // 0. The walk suits the headers before the first scan, as entropy-coded data has no lengths to
    // follow.
    for (std::size_t i = 2; i + 3 < jpeg.size();) {
        if (jpeg[i] != 0xFF) return 0;
        if (jpeg[i + 1] == marker) return i;
        // The length counts its own two bytes but not the marker: a length of 67 moves the walk 69
        // bytes on.
        i += 2 + (static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    }
    return 0;
}

}  // namespace

int FirstWarning(const std::vector<std::uint8_t>& jpeg, int reduction, Source source) {
    std::FILE* file = nullptr;
    if (source == Source::kFile) {
        file = std::tmpfile();
        // Aborts rather than returning -1, which would pass for a failed decode.
        if (!file || std::fwrite(jpeg.data(), 1, jpeg.size(), file) != jpeg.size()) std::abort();
        // The stream was just written, and it must be repositioned before it is read.
        std::rewind(file);
    }
    jpeg_decompress_struct cinfo;
    WarningCatcher catcher;
    const int warning = DecodeForWarnings(jpeg.data(), jpeg.size(), file, static_cast<unsigned>(reduction), &cinfo, &catcher);
    if (file) std::fclose(file);
    return warning;
}

namespace {

// A large flat picture would leave little entropy-coded data to damage; the noise gives the
// searches many bytes and codes to try.
std::vector<std::uint8_t> Detailed() {
    RgbImage image = Quadrants(320, 200, kRed, kGreen, kBlue, kWhite);
    std::uint32_t noise = 1;
    for (std::uint8_t& sample : image.pixels) {
        // The unsigned product wraps at 32 bits by design. The noise is taken from bit 16 up,
        // since the low bits of such a generator repeat quickly.
        noise = noise * 1103515245u + 12345u;
        // Halving makes room for noise of 0 to 127, so the sum fits a byte: 230 becomes 115 to
        // 242.
        sample = static_cast<std::uint8_t>(sample / 2 + (noise >> 16) % 128);
    }
    return Jpeg(image, 90);
}

}  // namespace

std::vector<std::uint8_t> WithFlippedDataBit() {
    const std::vector<std::uint8_t> jpeg = Detailed();
    const std::size_t sos = SegmentAt(jpeg, 0xDA);
    if (sos == 0) return {};
    // The first byte behind the scan header. It is well past the start of the stream, so the look
    // at the byte before it below is in range.
    const std::size_t data = sos + 2 + (static_cast<std::size_t>(jpeg[sos + 2]) << 8 | jpeg[sos + 3]);
    // Stops short of the last two bytes, the end-of-image marker.
    for (std::size_t at = data; at + 2 < jpeg.size(); ++at) {
        // Leave the byte stuffing (0xFF 0x00) and the markers alone.
        if (jpeg[at] == 0xFF || jpeg[at - 1] == 0xFF) continue;
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy each time, so the result differs from the sound picture in exactly one
            // bit.
            std::vector<std::uint8_t> damaged = jpeg;
            damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ (1u << bit));
            // A flip that makes 0xFF, such as bit 0 of 0xFE, would create a marker prefix rather
            // than damaged data.
            if (damaged[at] == 0xFF) continue;
            if (FirstWarning(damaged) == JWRN_EXTRANEOUS_DATA) return damaged;
        }
    }
    return {};
}

std::vector<std::uint8_t> WithDamagedHuffmanTable() {
    const std::vector<std::uint8_t> jpeg = Detailed();
    for (std::size_t dht = SegmentAt(jpeg, 0xC4); dht != 0;) {
        const std::size_t end = dht + 2 + (static_cast<std::size_t>(jpeg[dht + 2]) << 8 | jpeg[dht + 3]);
        // One segment can hold several tables, each with an id byte, 16 counts (codes of length 1
        // to 16) and then its symbols. A table with 12 symbols takes 29 bytes.
        for (std::size_t table = dht + 4; table + 17 <= end;) {
            std::size_t symbols = 0;
            for (int length = 1; length <= 16; ++length) symbols += jpeg[table + static_cast<std::size_t>(length)];
            // Stops at 15, because the code moves to the next length and 16 is the last.
            for (int length = 1; length < 16; ++length) {
                const std::size_t count = table + static_cast<std::size_t>(length);
                if (jpeg[count] == 0) continue;
                std::vector<std::uint8_t> damaged = jpeg;
                // Counts of 2 and 3 become 1 and 4. The total stays the same, so the symbols and
                // the segment length still fit, and a longer code takes up less of the code space.
                --damaged[count];
                ++damaged[count + 1];
                // The decode from memory runs just for a candidate that already gave the bad code
                // from the file.
                if (FirstWarning(damaged) == JWRN_HUFF_BAD_CODE &&
                    FirstWarning(damaged, 1, Source::kMemory) != JWRN_HUFF_BAD_CODE)
                    return damaged;
            }
            table += 17 + symbols;
        }
        // The next segment, if it is another table.
        dht = end + 1 < jpeg.size() && jpeg[end] == 0xFF && jpeg[end + 1] == 0xC4 ? end : 0;
    }
    return {};
}

std::vector<std::uint8_t> In883Scans() {
    picturetest::JpegOptions options;
    options.scans = 883;
    return picturetest::EncodeJpeg(picturetest::Gradient(320, 200), options);
}

std::vector<std::uint8_t> ProgressiveClaimOf30000Square() {
    picturetest::JpegOptions options;
    options.progressive = true;
    options.subsampled = true;
    // 30000 is below libjpeg's limit of 65500 a side, so the size is not an error in itself.
    return picturetest::ClaimingSize(picturetest::EncodeJpeg(picturetest::Gradient(16, 16), options), 30000, 30000);
}

RgbImage Quadrants(int width, int height, Rgb topLeft, Rgb topRight, Rgb bottomLeft, Rgb bottomRight) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With an odd size the middle column or row goes right or down: a width of 5 gives 2
            // columns left and 3 right.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const Rgb c = bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft);
            std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
        }
    }
    return image;
}

Rgb QuadrantColour(const RgbImage& image, int quadrant) {
    // Multiplies before dividing: 320 x 200 is sampled at x 80 or 240 and y 50 or 150, far from
    // the borders where JPEG blurs colours together.
    const int x = (quadrant % 2 == 0 ? 1 : 3) * image.width / 4;
    const int y = (quadrant < 2 ? 1 : 3) * image.height / 4;
    const std::uint8_t* p = image.At(x, y);
    return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    // Each channel is compared on its own, limit included: at 40, a difference of 40 passes and 41
    // does not.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Text(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

std::vector<std::uint8_t> Jpeg(const RgbImage& image, int quality) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!EncodeJpeg(image, quality, bytes, error)) std::abort();
    return bytes;
}

// Needs a stream of at least the two start-of-image bytes. The orientation is written as given,
// without a range check.
std::vector<std::uint8_t> WithOrientation(const std::vector<std::uint8_t>& jpeg, int orientation, bool bigEndian) {
    const auto u16 = [&](std::vector<std::uint8_t>& out, unsigned v) {
        if (bigEndian) out.insert(out.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
        else out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    };
    const auto u32 = [&](std::vector<std::uint8_t>& out, unsigned v) {
        if (bigEndian) { u16(out, v >> 16); u16(out, v & 0xFFFF); }
        else { u16(out, v & 0xFFFF); u16(out, v >> 16); }
    };
    // TIFF header, IFD0 with one entry: tag 0x0112, SHORT, count 1, value.
    std::vector<std::uint8_t> tiff;
    if (bigEndian) tiff.insert(tiff.end(), {'M', 'M'});
    else tiff.insert(tiff.end(), {'I', 'I'});
    u16(tiff, 42);
    // The directory's offset, counted from the start of the TIFF header, which is 8 bytes long.
    u32(tiff, 8);
    u16(tiff, 1);
    u16(tiff, 0x0112);
    u16(tiff, 3);
    u32(tiff, 1);
    // A SHORT sits at the front of the four-byte value field in either byte order, so the two zero
    // bytes follow it.
    u16(tiff, static_cast<unsigned>(orientation));
    u16(tiff, 0);
    // No further directory.
    u32(tiff, 0);

    std::vector<std::uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // The TIFF part is 26 bytes, so app1 is 32 and the length, which counts itself, is 34. JPEG
    // lengths are big-endian whatever order the TIFF part uses.
    const std::size_t length = app1.size() + 2;
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

std::vector<std::uint8_t> CmykJpeg(int width, int height, bool ycck) {
    // Inverted ink: 255 means none. Red is full magenta and yellow, blue
    // full cyan and magenta, no black anywhere.
    testjpeg::Image image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.components = 4;
    image.samples.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool red = x < width / 2;
            std::uint8_t* p = image.samples.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                                      static_cast<std::size_t>(x)) * 4;
            p[0] = red ? 255 : 0;
            p[1] = 0;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    testjpeg::JpegOptions options;
    options.space = JCS_CMYK;
    options.ycck = ycck;
    options.subsampled = ycck;  // the library's own sampling for each
    options.quality = 95;
    return testjpeg::EncodeJpeg(image, options);
}

// Random number and clock together keep test processes running side by side out of each other's
// folders.
Scratch::Scratch() {
    std::random_device device;
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    path = std::filesystem::temp_directory_path() /
           ("showmaker-test-" + std::to_string(device()) + "-" + std::to_string(tick % 1000000));
    std::filesystem::create_directories(path);
}

Scratch::~Scratch() {
    // With an error code, a file that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

SmallDisk::SmallDisk() {
    const char* folder = std::getenv("FACETRY_SMALL_DISK");
    if (!folder) return;
#ifdef _WIN32
    std::string windows = std::string("Z:") + folder;
    // For example, /tmp/small becomes Z:\tmp\small.
    std::replace(windows.begin(), windows.end(), '/', '\\');
    path = windows;
#else
    path = folder;
#endif
    // A run that was killed may have left its ballast behind.
    RemoveBallast();
}

SmallDisk::~SmallDisk() { RemoveBallast(); }

void SmallDisk::RemoveBallast() {
    std::error_code ec;
    // With an empty path this would remove a file named ballast from the current folder.
    if (!path.empty()) std::filesystem::remove(path / "ballast", ec);
}

// Call RemoveBallast between two calls: the free space is measured before the ballast file is
// opened, and opening empties an old one.
bool SmallDisk::LeaveRoom(std::uintmax_t room, std::string& problem) {
    constexpr std::uintmax_t kPage = 4096;
    // With a closing separator: on Windows the runtime asks about the folder
    // of the path's last name, which would be the larger disk around it.
    const std::filesystem::path inside = path / "";
    const std::uintmax_t free = std::filesystem::space(inside).available;
    if (free < room) {
        problem = std::to_string(free) + " bytes free, less than the " + std::to_string(room) + " to leave";
        return false;
    }
    std::ofstream ballast(path / "ballast", std::ios::binary);
    // Real zeros are written, since a file merely extended to its size could stay sparse and take
    // no space.
    const std::vector<char> zeros(1 << 16, 0);
    for (std::uintmax_t left = free - room; left > 0;) {
        const std::uintmax_t chunk = std::min<std::uintmax_t>(left, zeros.size());
        ballast.write(zeros.data(), static_cast<std::streamsize>(chunk));
        left -= chunk;
    }
    // Closing flushes the last buffered bytes, so a full disk may not show before this.
    ballast.close();
    if (!ballast) {
        problem = "the disk did not take the ballast";
        return false;
    }
    if (room == 0) {
        // Wine reports no figures for a disk without a free byte: a page
        // that does not fit says it is full.
        std::error_code ec;
        bool full = false;
        {
            std::ofstream probe(path / "probe", std::ios::binary);
            probe.write(zeros.data(), static_cast<std::streamsize>(kPage));
            probe.close();
            full = !probe;
        }
        // Removed after its stream is closed, as Windows does not delete an open file.
        std::filesystem::remove(path / "probe", ec);
        if (!full) problem = "the disk still takes a page beside the ballast";
        return full;
    }
    const std::uintmax_t left = std::filesystem::space(inside).available;
    // A tmpfs hands out whole pages. With 4194304 bytes free, a room of 10000 would leave 8192 and
    // be refused, while a room of 8192 is met exactly.
    if (left < room || left > room + kPage) {
        problem = "the ballast left " + std::to_string(left) + " bytes free, not " + std::to_string(room);
        return false;
    }
    return true;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Binary mode keeps Windows from turning each 0x0A into two bytes.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace. A file that does not open gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fixtures
