#pragma once
// Pictures made ready at authoring time: turned upright by their EXIF
// orientation, CMYK and YCCK stored as red-green-blue, made square (the
// saver stretches every picture over a square face or page), and pictures
// larger than any texture they can become stored smaller. A picture that
// needs none of it is stored byte for byte as given, and one that needs only
// its centred square is cut from the stream without decoding it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a JPEG stream's header says about it.
struct JpegFacts {
    int width = 0;
    int height = 0;
    int components = 0;
    std::string colorSpace;  // "grayscale", "YCbCr", "RGB", "CMYK", "YCCK" or "unknown"
    bool progressive = false;
};

// Reads the header of the stream that starts at data. False with a message
// when it is not the start of a JPEG stream the decoder accepts.
bool ReadJpegFacts(const std::uint8_t* data, std::size_t size, JpegFacts& facts, std::string& error);

// Red-green-blue pixels, three bytes each, top row first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    const std::uint8_t* At(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    }
};

// Decodes a whole stream to red-green-blue (grey, CMYK and YCCK converted),
// at 1/reduction of its size (1, 2, 4 or 8, by the decoder's DCT scaling).
// A stream that ends early or is corrupt (any warning of the decoder's), one
// of more scans than any encoder writes, or one that needs more than 512 MB
// of the decoder's own is refused with one line, not filled in.
bool DecodeJpeg(const std::vector<std::uint8_t>& jpeg, RgbImage& image, std::string& error, int reduction = 1);

// Encodes a baseline JPEG at the given quality (1 to 100).
bool EncodeJpeg(const RgbImage& image, int quality, std::vector<std::uint8_t>& jpeg, std::string& error);

// The EXIF orientation (1 to 8) of a stream; 1 when it has none or an
// invalid one.
int ReadOrientation(const std::vector<std::uint8_t>& jpeg);

// How a picture that is not square becomes one.
enum class Fit {
    kCrop,     // keep the centred square
    kPad,      // add black bars
    kStretch,  // store it as it is; the saver stretches it
};

// "crop", "pad" or "stretch".
const char* FitName(Fit fit);

// A picture's proportions for people: "1:1", "16:10", "3:4", else the
// ratio of the longer edge to the shorter one ("1.85:1", "1:2.39").
std::string Proportions(int width, int height);

struct PrepareOptions {
    Fit fit = Fit::kStretch;  // the command line makes new shows with kCrop
    bool orient = true;    // bake the EXIF orientation into the pixels
    bool toRgb = true;     // store CMYK and YCCK as red-green-blue
    bool shrink = true;    // store pictures above maxEdge at maxEdge
    int maxEdge = 2048;
    int quality = 90;      // of pictures that are encoded again
};

struct PreparedPicture {
    std::vector<std::uint8_t> jpeg;  // what goes into the show file
    JpegFacts original;
    int width = 0;                   // as stored
    int height = 0;
    int orientation = 1;             // as found in the input
    bool turned = false;             // orientation baked in
    bool converted = false;          // CMYK or YCCK made red-green-blue
    bool scaled = false;             // stored smaller
    bool cropped = false;            // the centred square kept
    bool padded = false;             // black bars added
    bool lossless = false;           // cropped on block boundaries without decoding
    bool Reencoded() const { return turned || converted || scaled || padded || (cropped && !lossless); }
};

// Checks and prepares one picture. Every picture is decoded in full, one
// stored as it is at the saver's own reduction, so a truncated or corrupt
// one is refused here rather than shown half grey or garbled.
bool PreparePicture(const std::vector<std::uint8_t>& input, const PrepareOptions& options,
                    PreparedPicture& result, std::string& error);

// The pixels of an upright picture from one stored with the given EXIF
// orientation (the eight values, mirrored ones included).
RgbImage ApplyOrientation(const RgbImage& stored, int orientation);

// The centred square of a picture, cut from its compressed blocks: the
// square's left or top edge lies on the block boundary nearest the centred
// position. False with a message when the stream cannot be cut so.
bool CropCentreLossless(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& square, std::string& error);

// The centred square of the pixels, and the pixels centred on a black square.
RgbImage CropCentre(const RgbImage& image);
RgbImage PadToSquare(const RgbImage& image);

// Area-averaged scaling to exactly width x height; a source smaller than
// that is enlarged by repeating its pixels.
RgbImage ScaleDown(const RgbImage& source, int width, int height);
