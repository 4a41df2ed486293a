/*
 * Turns a JPEG stream into the one a show stores, and offers the single steps (reading facts,
 * decoding, cropping, padding, scaling, turning, encoding) on their own. PreparePicture reads the
 * header, decides which steps are needed, and then keeps the given bytes, cuts them losslessly, or
 * decodes, edits and encodes them again. Decoding and encoding run on job structs that outlive the
 * libjpeg call, because errors leave it by longjmp. Decoder warnings are recorded in the job and
 * make a full decode fail. Pixels pass between the steps as packed RGB rows without padding.
 */
#include "tools/showmaker/PictureMaker.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include <jpeglib.h>
#include <jerror.h>
#include <libexif/exif-data.h>
#include <turbojpeg.h>

#include "saver/picture/DecodeScale.h"
#include "saver/picture/ScanLimit.h"

namespace {

// Pixels decoded at once are bounded so that a hostile header cannot make a
// 32-bit process allocate its whole address space.
constexpr std::uint64_t kMaxDecodedBytes = 512ull * 1024 * 1024;
// What the decoder itself may hold beside them: a progressive picture is
// kept whole as coefficients (2 bytes each) while its scans arrive, and a
// few hundred bytes can claim 30000 x 30000 pixels of them.
constexpr long kMaxDecoderBytes = 512l * 1024 * 1024;

// The pub member must stay first: libjpeg holds a pointer to it, and the handlers cast that
// pointer back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
    char message[JMSG_LENGTH_MAX + 32];  // the decoder's message and a few words around it
    int damaged;  // a warning: the decoder met data that it had to make up or skip
};

// libjpeg requires that this handler does not return. It leaves its message in the job and jumps
// back to the setjmp in RunDecode or RunEncode, which cleans up.
void OnErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    const int code = cinfo->err->msg_code;
    // Going over the memory limit shows as a request for a backing store, which a memory-only
    // libjpeg cannot give, so it is reported together with a plain lack of memory.
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) {
        const auto& decoder = *reinterpret_cast<j_decompress_ptr>(cinfo);
        std::snprintf(err->message, sizeof err->message,
                      "the decoder would need more than %ld MB to hold this %ux%u picture while it decodes",
                      kMaxDecoderBytes >> 20, decoder.image_width, decoder.image_height);
    } else {
        (*cinfo->err->format_message)(cinfo, err->message);
    }
    std::longjmp(err->recovery, 1);
}

// libjpeg fills a truncated stream with grey, skips stray bytes and decodes
// a bad code as nothing, and only warns; for a show each of these is a
// broken picture, so every warning counts as a failure.
void OnMessage(j_common_ptr cinfo, int level) {
    // Warnings come as level -1; levels from 0 up are trace messages and are dropped.
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Only the first warning is kept, since later ones are often its consequences. Decoding goes
    // on, and RunDecode looks at the flag once the picture is finished.
    if (!err->damaged) {
        char warning[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, warning);
        // The words around the warning take 25 characters, within the 32 that the message buffer
        // has beyond JMSG_LENGTH_MAX.
        std::snprintf(err->message, sizeof err->message, "the picture is damaged (%s)", warning);
        err->damaged = 1;
    }
    cinfo->err->num_warnings++;
}

// The stream handed to the decoder a little at a time, as a file is read.
// With much of it in view libjpeg-turbo takes a fast path that decodes a
// bad Huffman code as nothing, without a warning; with less than 512 bytes
// (its need for one block) it never does.
constexpr std::size_t kSourcePiece = 256;

// The data is borrowed and must outlive the decoding. The bytes before next have been handed over
// or skipped, though some may still wait in pub's buffer.
struct PiecewiseSource {
    jpeg_source_mgr pub;  // first, so the decoder's src pointer is this struct
    const unsigned char* data;
    std::size_t size;
    std::size_t next;  // the first byte not yet handed over
};

// Nothing to do, as AttachSource has already set the starting state.
void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

