#pragma once
// A command's outputs, made so that a failed run leaves what was there
// before: each output is written whole under a temporary name beside its
// place, and moved into place, one rename each, only once all are written.
// Whatever is still staged when the object goes is removed again.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/showmaker/OutputFile.h"

class StagedOutputs {
public:
    StagedOutputs() = default;
    ~StagedOutputs();
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;

    // Stages size bytes at data as the file target. False with a one-line
    // reason in error; a full disk is named as such.
    bool Write(const std::string& target, const std::uint8_t* data, std::size_t size, std::string& error);
    // Stages a copy of the file at source as the file target.
    bool Copy(const std::string& source, const std::string& target, std::string& error);

    // Moves the staged file of target into place, replacing a file there.
    bool Place(const std::string& target, std::string& error);
    // Moves every file still staged into place, in the order they were staged.
    bool PlaceAll(std::string& error);

    // Removes every file still staged.
    void Discard();

private:
    struct Staged {
        std::filesystem::path temporary, target;
        std::string name;  // the target as the user gave it, for messages
    };
    // Makes the temporary file of target and fills it with write.
    bool Stage(const std::string& target, const std::function<bool(NewOutputFile&, std::string&)>& write,
               std::string& error);
    bool PlaceAt(std::size_t index, std::string& error);
    std::vector<Staged> staged;
};

// The temporary name an output is written under beside target: one that the
// saver's song search does not find, so a song being written is never
// played, with token in it, so that it seldom meets a file that is there (a
// name that is taken is never opened, and another token is drawn).
std::string TemporaryNameFor(const std::string& targetFileName, unsigned token);
