#pragma once
// The configuration dialog's text work that needs no window: the header
// note kept scrambled in the module, the settings key's path for a show,
// and the dialog title.

#include <cstddef>

inline constexpr char kSettingsKeyPrefix[] = "Software\\Orlenbrook\\Made with Fotovane\\";
// The registry refuses longer key paths; a name that does not fit gets no key.
inline constexpr std::size_t kMaxSettingsKeyPath = 255;
// The saver's user settings under that key, each a REG_DWORD that only a
// stored 0 turns off: the songs, the smoothed pictures, a show on every
// monitor.
inline constexpr char kSoundValueName[] = "Sound";
inline constexpr char kSmoothValueName[] = "Smooth";
inline constexpr char kEveryMonitorValueName[] = "EveryMonitor";
inline constexpr std::size_t kNoteBufferSize = 256;
inline constexpr std::size_t kNoteLength = 57;

// The header note as stored: reversed, letters in swapped case, each byte
// 31 lower, with its terminating zero. Only ever copied from.
extern const unsigned char kScrambledNote[kNoteLength + 1];

// Restores a scrambled text into buffer (zero-filled first): each byte 31
// higher, ASCII letters in swapped case, then the text reversed. The text
// ends at its first zero byte, also one that the addition produced.
// Returns the restored length.
std::size_t DescrambleNote(const unsigned char* scrambled, char (&buffer)[kNoteBufferSize]);

// kSettingsKeyPrefix + showName into path; false (path empty) when the
// whole is longer than kMaxSettingsKeyPath or does not fit the buffer.
bool FormSettingsKeyPath(const char* showName, char* path, std::size_t size);

// The title format with its first "%s" replaced by the name (the format as
// it is when it has none), cut to fit size with its zero. Returns false
// when it had to cut.
bool FormatTitle(const char* format, const char* name, char* title, std::size_t size);