// Hands over the next piece: a stream of 600 bytes arrives as 256, 256 and 88. It returns TRUE
// even at the end, because FALSE would tell libjpeg to suspend and wait for more data.
boolean FillSource(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<PiecewiseSource*>(cinfo->src);
    static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
    if (source->next >= source->size) {
        // As libjpeg's own memory source ends a stream that ends early.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A made-up end marker lets the decoder finish instead of asking for ever; the warning
        // just raised has already marked the picture as damaged.
        source->pub.next_input_byte = kEndOfImage;
        source->pub.bytes_in_buffer = sizeof kEndOfImage;
        return TRUE;
    }
    const std::size_t piece = std::min(kSourcePiece, source->size - source->next);
    source->pub.next_input_byte = source->data + source->next;
    source->pub.bytes_in_buffer = piece;
    source->next += piece;
    return TRUE;
}

// Skips may reach past the piece in view. With 100 bytes left in it and 300 to skip, next moves on
// by the other 200.
void SkipSource(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    auto* source = reinterpret_cast<PiecewiseSource*>(cinfo->src);
    const auto skipped = static_cast<std::size_t>(count);
    if (skipped <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += skipped;
        source->pub.bytes_in_buffer -= skipped;
        return;
    }
    const std::size_t beyond = skipped - source->pub.bytes_in_buffer;
    // Comparing with what remains, rather than adding first, keeps the sum from overflowing. A
    // skip past the end stops at the end, so the next fill raises the end-of-file warning.
    source->next = beyond < source->size - source->next ? source->next + beyond : source->size;
    // An empty buffer makes the decoder call FillSource, which continues from the new position.
    source->pub.bytes_in_buffer = 0;
}

// Must follow jpeg_create_decompress, which clears the struct and with it the src pointer. The
// buffer starts empty, so the first read goes through FillSource.
void AttachSource(jpeg_decompress_struct& cinfo, PiecewiseSource& source, const unsigned char* data, std::size_t size) {
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillSource;
    source.pub.skip_input_data = SkipSource;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    source.data = data;
    source.size = size;
    source.next = 0;
    cinfo.src = &source.pub;
}

// Everything the decoding function touches lives here, outside its frame,
// so nothing is lost or left allocated when the error exit jumps back.
struct DecodeJob {
    // Borrowed from the caller, who keeps it alive until RunDecode returns.
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    // Stops after the header: the facts and the Exif block are filled in, the pixels are not.
    bool headerOnly = false;
    unsigned scaleNum = 8;      // of 8
    bool cmykOut = false;       // CMYK and YCCK arrive as CMYK
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    PiecewiseSource source;
    int width = 0, height = 0, components = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    bool progressive = false;
    // Whether an Adobe marker was seen; ImageOf takes it as the sign that CMYK samples are
    // inverted.
    bool adobe = false;
    int outWidth = 0, outHeight = 0, outComponents = 0;
    unsigned char* pixels = nullptr;  // malloc'd
    unsigned char* exif = nullptr;    // malloc'd APP1 "Exif" payload
    unsigned exifSize = 0;
};

// Clearing the pointers makes a second call harmless. Callers need this after a failed run too, as
// RunDecode frees the pixels then but not the Exif copy.
void FreeJob(DecodeJob& job) {
    std::free(job.pixels);
    job.pixels = nullptr;
    std::free(job.exif);
    job.exif = nullptr;
}

