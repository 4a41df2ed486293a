#include "linux/SaverFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "saver/jukebox/SongSearch.h"
#include "saver/show/ShowFile.h"
#include "saver/show/ShowModes.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

SaverFolder ReadSaverFolder(const std::string& given) {
    SaverFolder folder;
    std::error_code ec;
    // A file chooser hands over a file of the folder (NAME.scr, NAME.dat).
    const std::string dir = fs::is_regular_file(given, ec) ? fs::path(given).parent_path().string() : given;
    if (!fs::is_directory(dir, ec)) {
        folder.error = dir + ": no such folder";
        return folder;
    }
    std::vector<std::string> shows, savers, songs;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string lower = Lower(name);
        std::error_code typeError;
        if (EndsWith(lower, ".dat") && entry.is_regular_file(typeError)) shows.push_back(name);
        if (EndsWith(lower, ".scr")) savers.push_back(Lower(name.substr(0, name.size() - 4)));
        // Every match is listed, as on Windows; one that does not play is passed over.
        if (SongSearchFinds(name)) songs.push_back(name);
    }
    if (ec) {
        folder.error = dir + ": cannot be read";
        return folder;
    }
    std::sort(shows.begin(), shows.end());
    // The show that its saver module plays, or the folder's only show.
    std::vector<std::string> played;
    for (const std::string& show : shows)
        if (std::find(savers.begin(), savers.end(), Lower(show.substr(0, show.size() - 4))) != savers.end())
            played.push_back(show);
    if (played.empty()) played = shows;
    if (played.empty()) {
        folder.error = dir + ": holds no show file (NAME.dat)";
        return folder;
    }
    if (played.size() > 1) {
        folder.error = dir + ": holds several shows (" + played[0] + ", " + played[1] + "...); play one with -show";
        return folder;
    }
    folder.showPath = (fs::path(dir) / played[0]).string();
    // The list box's order: case-insensitive, and the first name found (the
    // first in that order on Windows' file systems) sets the shuffle.
    std::sort(songs.begin(), songs.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lower(a), lb = Lower(b);
        return la != lb ? la < lb : a < b;
    });
    folder.shuffle = !songs.empty() && songs[0].size() > kShuffleMarkIndex && songs[0][kShuffleMarkIndex] == kShuffleMark;
    for (const std::string& song : songs) folder.songs.push_back((fs::path(dir) / song).string());
    return folder;
}

std::string ShowProblem(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) return path + ": is a folder, not a show file (play a folder with -folder)";
    // Reading a FIFO or a device would wait for a writer that never comes.
    if (fs::exists(status) && !fs::is_regular_file(status))
        return path + ": is not a regular file (a FIFO, device or socket), not a show file";
    const auto size = fs::file_size(path, ec);
    ShowFile file(path.c_str());
    if (ec || !file.IsOpen()) return path + ": no such show file, or it cannot be read";
    // The settings block and the show name's length, at least.
    if (size < static_cast<std::uintmax_t>(layout::kNameOffset))
        return path + ": is not a show file (too short for its settings)";
    const ShowSettings settings = ReadShowSettings(file);
    if (!FindShowMode(settings.faceCount))
        return path + ": is not a show file (its face count " + std::to_string(settings.faceCount) +
               " names no shape)";
    return {};
}
