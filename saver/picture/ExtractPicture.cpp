#include "saver/picture/ExtractPicture.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include <jpeglib.h>
#include <jerror.h>

#include "saver/picture/BitmapMemory.h"
#include "saver/picture/DecodeScale.h"
#include "saver/picture/ScanLimit.h"
#include "saver/show/RegularFile.h"

// libjpeg's error exit longjmps back into ExtractPicture: that function and
// everything the jump passes over hold only trivially destructible objects.

namespace {

constexpr std::uint32_t kBitmapHeadersSize = 54;
constexpr std::size_t kBitmapWriteBuffer = std::size_t{1} << 20;

// What the decoder may hold for one picture: the bitmap store of a picture
// of the decoded size bound (3 bytes a pixel) and, for a progressive one,
// the coefficients that it keeps of the whole picture at full size, at any
// reduction (2 bytes for each of up to 4 components of a pixel), with room
// to spare. A progressive picture that claims more fails; this build of
// the library has no backing store.
constexpr long kMaxDecoderMemory = static_cast<long>(kMaxDecodedPixels * (3 + 4 * 2) + (16 << 20));

struct RecoveringErrorManager {
    jpeg_error_mgr manager;  // first, so the decoder's err pointer is this struct
    std::jmp_buf recoveryPoint;
    void (*standardEmitMessage)(j_common_ptr, int);
    // Set once the decoder has said that no more data can come: every later
    // iMCU row is decoded from nothing.
    bool dataEnded;
    JDIMENSION dataEndRow;  // the iMCU row being read when it said so
    // The packed bitmap being filled, freed when the decoder fails; read
    // after the jump, hence volatile.
    void* volatile packedBlock;
};

[[noreturn]] void JumpToRecoveryPoint(j_common_ptr cinfo) {
    // The standard message routine writes to the standard error stream only.
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<RecoveringErrorManager*>(cinfo->err)->recoveryPoint, 1);
}

// The end of the file ends the data for good; so does any marker inside the
// data when there are no restart markers to pick it up again after it.
void NoteEndOfData(j_common_ptr common, int level) {
    auto& errors = *reinterpret_cast<RecoveringErrorManager*>(common->err);
    const auto& cinfo = *reinterpret_cast<j_decompress_ptr>(common);
    const int code = errors.manager.msg_code;
    if (level < 0 && !errors.dataEnded &&
        (code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && cinfo.restart_interval == 0))) {
        errors.dataEnded = true;
        errors.dataEndRow = cinfo.input_iMCU_row;
    }
    (*errors.standardEmitMessage)(common, level);
}

// How decoded rows become blue-green-red bitmap rows: the decoder gives
// them as they are (Bgr) or four-sample rows are turned into them.
enum class RowSource { Bgr, Cmyk, InvertedCmyk };

// The rows are stored either in the decoder's virtual array, top row
// first, until the bitmap file is written, or straight in their places in
// a packed bitmap, bottom row first.
struct BitmapWriter {
    std::FILE* outputFile;
    std::uint32_t rowBytes;        // bitmap bytes of one row: width × 3
    std::uint32_t paddedRowBytes;  // rowBytes rounded up to a multiple of 4
    std::int32_t padBytes;
    jvirt_sarray_ptr imageStore;  // row 0 is the top row of the picture
    unsigned char* packedRows;    // or the packed bitmap's pixel bits
    std::uint32_t nextRow;
    JSAMPARRAY rowBuffer;  // one decoded row
    JSAMPROW packedRow[1];  // the row handed to the decoder in a packed bitmap
    RowSource source;
};

void Put2(unsigned char* p, std::uint32_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

void Put4(unsigned char* p, std::uint32_t value) {
    Put2(p, value);
    Put2(p + 2, value >> 16);
}

// Chooses an output that yields three samples per pixel, or false when the
// decoder cannot give one (12-bit data is refused earlier, by the decoder).
bool ChooseOutput(jpeg_decompress_struct& cinfo, RowSource& source) {
    switch (cinfo.jpeg_color_space) {
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        break;
    default:
        // Grey and colour alike come out in the bitmap's own byte order: the
        // same colour conversion as to red-green-blue, stored the other way.
        cinfo.out_color_space = JCS_EXT_BGR;
        break;
    }
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.out_color_space == JCS_EXT_BGR && cinfo.output_components == 3) {
        source = RowSource::Bgr;
        return true;
    }
    if (cinfo.out_color_space == JCS_CMYK && cinfo.output_components == 4) {
        // Files from Adobe applications store CMYK inverted (255 = no ink).
        source = cinfo.saw_Adobe_marker ? RowSource::InvertedCmyk : RowSource::Cmyk;
        return true;
    }
    return false;
}