// Returns 1 on success, or 0 with the reason in err.message. On success the pixels and the Exif
// copy belong to the job until FreeJob.
int RunDecode(DecodeJob* job) {
    job->err.message[0] = '\0';
    job->err.damaged = 0;
    // The error manager must be in place before the decoder is created, since creating it can
    // already raise an error.
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = OnErrorExit;
    job->err.pub.emit_message = OnMessage;
    // Errors raised by the libjpeg calls below come back here with a nonzero value. Only members
    // of the job are used, because locals changed after setjmp may have lost their values.
    if (setjmp(job->err.recovery)) {
        jpeg_destroy_decompress(&job->cinfo);
        std::free(job->pixels);
        job->pixels = nullptr;
        return 0;
    }
    jpeg_create_decompress(&job->cinfo);
    // Creating the decoder sets this limit to a default, so it can only be set afterwards.
    job->cinfo.mem->max_memory_to_use = kMaxDecoderBytes;
    LimitScans(job->cinfo, job->progress);
    AttachSource(job->cinfo, job->source, job->data, job->size);
    // libjpeg drops APP1 markers unless told to keep them before the header is read; 0xFFFF keeps
    // one of the largest possible length whole.
    jpeg_save_markers(&job->cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&job->cinfo, TRUE);

    // Copied out because the decoder is destroyed before any caller looks at these values.
    job->width = static_cast<int>(job->cinfo.image_width);
    job->height = static_cast<int>(job->cinfo.image_height);
    job->components = job->cinfo.num_components;
    job->space = job->cinfo.jpeg_color_space;
    job->progressive = job->cinfo.progressive_mode != 0;
    job->adobe = job->cinfo.saw_Adobe_marker != 0;
    for (jpeg_saved_marker_ptr m = job->cinfo.marker_list; m; m = m->next) {
        // APP1 also carries other data, such as XMP, so the six-byte signature is compared; the
        // length test keeps that within the marker. The first Exif block wins.
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0 && !job->exif) {
            // The marker list is freed with the decoder, so the block is copied. If there is no
            // memory for it, the orientation later reads as 1.
            job->exif = static_cast<unsigned char*>(std::malloc(m->data_length));
            if (job->exif) {
                std::memcpy(job->exif, m->data, m->data_length);
                job->exifSize = m->data_length;
            }
        }
    }
    // The damage flag is not consulted on this way out: a header-only run reports the facts even
    // if a warning came up.
    if (job->headerOnly) {
        jpeg_destroy_decompress(&job->cinfo);
        return 1;
    }

    // libjpeg rounds scaled sizes up: at 4/8 a width of 1001 becomes 501.
    job->cinfo.scale_num = job->scaleNum;
    job->cinfo.scale_denom = 8;
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so these come out with four
    // components and RgbFromCmyk does the rest. The other spaces are asked for as RGB.
    if (job->space == JCS_CMYK || job->space == JCS_YCCK) {
        job->cinfo.out_color_space = JCS_CMYK;
    } else {
        job->cinfo.out_color_space = JCS_RGB;
    }
    // The output size and component count are final only after this call. For a progressive
    // picture it also reads in the scans.
    jpeg_start_decompress(&job->cinfo);
    job->outWidth = static_cast<int>(job->cinfo.output_width);
    job->outHeight = static_cast<int>(job->cinfo.output_height);
    job->outComponents = job->cinfo.output_components;
    // Counted in 64 bits so that large sizes cannot wrap before the test: 20000 x 10000 RGB needs
    // 600000000 bytes, is over the limit of 536870912, and is refused.
    const std::uint64_t row = static_cast<std::uint64_t>(job->cinfo.output_width) * static_cast<std::uint64_t>(job->outComponents);
    const std::uint64_t total = row * job->cinfo.output_height;
    if (total == 0 || total > kMaxDecodedBytes) {
        std::snprintf(job->err.message, sizeof job->err.message, "the picture is too large to decode (%dx%d)",
                      job->outWidth, job->outHeight);
        jpeg_destroy_decompress(&job->cinfo);
        return 0;
    }
    job->pixels = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(total)));
    if (!job->pixels) {
        std::snprintf(job->err.message, sizeof job->err.message, "out of memory");
        jpeg_destroy_decompress(&job->cinfo);
        return 0;
    }
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row.
    while (job->cinfo.output_scanline < job->cinfo.output_height) {
        JSAMPROW rowPointer = job->pixels + row * job->cinfo.output_scanline;
        jpeg_read_scanlines(&job->cinfo, &rowPointer, 1);
    }
    // This reads on to the end marker, so a stream cut after its last row can still raise a
    // warning; the damage flag must be tested after it.
    jpeg_finish_decompress(&job->cinfo);
    jpeg_destroy_decompress(&job->cinfo);
    if (job->err.damaged) {
        std::free(job->pixels);
        job->pixels = nullptr;
        return 0;
    }
    return 1;
}

// Kept outside RunEncode's frame for the same reason as DecodeJob. The image is borrowed; after a
// successful run the caller must free out.
struct EncodeJob {
    const RgbImage* image = nullptr;
    int quality = 90;
    jpeg_compress_struct cinfo;
    ErrorManager err;
    unsigned char* out = nullptr;  // malloc'd by libjpeg
    unsigned long outSize = 0;
};

