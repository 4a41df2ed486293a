#pragma once
// A decoder that gives up on a stream of more scans than any encoder writes.
// Each scan of a progressive picture is one more pass over all of its
// coefficients, so a valid stream of hundreds of tiny scans holds the
// decoder for seconds, even when it is small.

#include <cstdio>

#include <jpeglib.h>

// Installs the count on a decoder whose error manager is already in place
// (after jpeg_std_error, before jpeg_start_decompress). The progress
// manager must live as long as the decoder. A stream with more than
// MaxJpegScans scans then ends in the error exit, whose message says so.
void LimitScans(jpeg_decompress_struct& cinfo, jpeg_progress_mgr& progress);
