#include "saver/picture/ScanLimit.h"

#include <jerror.h>

#include "saver/picture/PictureLimits.h"

namespace {

// The decoder's own messages stop well below this code.
constexpr int kTooManyScans = 1000;
const char* const kScanMessages[] = {"JPEG stream has more than %d scans, more than any encoder writes"};

// Called at least once for every iMCU row the decoder absorbs, so a scan
// past the limit is noticed as soon as its header has been read.
void RefuseTooManyScans(j_common_ptr common) {
    if (!common->is_decompressor) return;
    const auto& cinfo = *reinterpret_cast<j_decompress_ptr>(common);
    const int limit = MaxJpegScans(cinfo.num_components);
    if (cinfo.input_scan_number <= limit) return;
    common->err->msg_code = kTooManyScans;
    common->err->msg_parm.i[0] = limit;
    (*common->err->error_exit)(common);
}

}  // namespace

void LimitScans(jpeg_decompress_struct& cinfo, jpeg_progress_mgr& progress) {
    cinfo.err->addon_message_table = kScanMessages;
    cinfo.err->first_addon_message = kTooManyScans;
    cinfo.err->last_addon_message = kTooManyScans;
    progress = jpeg_progress_mgr{};
    progress.progress_monitor = RefuseTooManyScans;
    cinfo.progress = &progress;
}