int RunEncode(EncodeJob* job) {
    job->err.message[0] = '\0';
    job->err.damaged = 0;
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = OnErrorExit;
    if (setjmp(job->err.recovery)) {
        jpeg_destroy_compress(&job->cinfo);
        std::free(job->out);
        job->out = nullptr;
        return 0;
    }
    jpeg_create_compress(&job->cinfo);
    // libjpeg allocates and enlarges the output buffer itself; out and outSize are final only
    // after jpeg_finish_compress.
    jpeg_mem_dest(&job->cinfo, &job->out, &job->outSize);
    job->cinfo.image_width = static_cast<JDIMENSION>(job->image->width);
    job->cinfo.image_height = static_cast<JDIMENSION>(job->image->height);
    job->cinfo.input_components = 3;
    job->cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set before them, and they set a quality of
    // their own, so the wanted one comes after.
    jpeg_set_defaults(&job->cinfo);
    jpeg_set_quality(&job->cinfo, job->quality, TRUE);
    jpeg_start_compress(&job->cinfo, TRUE);
    const std::size_t row = static_cast<std::size_t>(job->image->width) * 3;
    while (job->cinfo.next_scanline < job->cinfo.image_height) {
        // libjpeg's row type is not const, but the compressor only reads the row.
        JSAMPROW rowPointer = const_cast<JSAMPROW>(job->image->pixels.data() + row * job->cinfo.next_scanline);
        jpeg_write_scanlines(&job->cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&job->cinfo);
    jpeg_destroy_compress(&job->cinfo);
    return 1;
}

// PreparePicture compares these texts to recognise CMYK and YCCK, so their spelling matters beyond
// display.
const char* ColorSpaceName(J_COLOR_SPACE space) {
    switch (space) {
    case JCS_GRAYSCALE: return "grayscale";
    case JCS_YCbCr: return "YCbCr";
    case JCS_RGB: return "RGB";
    case JCS_CMYK: return "CMYK";
    case JCS_YCCK: return "YCCK";
    default: return "unknown";
    }
}

JpegFacts FactsOf(const DecodeJob& job) {
    JpegFacts facts;
    facts.width = job.width;
    facts.height = job.height;
    facts.components = job.components;
    facts.colorSpace = ColorSpaceName(job.space);
    facts.progressive = job.progressive;
    return facts;
}

// Returns 1, as stored, whenever the tag is missing or unusable, so callers get a value from 1 to
// 8.
int OrientationFromExif(const unsigned char* exif, unsigned size) {
    if (!exif) return 1;
    ExifData* data = exif_data_new();
    if (!data) return 1;
    // Load as it is: the fixing pass would add entries the picture never had.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // The block is passed with its leading Exif signature, which libexif looks for.
    exif_data_load_data(data, exif, size);
    int orientation = 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // The type and size are checked first because a picture can store anything under this tag, and
    // two bytes are read below.
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2) {
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
        if (value >= 1 && value <= 8) orientation = value;
    }
    exif_data_unref(data);
    return orientation;
}

// CMYK samples as libjpeg delivers them; Adobe's files store them inverted.
RgbImage RgbFromCmyk(const unsigned char* cmyk, int width, int height, bool inverted) {
    RgbImage image;
    image.width = width;
    image.height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    image.pixels.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        int c = cmyk[4 * i], m = cmyk[4 * i + 1], y = cmyk[4 * i + 2], k = cmyk[4 * i + 3];
        // From here on 255 means no ink and 0 means full ink, which is how inverted samples
        // already arrive.
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Each colour is dimmed by black, and the 127 rounds to the nearest: 200 with black 100
        // gives (20000 + 127) / 255 = 78, and 255 with 255 stays 255.
        image.pixels[3 * i] = static_cast<std::uint8_t>((c * k + 127) / 255);
        image.pixels[3 * i + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        image.pixels[3 * i + 2] = static_cast<std::uint8_t>((y * k + 127) / 255);
    }
    return image;
}

