#pragma once
// Writes show files: the head, banner, settings block, name, description,
// picture table and the pictures' JPEG streams behind it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "saver/show/ShowFile.h"

struct ShowContent {
    std::string banner;  // at most 2048 bytes; a banner of exactly 2048 has no zero byte
    ShowSettings settings;
    std::string name;
    std::string description;
    // One entry per picture table entry; an empty entry is written as offset 0
    // (a face without a picture of its own).
    std::vector<std::optional<std::vector<std::uint8_t>>> pictures;
};

// The bytes of the show file. False with a message when a field cannot hold
// what the show asks for.
bool ComposeShow(const ShowContent& content, std::vector<std::uint8_t>& bytes, std::string& error);

// Whether the file at path begins as every show file that ComposeShow makes
// does; false for anything else, a folder or a missing file included.
bool IsShowmakerShowFile(const std::string& path);

// Composes and writes the show to path through a temporary file beside it,
// renamed onto path at the end: a failed run leaves a show file that was at
// path as it was, and no temporary file. A full disk is named as such.
bool WriteShowFile(const std::string& path, const ShowContent& content, std::string& error);
