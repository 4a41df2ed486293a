#pragma once
// The uninstaller's decisions that need no Windows: reading the install
// log, the silent switch, the saver and key names and the message texts.

#include <cstddef>
#include <string>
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

// Reads the next entry: a run of bytes that are not control characters
// (0x00 to 0x1F and 0x7F). Returns 0 when the log ends before an entry,
// -1 when the entry filled the buffer (then cut to size - 1 characters and
// the rest of the run skipped), else the entry's length.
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
std::string LeftoverText(const std::string& folder);

// What the removal should have taken and did not, outside what the
// uninstaller's folder shows: the log's files that are still there, the
// entries too long to name a file (their first characters), the keys.
// The box lists the first kRemainsShown, then how many more there are.
inline constexpr std::size_t kRemainsShown = 10;
std::string RemainsText(const std::vector<std::string>& remains);
// An entry that filled the log buffer, as RemainsText lists it.
std::string CutEntryRemains(const std::string& entryStart);

// The uninstaller could not hand itself to the removal script: it and its
// folder stay.
std::string SelfRemainsText(const std::string& modulePath, const std::string& folder);

inline constexpr char kConfirmationCaption[] = "Confirm File Deletion";
inline constexpr char kErrorCaption[] = "Error!!!";
inline constexpr char kNotRemovedText[] = "Program not removed";
inline constexpr char kAdministratorText[] =
    "This software was installed under an account with administrator rights. You should log onto an account "
    "with administrator rights to uninstall this software.";
inline constexpr char kLeftoverCaption[] = "Not all files deleted";
inline constexpr char kRemovedText[] = "The program has been removed.";
inline constexpr char kRemovedCaption[] = "Program Removed";
