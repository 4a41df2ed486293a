#pragma once
// What a show file holds, read with the saver's own readers, and every
// problem that would spoil it, found the way the saver would meet it.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "saver/shell/ConfigText.h"
#include "saver/show/ShowFile.h"
#include "tools/showmaker/PictureMaker.h"

struct PictureReport {
    int entry = 0;
    std::int32_t offset = 0;
    std::uint32_t secondHalf = 0;   // the entry's unread half (showmaker puts the length there)
    bool empty = false;             // offset 0 in a shape: a face without a picture of its own
    bool readable = false;          // the header was read
    JpegFacts facts;
    std::int32_t textureEdge = 0;   // before the GL implementation's own limit
    bool pipelineChecked = false;   // went through the saver's decode, ExtractPackedBitmap
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    std::string proportions;        // "16:10"; the saver stretches it over a square
    int reduction = 1;              // the saver decodes it at 1/reduction; 0: it does not show it
};

struct ShowReport {
    std::string path;
    bool opened = false;
    std::uint64_t fileSize = 0;
    std::string banner;             // up to its first zero byte
    ShowSettings settings;
    std::string mode;               // gallery, panel, pyramid, cube or "faceCount N"
    std::string name;
    std::string description;
    long pictureTableOffset = 0;
    int entriesRead = 0;            // what the mode reads (a gallery's at most 1024)
    std::vector<PictureReport> pictures;
    std::vector<std::string> problems;  // one line each; empty when the show is sound
    std::vector<std::string> warnings;  // what the saver copes with, at a cost
};

// The longest show name that fits both the settings key and the dialog title.
inline constexpr std::size_t kMaxUsableShowName =
    kMaxSettingsKeyPath - (sizeof kSettingsKeyPrefix - 1) < layout::kMaxShowNameLength
        ? kMaxSettingsKeyPath - (sizeof kSettingsKeyPrefix - 1)
        : layout::kMaxShowNameLength;

// The mode's name for a faceCount ("faceCount N" for one the saver has no mode for).
std::string ModeName(int faceCount);

// Problems with a show name, as the saver would meet them; empty when fine.
std::string ShowNameProblem(const std::string& name);

// The reduction (1, 2, 4 or 8) at which the saver decodes a picture: the
// smallest that brings it to kMaxDecodedPixels or fewer; 0 when none does.
int SaverReduction(int width, int height);

// Reads the show at path and checks every picture with a full decode, in
// which any warning counts, and with the saver's own in-memory decode; no
// file is written. The path is UTF-8.
ShowReport InspectShow(const std::string& path);

void PrintReport(const ShowReport& report, std::ostream& out);
void PrintReportJson(const ShowReport& report, std::ostream& out);
