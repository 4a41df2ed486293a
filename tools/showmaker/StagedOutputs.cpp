/*
 * Carries each output from a temporary file to its final name. Stage creates the temporary file
 * and records it in the staged list; Write and Copy only supply the code that fills it. Place and
 * PlaceAll rename files and take them off the list. Whatever the list still holds is deleted by
 * Discard, which the destructor calls, so an early return needs no cleanup of its own.
 */
#include "tools/showmaker/StagedOutputs.h"

#include <cstdio>
#include <fstream>
#include <random>

#include "tools/showmaker/HostPaths.h"

namespace fs = std::filesystem;

namespace {

// Why target could not be written, in the words a user acts on.
std::string WriteProblem(const std::string& target, const std::error_code& ec) {
    if (IsDiskFull(ec)) return "not enough room on the disk for " + target;
    return "cannot write " + target;
}

}  // namespace

std::string TemporaryNameFor(const std::string& targetFileName, unsigned token) {
    // The leading "~" keeps the long name and its 8.3 alias clear of "juk".
    char tail[16];
    // The tail is at most 14 characters and a terminator, which fits the 16 bytes. Token 0x2a
    // turns "show.dat" into "~show.dat.0000002a.part".
    std::snprintf(tail, sizeof tail, ".%08x.part", token);
    return "~" + targetFileName + tail;
}

StagedOutputs::~StagedOutputs() { Discard(); }

void StagedOutputs::Discard() {
    std::error_code ec;
    // The error code overload keeps remove from throwing filesystem errors, as this also runs in
    // the destructor; one failed removal does not stop the others.
    for (const Staged& file : staged) fs::remove(file.temporary, ec);
    staged.clear();
}

// Returning true means written and finished under the temporary name; target itself is untouched
// until PlaceAt.
bool StagedOutputs::Stage(const std::string& target, const std::function<bool(NewOutputFile&, std::string&)>& write,
                          std::string& error) {
    static std::random_device device;
    const fs::path place = PathOf(target);
    // Only a taken name is worth another token; any other open error ends the loop at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        Staged file{place.parent_path() / PathOf(TemporaryNameFor(Utf8Of(place.filename()), device())), place, target};
        NewOutputFile out(file.temporary);
        // Another file of that name, the user's or a run's at the same time: take another name.
        if (!out.IsOpen() && out.Error() == std::errc::file_exists) continue;
        if (!out.IsOpen()) {
            error = WriteProblem(target, out.Error());
            return false;
        }
        // From here the temporary file is ours, and removed with the rest.
        staged.push_back(file);
        if (!write(out, error)) return false;
        if (!out.Finish()) {
            error = WriteProblem(target, out.Error());
            return false;
        }
        return true;
    }
    error = "cannot write " + target + ": no free temporary name beside it";
    return false;
}

bool StagedOutputs::Write(const std::string& target, const std::uint8_t* data, std::size_t size, std::string& error) {
    return Stage(
        target,
        [&](NewOutputFile& out, std::string& problem) {
            if (out.Write(data, size)) return true;
            problem = WriteProblem(target, out.Error());
            return false;
        },
        error);
}

bool StagedOutputs::Copy(const std::string& source, const std::string& target, std::string& error) {
    // Opened before Stage, so an unreadable source creates no temporary file.
    std::ifstream in(PathOf(source), std::ios::binary);
    if (!in) {
        error = source + ": cannot be read";
        return false;
    }
    return Stage(
        target,
        [&](NewOutputFile& out, std::string& problem) {
            std::vector<char> buffer(1 << 16);
            for (;;) {
                in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                const auto got = static_cast<std::size_t>(in.gcount());
                // The bytes are written before the stream state is checked, because the last read
                // usually sets eof and still delivers data: 70000 bytes arrive as 65536, then 4464
                // with eof. An empty source gives an empty copy.
                if (got > 0 && !out.Write(buffer.data(), got)) {
                    problem = WriteProblem(target, out.Error());
                    return false;
                }
                if (in.bad()) {
                    problem = source + ": cannot be read";
                    return false;
                }
                if (in.eof()) return true;
            }
        },
        error);
}

bool StagedOutputs::PlaceAt(std::size_t index, std::string& error) {
    const Staged file = staged[index];
    std::error_code ec;
    // The entry leaves the list only after the move succeeds; on failure it stays staged and is
    // removed later.
    if (!MoveOnto(file.temporary, file.target, ec)) {
        error = IsDiskFull(ec) ? WriteProblem(file.name, ec) : "cannot put " + file.name + " in place";
        return false;
    }
    staged.erase(staged.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool StagedOutputs::Place(const std::string& target, std::string& error) {
    // Matches the name exactly as it was given when staged; another spelling of the same path is
    // not found.
    for (std::size_t i = 0; i < staged.size(); ++i)
        if (staged[i].name == target) return PlaceAt(i, error);
    error = "cannot put " + target + " in place: it was not written";
    return false;
}

bool StagedOutputs::PlaceAll(std::string& error) {
    // PlaceAt erases the entry it moved, so index 0 is the next oldest. The first failure stops
    // the loop: files moved earlier stay in place, the rest stay staged.
    while (!staged.empty())
        if (!PlaceAt(0, error)) return false;
    return true;
}
