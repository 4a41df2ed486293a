#pragma once
// The uninstaller's decisions that need no Windows: reading the install
// log, which of its entries may be deleted, the silent switch, the saver
// and key names and the message texts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "uninstaller/PathText.h"

inline constexpr std::size_t kLogEntrySize = 260;

// The install log as a stream of single bytes. Next is false at the end of
// the file or when a read fails.
class LogBytes {
public:
    virtual bool Next(unsigned char& byte) = 0;

protected:
    ~LogBytes() = default;
};

// Reads the next entry: a whole line, up to the next CR or LF. Control
// characters (0x00 to 0x1F and 0x7F) before a line's first other byte are
// skipped, so blank lines name nothing. Returns 0 when the log ends before
// an entry, kEntryBroken when the line holds a control character (each one
// is then a "?" in the buffer: such a line names no file, since its parts
// would name others), kEntryCut when the line filled the buffer (then cut
// to size - 1 characters and the rest of the line skipped), else the
// entry's length.
inline constexpr int kEntryCut = -1;
inline constexpr int kEntryBroken = -2;
int ReadLogEntry(LogBytes& file, char* buffer, std::size_t size);

// The install log as an installation writes it for ReadLogEntry: the
// saver's full path with its extension first, then every other file the
// installation created, each on a line ended by CR LF. The log is 8-bit text
// in the system's ANSI code page; the caller gives the entries so. False,
// with the reason in `problem`, when an entry would not read back as itself
// (empty, holding a control character, or longer than kLogEntrySize - 1)
// or the first entry names no saver (see ParseFirstEntry).
bool FormatInstallLog(const std::vector<std::string>& entries, std::string& log, std::string& problem);

// Silent when the character after the first "/" (or, with no "/", the
// first "-") is "s" or "S".
bool IsSilentMode(const char* commandLine);

// What the first log entry says about the saver.
struct SaverEntry {
    std::string saverName;  // file name without folder and extension
    bool isScr = false;     // the extension is ".scr" in any case
};

// False when the entry has no ".", no "\" before its last ".", or an empty
// file name there: such a log does not name a saver. The entry is in the
// ANSI character set, whose lead bytes isLeadByte tells.
bool ParseFirstEntry(const char* entry, SaverEntry& saver, IsLeadByte isLeadByte = NoLeadBytes);

// The files that this installation's setup writes: any file right inside
// the log's own folder (the uninstaller's), and the saver in the system
// folder. Folders without a trailing "\", all in the ANSI character set.
struct RemovalScope {
    std::string logFolder;
    std::vector<std::string> systemFolders;  // system32, and SysWOW64 on 64-bit Windows
    std::string saverFolder;                 // where the log's first entry puts the saver
    std::vector<std::string> saverFiles;     // the saver's file name, long and short (8.3) form
};

// Whether the uninstaller may delete the file an entry names: an absolute
// path (drive letter and "\", or "\\server\share") without "/", control
// characters, empty, "." or ".." components, or a component ending in a blank
// or a dot (which Windows would drop, naming another file), that names a
// file right inside scope.logFolder, or one of scope.saverFiles in one of
// scope.systemFolders. Names compare without regard to the case of ASCII
// letters; two-byte characters must match exactly.
bool IsOwnFile(std::string_view entry, const RemovalScope& scope, IsLeadByte isLeadByte = NoLeadBytes);

// Whether a path (the current screen saver, say) names the saver being
// removed: one of scope.saverFiles in scope.saverFolder or a system folder.
bool NamesTheSaver(std::string_view path, const RemovalScope& scope, IsLeadByte isLeadByte = NoLeadBytes);

// The part of a path after its last "\".
std::string FileNameOf(const std::string& path, IsLeadByte isLeadByte = NoLeadBytes);

// Under HKEY_LOCAL_MACHINE; "P" follows the name of a saver that is not a
// ".scr" file.
std::string UninstallKeyName(const SaverEntry& saver);
// Under HKEY_CURRENT_USER; never with the "P".
std::string SettingsKeyName(const SaverEntry& saver);

// The seven values of the uninstall key and the three of the settings key,
// in the order they are deleted.
extern const char* const kUninstallValues[7];
extern const char* const kSettingsValues[3];

std::string ConfirmationText(const std::string& saverName);

// Why something stays after the removal, as RemainsLine says it.
enum class Stays {
    InUse,       // a file another program holds open
    NotDeleted,  // a file or key whose deletion failed otherwise
    NotOurs,     // an entry that IsOwnFile refuses
    Broken,      // an entry with a control character inside its line
    Cut,         // an entry that filled the log buffer (its first characters)
    NotInLog,    // something in the uninstaller's folder that the log does not name
};
std::string RemainsLine(const std::string& name, Stays why);

// What the removal should have taken and did not, one RemainsLine each.
// The box lists the first kRemainsShown, then how many more there are.
inline constexpr std::size_t kRemainsShown = 10;
std::string RemainsText(const std::vector<std::string>& remains);
// The uninstaller's folder holds more than the uninstaller.
std::string FolderStaysText(const std::string& folder);

// The uninstaller could not hand itself to the removal script: it and its
// folder stay.
std::string SelfRemainsText(const std::string& modulePath, const std::string& folder);

// The caption of every box but the confirmation and the last one: the
// saver's name once the log has given it.
std::string Caption(const std::string& saverName);

std::string NoLogText(const std::string& logPath);
std::string NoSaverText(const std::string& logPath);

inline constexpr char kConfirmationCaption[] = "Confirm File Deletion";
inline constexpr char kNotRemovedText[] = "Program not removed";
inline constexpr char kAdministratorText[] =
    "This software was installed under an account with administrator rights. You should log onto an account "
    "with administrator rights to uninstall this software.";
inline constexpr char kAlreadyRunningText[] =
    "Program not removed.  The uninstaller of this program is already running; let it finish first.";
inline constexpr char kRemovedText[] = "The program has been removed.";
inline constexpr char kRemovedCaption[] = "Program Removed";
