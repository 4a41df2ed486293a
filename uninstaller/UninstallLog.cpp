/*
 * Reads and writes the install log and derives names and messages from it. FormatInstallLog is the
 * counterpart of ReadLogEntry: both use IsControl to tell where an entry ends, and its length
 * limit matches a buffer of kLogEntrySize bytes. ParseFirstEntry turns the first entry into a
 * SaverEntry, from which the two registry key names are built. The remaining functions compose
 * message texts.
 */
#include "uninstaller/UninstallLog.h"

#include <cstring>
#include <utility>

namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

int ReadLogEntry(LogBytes& file, char* buffer, std::size_t size) {
    std::memset(buffer, 0, size);
    unsigned char byte = 0;
    // Skipping the whole run of control characters makes CR LF a single separator and lets blank
    // lines pass without yielding an entry.
    do {
        if (!file.Next(byte)) return 0;
    } while (IsControl(byte));

    std::size_t stored = 0;
    // The first byte is already in hand, so it is stored before the next is read. Reading goes on
    // when the buffer is full, so that the next call starts at a new entry and not in the tail of
    // this one.
    do {
        if (stored < size) buffer[stored++] = static_cast<char>(byte);
    } while (file.Next(byte) && !IsControl(byte));

    // An entry needs one byte left for its terminating zero: with a size of 260, 259 characters
    // fit and 260 count as cut. The size must be at least 1.
    if (stored == size) {
        buffer[size - 1] = '\0';
        return -1;
    }
    return static_cast<int>(stored);
}

bool FormatInstallLog(const std::vector<std::string>& entries, std::string& log, std::string& problem) {
    log.clear();
    std::string text;
    if (entries.empty()) {
        problem = "the log needs the saver as its first entry";
        return false;
    }
    for (const std::string& entry : entries) {
        if (entry.empty()) {
            problem = "an empty entry would vanish between the line breaks";
            return false;
        }
        for (const char c : entry) {
            if (IsControl(static_cast<unsigned char>(c))) {
                problem = "\"" + entry + "\" holds a control character, which would split it";
                return false;
            }
        }
        if (entry.size() >= kLogEntrySize) {
            problem = "\"" + entry + "\" is longer than " + std::to_string(kLogEntrySize - 1) + " characters";
            return false;
        }
        text += entry;
        text += "\r\n";
    }
    SaverEntry saver;
    // The control character check above has ruled out zero bytes, so c_str() shows the parser the
    // whole entry.
    if (!ParseFirstEntry(entries.front().c_str(), saver)) {
        problem = "the first entry \"" + entries.front() + "\" names no saver (folder\\NAME.scr)";
        return false;
    }
    // The log is filled only after every check has passed; on failure the caller is left with an
    // empty one.
    log = std::move(text);
    return true;
}

bool IsSilentMode(const char* commandLine) {
    const char* mark = std::strchr(commandLine, '/');
    // A "-" counts only when there is no "/" at all, so "/x -s" is not silent. A mark at the very
    // end is followed by the terminating zero and is not silent either.
    if (!mark) mark = std::strchr(commandLine, '-');
    return mark && (mark[1] == 's' || mark[1] == 'S');
}

// "C:\Windows\Clock.scr" gives the name "Clock" with isScr set. On failure saver may already be
// partly changed, so its content counts only when the result is true.
bool ParseFirstEntry(const char* entry, SaverEntry& saver, IsLeadByte isLeadByte) {
    const std::string text = entry;
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = text.substr(dot);
    // Setting bit 0x20 folds ASCII capitals to small letters, so ".SCR" matches as well.
    saver.isScr = extension.size() == 4 && (extension[1] | 0x20) == 's' && (extension[2] | 0x20) == 'c' &&
                  (extension[3] | 0x20) == 'r';
    const std::string stem = text.substr(0, dot);
    const std::size_t slash = LastBackslash(stem, isLeadByte);
    if (slash == std::string::npos) return false;
    saver.saverName = stem.substr(slash + 1);
    // An empty name would make both key names those of their parent keys.
    return !saver.saverName.empty();
}

std::string UninstallKeyName(const SaverEntry& saver) {
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + saver.saverName + (saver.isScr ? "" : "P");
}

std::string SettingsKeyName(const SaverEntry& saver) {
    return "Software\\Wendlecraft\\Made with Saverloom\\" + saver.saverName;
}

const char* const kUninstallValues[7] = {"DisplayName", "UninstallString", "InstallLocation", "DisplayIcon",
                                         "Publisher",   "VersionMajor",    "VersionMinor"};
const char* const kSettingsValues[3] = {"Sound", "Duration", "Resize"};

std::string ConfirmationText(const std::string& saverName) {
    return "Are you sure you want to completely remove " + saverName + " and all of its components?";
}

std::string LeftoverText(const std::string& folder) {
    return "Not all files associated with this program were deleted.  For a list of files that were added after "
           "installation, look in the directory '" +
           folder + "'.";
}

std::string RemainsText(const std::vector<std::string>& remains) {
    std::string text = "Not all files associated with this program were deleted.  These are still there:\n";
    const std::size_t shown = remains.size() < kRemainsShown ? remains.size() : kRemainsShown;
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + remains[i];
    // With 12 remains, ten are listed and "and 2 more" follows; with exactly ten this line is left
    // out.
    if (remains.size() > shown) text += "\nand " + std::to_string(remains.size() - shown) + " more";
    return text;
}

std::string CutEntryRemains(const std::string& entryStart) {
    return entryStart + "... (a name too long in the install log, not deleted)";
}

std::string SelfRemainsText(const std::string& modulePath, const std::string& folder) {
    return "The uninstaller could not remove itself.  Delete '" + modulePath + "' and the directory '" + folder +
           "' yourself.";
}