// A header can claim any size in a few bytes: a picture beyond the decoded
// size bound comes out of the decoder reduced, and one that even an eighth
// leaves too large is refused before anything is allocated or decoded.
bool ChooseScale(jpeg_decompress_struct& cinfo, std::int32_t coverEdge) {
    std::uint32_t denominator = DecodeScaleDenominator(cinfo.image_width, cinfo.image_height);
    if (denominator == 0) return false;
    if (coverEdge > 0) {
        const std::uint32_t covering = CoveringDecodeDenominator(cinfo.image_width, cinfo.image_height, coverEdge);
        if (covering > denominator) denominator = covering;
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    return true;
}

// The header LoadBitmapFile gives for the bitmap file of the same picture:
// the image size filled in, no colour table, resolutions as in the file.
void FillPackedHeader(const jpeg_decompress_struct& cinfo, std::uint32_t paddedRowBytes, BitmapInfoHeader& header) {
    header = BitmapInfoHeader{};
    header.biSize = sizeof(BitmapInfoHeader);
    header.biWidth = static_cast<std::int32_t>(cinfo.output_width);
    header.biHeight = static_cast<std::int32_t>(cinfo.output_height);  // bottom row first
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = paddedRowBytes * cinfo.output_height;
    if (cinfo.density_unit == 2) {
        header.biXPelsPerMeter = static_cast<std::int32_t>(std::uint32_t{cinfo.X_density} * 100);
        header.biYPelsPerMeter = static_cast<std::int32_t>(std::uint32_t{cinfo.Y_density} * 100);
    }
}

// Must run before jpeg_start_decompress, which realises the virtual array.
// Without an output file the rows go into a packed bitmap, whose block is
// left in the error manager.
bool CreateBitmapWriter(jpeg_decompress_struct& cinfo, std::FILE* outputFile, BitmapWriter& writer,
                        std::int32_t coverEdge) {
    if (!ChooseScale(cinfo, coverEdge) || !ChooseOutput(cinfo, writer.source)) return false;
    writer.rowBytes = cinfo.output_width * 3;
    writer.paddedRowBytes = writer.rowBytes;
    while (writer.paddedRowBytes % 4 != 0) ++writer.paddedRowBytes;
    writer.padBytes = static_cast<std::int32_t>(writer.paddedRowBytes - writer.rowBytes);
    // The file size field is 32 bits.
    if (kBitmapHeadersSize + std::uint64_t{writer.paddedRowBytes} * cinfo.output_height >
        std::numeric_limits<std::uint32_t>::max())
        return false;

    const auto common = reinterpret_cast<j_common_ptr>(&cinfo);
    writer.imageStore = nullptr;
    writer.packedRows = nullptr;
    if (outputFile) {
        writer.imageStore = (*cinfo.mem->request_virt_sarray)(common, JPOOL_IMAGE, FALSE, writer.paddedRowBytes,
                                                              cinfo.output_height, 1);
    } else {
        const std::size_t pixelBytes = std::size_t{writer.paddedRowBytes} * cinfo.output_height;
        if (pixelBytes > std::numeric_limits<std::size_t>::max() - sizeof(BitmapInfoHeader)) return false;
        void* const block = AllocateBitmapBlock(sizeof(BitmapInfoHeader) + pixelBytes);
        if (!block) return false;
        reinterpret_cast<RecoveringErrorManager*>(cinfo.err)->packedBlock = block;
        FillPackedHeader(cinfo, writer.paddedRowBytes, *static_cast<BitmapInfoHeader*>(block));
        writer.packedRows = static_cast<unsigned char*>(block) + sizeof(BitmapInfoHeader);
    }
    const JDIMENSION decodedRowSamples = cinfo.output_width * static_cast<JDIMENSION>(cinfo.output_components);
    writer.rowBuffer = (*cinfo.mem->alloc_sarray)(
        common, JPOOL_IMAGE, decodedRowSamples > writer.paddedRowBytes ? decodedRowSamples : writer.paddedRowBytes, 1);
    writer.nextRow = 0;
    writer.outputFile = outputFile;
    return true;
}

// (a × b) / 255, rounded, without a division.
inline JSAMPLE Scale255(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return static_cast<JSAMPLE>((t + (t >> 8)) >> 8);
}

// BMP rows are blue-green-red.
void ConvertRow(const BitmapWriter& writer, const JSAMPLE* in, JSAMPLE* out, JDIMENSION width) {
    switch (writer.source) {
    case RowSource::Bgr:
        std::memcpy(out, in, std::size_t{width} * 3);
        break;
    case RowSource::InvertedCmyk:
        for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = Scale255(in[2], in[3]);
            out[1] = Scale255(in[1], in[3]);
            out[2] = Scale255(in[0], in[3]);
        }
        break;
    case RowSource::Cmyk:
        for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
            const unsigned white = 255u - in[3];
            out[0] = Scale255(255u - in[2], white);
            out[1] = Scale255(255u - in[1], white);
            out[2] = Scale255(255u - in[0], white);
        }
        break;
    }
}