// Four components mean CMYK output; otherwise RunDecode asked for RGB and there are three. The
// result is a copy, so the job can be freed afterwards.
RgbImage ImageOf(const DecodeJob& job) {
    if (job.outComponents == 4) return RgbFromCmyk(job.pixels, job.outWidth, job.outHeight, job.adobe);
    RgbImage image;
    image.width = job.outWidth;
    image.height = job.outHeight;
    image.pixels.assign(job.pixels, job.pixels + static_cast<std::size_t>(job.outWidth) * job.outHeight * 3);
    return image;
}

// Runs a full decode at scaleNum eighths. A null image means that only the verdict is wanted. The
// job's buffers are freed on success and on failure, so the caller has nothing to release.
bool Decode(const std::vector<std::uint8_t>& jpeg, unsigned scaleNum, RgbImage* image, DecodeJob& job, std::string& error) {
    job.data = jpeg.data();
    job.size = static_cast<unsigned long>(jpeg.size());
    job.headerOnly = false;
    job.scaleNum = scaleNum;
    if (!RunDecode(&job)) {
        error = job.err.message;
        FreeJob(job);
        return false;
    }
    if (image) *image = ImageOf(job);
    FreeJob(job);
    return true;
}

// Decodes the stream whole at the size the saver decodes a picture of that
// size, so that every warning its decoder would meet counts here: a bad code
// can pass unnoticed at another scale. Beyond the saver's bound even at an
// eighth, the smallest scale still reads every byte.
bool CheckAsTheSaverDecodes(const std::vector<std::uint8_t>& jpeg, int width, int height, std::string& error) {
    const std::uint32_t denominator =
        DecodeScaleDenominator(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    DecodeJob check;
    // A denominator of 1, 2, 4 or 8 becomes 8, 4, 2 or 1 eighths; 0 stands for a picture beyond
    // the bound and is checked at one eighth.
    return Decode(jpeg, denominator == 0 ? 1 : 8 / denominator, nullptr, check, error);
}

}  // namespace

// Reads no further than the header, so success says nothing about the picture data. On failure the
// facts are left as they were.
bool ReadJpegFacts(const std::uint8_t* data, std::size_t size, JpegFacts& facts, std::string& error) {
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) {
        error = "not a JPEG stream";
        return false;
    }
    DecodeJob job;
    job.data = data;
    job.size = static_cast<unsigned long>(size);
    job.headerOnly = true;
    const bool ok = RunDecode(&job) != 0;
    if (ok) facts = FactsOf(job);
    else error = job.err.message;
    FreeJob(job);
    return ok;
}

// A reduction that is no power of two is rounded by the integer division: 2 gives 4/8, 3 and 4
// both give 2/8, and 5 to 8 give 1/8. Values outside 1 to 8 are clamped.
bool DecodeJpeg(const std::vector<std::uint8_t>& jpeg, RgbImage& image, std::string& error, int reduction) {
    DecodeJob job;
    return Decode(jpeg, static_cast<unsigned>(8 / std::clamp(reduction, 1, 8)), &image, job, error);
}

bool EncodeJpeg(const RgbImage& image, int quality, std::vector<std::uint8_t>& jpeg, std::string& error) {
    EncodeJob job;
    job.image = &image;
    job.quality = std::clamp(quality, 1, 100);
    if (!RunEncode(&job)) {
        error = job.err.message;
        return false;
    }
    // The bytes are copied into the vector, then libjpeg's buffer is freed; after a failure
    // RunEncode has already freed it.
    jpeg.assign(job.out, job.out + job.outSize);
    std::free(job.out);
    return true;
}

// A stream that cannot be read also gives 1, without an error.
int ReadOrientation(const std::vector<std::uint8_t>& jpeg) {
    DecodeJob job;
    job.data = jpeg.data();
    job.size = static_cast<unsigned long>(jpeg.size());
    job.headerOnly = true;
    const int orientation = RunDecode(&job) ? OrientationFromExif(job.exif, job.exifSize) : 1;
    FreeJob(job);
    return orientation;
}

