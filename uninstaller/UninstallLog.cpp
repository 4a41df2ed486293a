/*
 * Turns the raw bytes of an install log into entries and decides from strings alone which of them
 * may be deleted; nothing here touches the disk or the registry. Entries come out of ReadLogEntry,
 * the first goes through ParseFirstEntry to give the saver and key names, and IsOwnFile checks an
 * entry against a RemovalScope filled by the caller. FormatInstallLog is the writing side and
 * refuses what the reading side would not give back unchanged. Path decisions pass through
 * SplitAbsolutePath first, so folder and name are compared only once the path's form is accepted.
 * No state is kept between calls except the position inside the LogBytes.
 */
#include "uninstaller/UninstallLog.h"

#include <cstring>
#include <utility>

namespace {

// Takes an unsigned byte on purpose: as a signed char, 0x80 and above would be negative and count
// as below 0x20.
bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

unsigned char Folded(unsigned char byte) { return byte >= 'A' && byte <= 'Z' ? byte | 0x20 : byte; }

// Equal without regard to the case of ASCII letters; the two bytes of a
// two-byte character must match exactly.
bool SameText(std::string_view a, std::string_view b, IsLeadByte isLeadByte) {
    // Equal sizes also make every index into a valid for b.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (isLeadByte(x)) {
            // The second byte may have the value of an ASCII letter, so folding it would make two
            // different characters equal. A lead byte at the very end matches nothing, not even
            // itself.
            if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (Folded(x) != Folded(y)) {
            return false;
        }
    }
    return true;
}

// An absolute path cut into the folder before its last "\" and the file
// name after it. False for anything that is not a plain absolute path to a
// file (see IsOwnFile).
bool SplitAbsolutePath(std::string_view path, IsLeadByte isLeadByte, std::string_view& folder,
                       std::string_view& name) {
    std::size_t start = 0;  // of the first component after the root
    std::size_t rootParts = 0;  // components that belong to a UNC root
    // "C:name" and "\name" fail both tests: they depend on the current folder or drive and so name
    // no fixed file.
    if (path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
        path[2] == '\\') {
        start = 3;
    } else if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        start = 2;
        rootParts = 2;  // server and share
    } else {
        return false;
    }

    // Starting at the root's own "\" serves a file right in the root: "C:\a.scr" has no further
    // "\", so lastSlash stays 2 and the folder becomes "C:".
    std::size_t components = 0, lastSlash = start - 1;
    std::size_t componentStart = start;
    bool lastCharPlainBlankOrDot = false;
    const auto endComponent = [&](std::size_t end) {
        const std::string_view component = path.substr(componentStart, end - componentStart);
        // An empty component comes from a doubled "\" or from one at the end of the path.
        if (component.empty() || component == "." || component == "..") return false;
        // components still counts only those before this one, so a UNC server (0) and share (1)
        // are exempt from the rule on a final blank or dot.
        if (components >= rootParts && lastCharPlainBlankOrDot) return false;
        ++components;
        return true;
    };
    for (std::size_t i = start; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        // Windows takes "/" as a separator too: "sub/a.txt" would look like one name here but
        // reach into a subfolder.
        if (IsControl(byte) || byte == '/') return false;
        // Tested before "\", because a second byte of 0x5C must not end a component.
        if (isLeadByte(byte)) {
            if (i + 1 >= path.size()) return false;  // a lead byte without its trail byte
            ++i;
            lastCharPlainBlankOrDot = false;
        } else if (byte == '\\') {
            if (!endComponent(i)) return false;
            lastSlash = i;
            componentStart = i + 1;
            lastCharPlainBlankOrDot = false;
        } else {
            lastCharPlainBlankOrDot = byte == ' ' || byte == '.';
        }
    }
    // The last component has no "\" behind it to end it in the loop. With "\\server\share" alone,
    // components is 2 and equals rootParts: there is no file, so it is refused.
    if (!endComponent(path.size()) || components <= rootParts) return false;
    // Both results are views into the caller's path and last only as long as its text.
    folder = path.substr(0, lastSlash);
    name = path.substr(lastSlash + 1);
    return true;
}

bool AnyMatches(std::string_view text, const std::vector<std::string>& candidates, IsLeadByte isLeadByte) {
    for (const std::string& candidate : candidates)
        if (!candidate.empty() && SameText(text, candidate, isLeadByte)) return true;
    return false;
}

}  // namespace

int ReadLogEntry(LogBytes& file, char* buffer, std::size_t size) {
    // The zeros terminate every entry shorter than the buffer. size must be at least 1, since the
    // last byte is needed as terminator.
    std::memset(buffer, 0, size);
    unsigned char byte = 0;
    do {
        if (!file.Next(byte)) return 0;
    } while (IsControl(byte));

    std::size_t stored = 0;
    bool broken = false;
    // byte already holds the line's first character, so it is stored before the next is read.
    // Reading goes on when the buffer is full, so that the next call starts at a new line; the LF
    // of a CR LF is left for that call's skipping loop.
    do {
        if (IsControl(byte)) {
            broken = true;
            byte = '?';
        }
        if (stored < size) buffer[stored++] = static_cast<char>(byte);
    } while (file.Next(byte) && byte != '\r' && byte != '\n');

    // With a size of 260, a line of 259 characters fits, while one of 260 loses its last and
    // counts as cut. A line both broken and cut is reported as broken.
    if (stored == size) buffer[size - 1] = '\0';
    if (broken) return kEntryBroken;
    if (stored == size) return kEntryCut;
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
    // The same parser that reads the log judges the first entry. log is filled only after this
    // last check, so it stays empty on failure.
    SaverEntry saver;
    if (!ParseFirstEntry(entries.front().c_str(), saver)) {
        problem = "the first entry \"" + entries.front() + "\" names no saver (folder\\NAME.scr)";
        return false;
    }
    log = std::move(text);
    return true;
}