// A few bytes can claim 30000 × 30000 pixels, and even at an eighth the
// decoder works through every block of the claimed size. Once the single
// Huffman-coded scan of a reduced picture has run out of data for good,
// every further block is empty and decodes to one grey; two iMCU rows on,
// no decoded data reaches a row through the upsampler either, and all the
// rows are the same: the rest is copied from the first of them.
bool MayCopyEmptyRows(const jpeg_decompress_struct& cinfo) {
    return cinfo.scale_denom > 1 && !cinfo.progressive_mode && !cinfo.arith_code &&
           cinfo.comps_in_scan == cinfo.num_components;
}

// Store row `index` (0 = the top row of the picture), for writing or reading.
JSAMPROW StoreRow(jpeg_decompress_struct& cinfo, BitmapWriter& writer, std::uint32_t index, boolean writable) {
    if (writer.packedRows) {
        // A row index past the picture fails as the virtual array would.
        if (index >= cinfo.output_height) ERREXIT(&cinfo, JERR_BAD_VIRTUAL_ACCESS);
        return writer.packedRows + std::size_t{cinfo.output_height - 1 - index} * writer.paddedRowBytes;
    }
    return (*cinfo.mem->access_virt_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), writer.imageStore, index, 1,
                                            writable)[0];
}

// Fills the store row by row; false when the rows after the data's end were
// copied, and the decoder did not reach the end of the picture.
bool StoreRows(jpeg_decompress_struct& cinfo, BitmapWriter& writer) {
    const auto& errors = *reinterpret_cast<const RecoveringErrorManager*>(cinfo.err);
    const bool mayCopy = MayCopyEmptyRows(cinfo);
    const std::uint64_t iMCURowHeight = std::uint64_t{static_cast<std::uint32_t>(cinfo.max_v_samp_factor)} *
                                        static_cast<std::uint32_t>(cinfo.min_DCT_scaled_size);
    while (cinfo.output_scanline < cinfo.output_height) {
        if (mayCopy && errors.dataEnded && writer.nextRow > (errors.dataEndRow + std::uint64_t{2}) * iMCURowHeight) {
            std::memcpy(writer.rowBuffer[0], StoreRow(cinfo, writer, writer.nextRow - 1, FALSE), writer.paddedRowBytes);
            while (writer.nextRow < cinfo.output_height)
                std::memcpy(StoreRow(cinfo, writer, writer.nextRow++, TRUE), writer.rowBuffer[0], writer.paddedRowBytes);
            return false;
        }
        // The stdio source never suspends: each call yields one row. A row
        // index past the store makes the memory manager fail, never overrun.
        writer.packedRow[0] = StoreRow(cinfo, writer, writer.nextRow++, TRUE);
        if (writer.source == RowSource::Bgr) {
            jpeg_read_scanlines(&cinfo, writer.packedRow, 1);  // straight into the store
        } else {
            jpeg_read_scanlines(&cinfo, writer.rowBuffer, 1);
            ConvertRow(writer, writer.rowBuffer[0], writer.packedRow[0], cinfo.output_width);
        }
        std::memset(writer.packedRow[0] + writer.rowBytes, 0, static_cast<std::size_t>(writer.padBytes));
    }
    return true;
}