// Walks the upright picture and fetches each pixel from where it is stored. Orientations 5 to 8
// swap width and height. For 6, a stored 3x2 picture becomes 2x3, and its top left pixel comes
// from x 0, y 1, the stored bottom left. Values outside 2 to 8 give an unchanged copy.
RgbImage ApplyOrientation(const RgbImage& stored, int orientation) {
    if (orientation < 2 || orientation > 8) return stored;
    const int w = stored.width, h = stored.height;
    const bool swap = orientation >= 5;
    RgbImage out;
    out.width = swap ? h : w;
    out.height = swap ? w : h;
    out.pixels.resize(stored.pixels.size());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;                      // mirrored left to right
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;      // upside down
            case 4: sy = h - 1 - y; break;                      // mirrored top to bottom
            case 5: sx = y; sy = x; break;                      // transposed
            case 6: sx = y; sy = h - 1 - x; break;              // needs a quarter turn clockwise
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;      // transversed
            case 8: sx = w - 1 - y; sy = x; break;              // needs a quarter turn anticlockwise
            default: break;
            }
            std::memcpy(out.pixels.data() + (static_cast<std::size_t>(y) * out.width + x) * 3, stored.At(sx, sy), 3);
        }
    }
    return out;
}

// Width and height must be above zero. Column edges are worked out once, as they are the same for
// each row: 10 source columns into 4 start at 0, 2, 5 and 7 and end at 10, so the blocks are 2, 3,
// 2 and 3 wide and leave no gap.
RgbImage ScaleDown(const RgbImage& source, int width, int height) {
    RgbImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    // Each target pixel averages the block of source pixels it covers.
    std::vector<int> xStart(static_cast<std::size_t>(width) + 1);
    for (int x = 0; x <= width; ++x)
        xStart[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<std::int64_t>(x) * source.width / width);
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(static_cast<std::int64_t>(y) * source.height / height);
        // At least one source row is taken even where rounding would leave a block empty, so n
        // below cannot be zero.
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * source.height / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = xStart[static_cast<std::size_t>(x)];
            const int x1 = std::max(x0 + 1, xStart[static_cast<std::size_t>(x) + 1]);
            std::uint32_t sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c) sum[c] += source.At(sx, sy)[c];
            const std::uint32_t n = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0));
            std::uint8_t* p = out.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            // Adding half the count rounds to the nearest: 10 and 11 sum to 21, and (21 + 1) / 2
            // gives 11.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

const char* FitName(Fit fit) {
    switch (fit) {
    case Fit::kCrop: return "crop";
    case Fit::kPad: return "pad";
    case Fit::kStretch: return "stretch";
    }
    return "stretch";
}

// Reduces by the common divisor: 1920x1200 becomes 8:5 and is shown as 16:10. Where a reduced
// number is above 32 a decimal ratio reads better: 1366x768 would be 683:384 and is shown as
// 1.78:1.
std::string Proportions(int width, int height) {
    if (width <= 0 || height <= 0) return "?";
    const int divisor = std::gcd(width, height);
    const int w = width / divisor, h = height / divisor;
    // Screens call 8:5 16:10.
    if (w == 8 && h == 5) return "16:10";
    if (w == 5 && h == 8) return "10:16";
    if (w <= 32 && h <= 32) return std::to_string(w) + ":" + std::to_string(h);
    char text[32];
    if (width >= height) std::snprintf(text, sizeof text, "%.2f:1", static_cast<double>(width) / height);
    else std::snprintf(text, sizeof text, "1:%.2f", static_cast<double>(height) / width);
    return text;
}