bool IsSilentMode(const char* commandLine) {
    // A "/" wins wherever it stands: "-s /x" is not silent, because the "x" decides. At the end of
    // the text, mark[1] is the terminating zero.
    const char* mark = std::strchr(commandLine, '/');
    if (!mark) mark = std::strchr(commandLine, '-');
    return mark && (mark[1] == 's' || mark[1] == 'S');
}

bool ParseFirstEntry(const char* entry, SaverEntry& saver, IsLeadByte isLeadByte) {
    const std::string text = entry;
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = text.substr(dot);
    // The size of 4 includes the dot. isScr is set before the checks below, so saver means
    // something only when the result is true.
    saver.isScr = extension.size() == 4 && (extension[1] | 0x20) == 's' && (extension[2] | 0x20) == 'c' &&
                  (extension[3] | 0x20) == 'r';
    const std::string stem = text.substr(0, dot);
    const std::size_t slash = LastBackslash(stem, isLeadByte);
    if (slash == std::string::npos) return false;
    saver.saverName = stem.substr(slash + 1);
    // An empty name would make both key names those of their parent keys.
    return !saver.saverName.empty();
}

bool IsOwnFile(std::string_view entry, const RemovalScope& scope, IsLeadByte isLeadByte) {
    std::string_view folder, name;
    if (!SplitAbsolutePath(entry, isLeadByte, folder, name)) return false;
    // The whole folder is compared, so a file in a subfolder of logFolder does not match. In a
    // system folder the name must match as well.
    if (!scope.logFolder.empty() && SameText(folder, scope.logFolder, isLeadByte)) return true;
    return AnyMatches(folder, scope.systemFolders, isLeadByte) && AnyMatches(name, scope.saverFiles, isLeadByte);
}

bool NamesTheSaver(std::string_view path, const RemovalScope& scope, IsLeadByte isLeadByte) {
    std::string_view folder, name;
    if (!SplitAbsolutePath(path, isLeadByte, folder, name)) return false;
    // Unlike in IsOwnFile, the name must be the saver's wherever it lies. saverFolder comes from
    // the log itself, so it widens this match but not what IsOwnFile lets go.
    if (!AnyMatches(name, scope.saverFiles, isLeadByte)) return false;
    return AnyMatches(folder, scope.systemFolders, isLeadByte) ||
           (!scope.saverFolder.empty() && SameText(folder, scope.saverFolder, isLeadByte));
}

std::string FileNameOf(const std::string& path, IsLeadByte isLeadByte) {
    const std::size_t slash = LastBackslash(path, isLeadByte);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string UninstallKeyName(const SaverEntry& saver) {
    // A saver "Facetry" gets the key "Facetry" when it is a ".scr" file and "FacetryP" otherwise.
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + saver.saverName + (saver.isScr ? "" : "P");
}

std::string SettingsKeyName(const SaverEntry& saver) {
    return "Software\\Wendlecraft\\Made with Saverloom\\" + saver.saverName;
}

// The header declares both arrays with their sizes, so adding a value means changing the count
// there too.
const char* const kUninstallValues[7] = {"DisplayName", "UninstallString", "InstallLocation", "DisplayIcon",
                                         "Publisher",   "VersionMajor",    "VersionMinor"};
const char* const kSettingsValues[3] = {"Sound", "Duration", "Resize"};

std::string ConfirmationText(const std::string& saverName) {
    return "Are you sure you want to completely remove " + saverName + " and all of its components?";
}

std::string RemainsLine(const std::string& name, Stays why) {
    switch (why) {
    case Stays::InUse: return name + " (in use by another program)";
    case Stays::NotDeleted: return name + " (could not be deleted)";
    case Stays::NotOurs: return name + " (not a file of this program, left alone)";
    case Stays::Broken: return name + " (a line of the install log with a control character, left alone)";
    case Stays::Cut: return name + "... (a name too long in the install log, not deleted)";
    case Stays::NotInLog: return name + " (not named in the install log, left alone)";
    }
    // Reached only by a value that is none of the enumerators.
    return name;
}

std::string RemainsText(const std::vector<std::string>& remains) {
    std::string text = "Not all files associated with this program were deleted.  These are still there:\n";
    // With 13 remains, ten are listed and the text ends with "and 3 more"; with exactly ten, no
    // such line follows.
    const std::size_t shown = remains.size() < kRemainsShown ? remains.size() : kRemainsShown;
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + remains[i];
    if (remains.size() > shown) text += "\nand " + std::to_string(remains.size() - shown) + " more";
    return text;
}

std::string FolderStaysText(const std::string& folder) {
    return "The directory '" + folder + "' stays.";
}

std::string SelfRemainsText(const std::string& modulePath, const std::string& folder) {
    return "The uninstaller could not remove itself.  Delete '" + modulePath + "' and the directory '" + folder +
           "' yourself.";
}

std::string Caption(const std::string& saverName) {
    return saverName.empty() ? std::string("Uninstall") : "Uninstall " + saverName;
}

std::string NoLogText(const std::string& logPath) {
    return "Program not removed.  Its install log '" + logPath + "' is missing or cannot be read.";
}

std::string NoSaverText(const std::string& logPath) {
    return "Program not removed.  The first line of its install log '" + logPath +
           "' does not name a screen saver of this program.";
}