void WriteBitmapFile(jpeg_decompress_struct& cinfo, BitmapWriter& writer) {
    const std::uint32_t height = cinfo.output_height;
    unsigned char headers[kBitmapHeadersSize] = {};
    headers[0] = 'B';
    headers[1] = 'M';
    Put4(headers + 2, kBitmapHeadersSize + writer.paddedRowBytes * height);
    Put4(headers + 10, kBitmapHeadersSize);
    Put4(headers + 14, 40);
    Put4(headers + 18, cinfo.output_width);
    Put4(headers + 22, height);  // positive: bottom row first
    Put2(headers + 26, 1);
    Put2(headers + 28, 24);
    // Only dots per centimetre convert to pixels per metre; other units stay 0.
    if (cinfo.density_unit == 2) {
        Put4(headers + 38, std::uint32_t{cinfo.X_density} * 100);
        Put4(headers + 42, std::uint32_t{cinfo.Y_density} * 100);
    }
    std::fwrite(headers, 1, sizeof headers, writer.outputFile);

    for (std::uint32_t row = height; row-- > 0;)
        std::fwrite(StoreRow(cinfo, writer, row, FALSE), 1, writer.paddedRowBytes, writer.outputFile);
    std::fflush(writer.outputFile);
}

void AttachErrorManager(jpeg_decompress_struct& cinfo, RecoveringErrorManager& errors) {
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpToRecoveryPoint;
    errors.standardEmitMessage = errors.manager.emit_message;
    errors.manager.emit_message = NoteEndOfData;
    errors.dataEnded = false;
    errors.dataEndRow = 0;
    errors.packedBlock = nullptr;
}

// Everything up to the first row, under the caller's recovery point; false
// when the picture cannot be written (the decoder is left to destroy).
// A progressive picture is read whole here, each of its scans counted.
bool StartDecoding(jpeg_decompress_struct& cinfo, jpeg_progress_mgr& progress, std::FILE* showFile,
                   std::FILE* outputFile, BitmapWriter& writer, std::int32_t coverEdge = 0) {
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    LimitScans(cinfo, progress);
    jpeg_stdio_src(&cinfo, showFile);
    jpeg_read_header(&cinfo, TRUE);
    if (!CreateBitmapWriter(cinfo, outputFile, writer, coverEdge)) return false;
    jpeg_start_decompress(&cinfo);
    return true;
}

}  // namespace

std::int32_t ExtractPicture(const char* showFilePath, const char* bitmapFilePath, std::int32_t pictureOffset) {
    std::FILE* const showFile = OpenRegularFile(showFilePath);
    if (!showFile) return 0;
    // An offset at or past the end leaves the decoder no data: it fails below.
    std::fseek(showFile, pictureOffset, SEEK_SET);
    std::FILE* const bitmapFile = std::fopen(bitmapFilePath, "wb");
    if (!bitmapFile) {
        std::fclose(showFile);
        return 0;
    }
    // Rows go out in a few large writes rather than one system call each.
    std::setvbuf(bitmapFile, nullptr, _IOFBF, kBitmapWriteBuffer);

    jpeg_decompress_struct cinfo;
    RecoveringErrorManager errors;
    jpeg_progress_mgr progress;
    AttachErrorManager(cinfo, errors);
    if (setjmp(errors.recoveryPoint)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(showFile);
        std::fclose(bitmapFile);
        return 0;
    }

    BitmapWriter writer;
    if (!StartDecoding(cinfo, progress, showFile, bitmapFile, writer)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(showFile);
        std::fclose(bitmapFile);
        return 0;
    }
    const bool decodedToTheEnd = StoreRows(cinfo, writer);
    WriteBitmapFile(cinfo, writer);
    // Finishing asks for every row; destroying the decoder ends it as well.
    if (decodedToTheEnd) jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(showFile);
    std::fclose(bitmapFile);
    return 1;
}

BitmapInfoHeader* ExtractPackedBitmap(const char* showFilePath, std::int32_t pictureOffset, std::int32_t coverEdge) {
    std::FILE* const showFile = OpenRegularFile(showFilePath);
    if (!showFile) return nullptr;
    std::fseek(showFile, pictureOffset, SEEK_SET);

    jpeg_decompress_struct cinfo;
    RecoveringErrorManager errors;
    jpeg_progress_mgr progress;
    AttachErrorManager(cinfo, errors);
    if (setjmp(errors.recoveryPoint)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(showFile);
        if (errors.packedBlock) ReleaseBitmapBlock(errors.packedBlock);
        return nullptr;
    }

    BitmapWriter writer;
    if (!StartDecoding(cinfo, progress, showFile, nullptr, writer, coverEdge)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(showFile);
        if (errors.packedBlock) ReleaseBitmapBlock(errors.packedBlock);
        return nullptr;
    }
    if (StoreRows(cinfo, writer)) jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(showFile);
    return static_cast<BitmapInfoHeader*>(errors.packedBlock);
}