// Cuts the square out of the compressed blocks without decoding to pixels, so no quality is lost.
// The price is that the square may lie up to half a block off centre. On failure square is left as
// it was, and the caller can fall back to decoding.
bool CropCentreLossless(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& square, std::string& error) {
    tjhandle handle = tjInitTransform();
    if (!handle) {
        error = "the lossless crop cannot start";
        return false;
    }
    auto* data = const_cast<unsigned char*>(jpeg.data());
    const auto size = static_cast<unsigned long>(jpeg.size());
    int width = 0, height = 0, subsampling = -1, colorspace = 0;
    // The subsampling indexes the block size tables below, so a value outside them has to end the
    // attempt here.
    bool ok = tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colorspace) == 0 &&
              subsampling >= 0 && subsampling < TJ_NUMSAMP;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (ok) {
        // The left or top edge of a lossless crop lies on a block boundary.
        const int side = std::min(width, height);
        // Rounds the centred offset to the nearest block boundary: for 1000 wide, side 600 and
        // blocks of 16, the centred 200 becomes 208. Along the shorter edge the offset is 0.
        const auto aligned = [side](int extent, int block) {
            const int centred = (extent - side) / 2;
            int at = (centred + block / 2) / block * block;
            if (at + side > extent) at -= block;
            return std::max(at, 0);
        };
        tjtransform transform{};
        transform.op = TJXOP_NONE;
        transform.options = TJXOPT_CROP;
        transform.r.x = aligned(width, tjMCUWidth[subsampling]);
        transform.r.y = aligned(height, tjMCUHeight[subsampling]);
        transform.r.w = side;
        transform.r.h = side;
        ok = tjTransform(handle, data, size, 1, &out, &outSize, &transform, 0) == 0;
    }
    // Both the output and the error text are copied before the buffer and the handle that own them
    // are released.
    if (ok) square.assign(out, out + outSize);
    else error = tjGetErrorStr2(handle);
    tjFree(out);
    tjDestroy(handle);
    return ok;
}

// When the surplus is odd, the extra pixel is lost at the right or bottom: a 5x2 picture loses one
// column on the left and two on the right.
RgbImage CropCentre(const RgbImage& image) {
    const int side = std::min(image.width, image.height);
    const int left = (image.width - side) / 2, top = (image.height - side) / 2;
    RgbImage out;
    out.width = out.height = side;
    out.pixels.resize(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * side * 3, image.At(left, top + y),
                    static_cast<std::size_t>(side) * 3);
    return out;
}

// Centres the picture on a square of its longer edge; an odd remainder makes the right or bottom
// bar one pixel wider.
RgbImage PadToSquare(const RgbImage& image) {
    const int side = std::max(image.width, image.height);
    const int left = (side - image.width) / 2, top = (side - image.height) / 2;
    RgbImage out;
    out.width = out.height = side;
    // Zero in all three channels is black, so the bars need no drawing and only the picture's rows
    // are copied.
    out.pixels.assign(static_cast<std::size_t>(side) * side * 3, 0);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.pixels.data() + (static_cast<std::size_t>(top + y) * side + left) * 3, image.At(0, y),
                    static_cast<std::size_t>(image.width) * 3);
    return out;
}

// Fills result with the stream to store and a record of what was done to it. The flags are settled
// from the header before any pixel is decoded, and they choose the path below. On failure result
// may be partly filled and must not be used.
bool PreparePicture(const std::vector<std::uint8_t>& input, const PrepareOptions& options, PreparedPicture& result,
                    std::string& error) {
    result = PreparedPicture{};
    if (input.empty()) {
        error = "the file is empty";
        return false;
    }
    if (input.size() < 4 || input[0] != 0xFF || input[1] != 0xD8) {
        error = "not a JPEG picture";
        return false;
    }
    DecodeJob header;
    header.data = input.data();
    header.size = static_cast<unsigned long>(input.size());
    header.headerOnly = true;
    if (!RunDecode(&header)) {
        error = header.err.message;
        FreeJob(header);
        return false;
    }
    result.original = FactsOf(header);
    result.orientation = OrientationFromExif(header.exif, header.exifSize);
    FreeJob(header);

    const int w = result.original.width, h = result.original.height;
    const bool cmyk = result.original.colorSpace == "CMYK" || result.original.colorSpace == "YCCK";
    const int longEdge = std::max(w, h);
    const bool square = w == h;
    // An orientation of 1 is already upright and needs no turn.
    result.turned = options.orient && result.orientation != 1;
    result.cropped = options.fit == Fit::kCrop && !square;
    result.padded = options.fit == Fit::kPad && !square;
    // The edge that becomes the stored picture's longer edge.
    const int keptEdge = result.cropped ? std::min(w, h) : longEdge;
    // Pictures are only ever made smaller. For a crop the shorter edge counts: 6000x4000 with a
    // maxEdge of 4000 is cropped but not scaled.
    result.scaled = options.shrink && keptEdge > options.maxEdge;
    // Turning, scaling and padding work on RGB pixels, so they convert a CMYK picture even if that
    // was not asked for. A crop alone is left out here, because the lossless cut can keep CMYK.
    result.converted = cmyk && (options.toRgb || result.turned || result.scaled || result.padded);

    // Stored as given, or with only its centred square cut out: decoded as
    // the saver will decode it, which is what finds a truncated or corrupt one.
    const auto storeChecked = [&](std::vector<std::uint8_t> jpeg) {
        const int storedW = result.cropped ? std::min(w, h) : w;
        const int storedH = result.cropped ? std::min(w, h) : h;
        if (!CheckAsTheSaverDecodes(jpeg, storedW, storedH, error)) return false;
        result.width = storedW;
        result.height = storedH;
        result.jpeg = std::move(jpeg);
        return true;
    };
    if (!result.Reencoded()) return storeChecked(input);
    // Only a crop with no other change can be done on the compressed blocks; anything else needs
    // pixels.
    if (result.cropped && !result.turned && !result.converted && !result.scaled) {
        // The given stream is checked whole: the crop would read a cut one
        // as grey and make a sound stream of it.
        if (!CheckAsTheSaverDecodes(input, w, h, error)) return false;
        std::vector<std::uint8_t> cut;
        std::string cropError;
        if (CropCentreLossless(input, cut, cropError)) {
            // Once the cut has succeeded there is no way back to decoding: if the cut stream fails
            // its check, the preparation fails.
            result.lossless = true;
            return storeChecked(std::move(cut));
        }
        // Streams the crop does not take (unusual sampling) are decoded.
        result.converted = cmyk;
    }

    int targetW = w, targetH = h;
    // With 6000x4000 and a target of 1024 this drops to 2, since 2/8 gives 1500 and 1/8 only 750.
    // The picture is decoded at 1500x1000 and ScaleDown does the rest.
    unsigned scaleNum = 8;
    if (result.scaled) {
        const int target = options.maxEdge;
        // Scales an edge in proportion, rounded to the nearest and never below 1: for 6000x4000
        // and a target of 1024 the short edge is (4096000 + 3000) / 6000 = 683.
        const auto shortEdge = [&](int edge) {
            return std::max(1, static_cast<int>((static_cast<std::int64_t>(edge) * target + keptEdge / 2) / keptEdge));
        };
        targetW = result.cropped ? target : (w >= h ? target : shortEdge(w));
        targetH = result.cropped ? target : (h > w ? target : shortEdge(h));
        // The smallest DCT scale that still gives at least the target; the
        // rest is averaged down.
        while (scaleNum > 1 && (static_cast<std::int64_t>(keptEdge) * (scaleNum - 1) + 7) / 8 >= target) --scaleNum;
    } else if (result.cropped) {
        targetW = targetH = std::min(w, h);
    }
    if (result.padded) {
        // The bars can make a narrow picture far larger than its pixels.
        const std::int64_t side = std::max(targetW, targetH);
        // Worked out in 64 bits and tested before anything is decoded. The largest side that
        // passes is 13377.
        if (side * side * 3 > static_cast<std::int64_t>(kMaxDecodedBytes)) {
            error = "padded to a square of " + std::to_string(side) + "x" + std::to_string(side) +
                    " the picture is too large; store it smaller (--max-edge) or choose another --fit";
            return false;
        }
    }
    RgbImage image;
    DecodeJob job;
    // Decode frees the job's buffers itself, so leaving here needs no cleanup.
    if (!Decode(input, scaleNum, &image, job, error)) return false;
    // The centred square is the same whichever way the picture is turned.
    if (result.cropped) image = CropCentre(image);
    // The target size refers to the stored orientation, so scaling has to come before the turn,
    // which may swap width and height.
    if (image.width != targetW || image.height != targetH) image = ScaleDown(image, targetW, targetH);
    if (result.turned) image = ApplyOrientation(image, result.orientation);
    if (result.padded) image = PadToSquare(image);
    if (!EncodeJpeg(image, options.quality, result.jpeg, error)) return false;
    // Taken from the final image, because turning and padding change the size after the target was
    // worked out.
    result.width = image.width;
    result.height = image.height;
    return true;
}
