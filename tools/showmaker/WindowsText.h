#pragma once
// The saver draws its texts as 8-bit Windows text (code page 1252), while a
// Linux command line arrives as UTF-8: the texts are converted both ways.

#include <string>

// UTF-8 to Windows-1252. A text that is not valid UTF-8 is taken as 8-bit
// text already and returned unchanged. False, with the first character that
// has no place in the code page in `unmapped` ("U+4E2D"), when one occurs.
bool Utf8ToWindows1252(const std::string& text, std::string& converted, std::string& unmapped);

// Windows-1252 to UTF-8; the five unassigned bytes become the C1 controls
// of the same value, as Windows maps them.
std::string Windows1252ToUtf8(const std::string& text);

// The Unicode code point of one Windows-1252 byte.
char32_t Windows1252CodePoint(unsigned char byte);

// The code points of a UTF-8 text; a byte that opens no valid sequence
// counts as U+FFFD. And back to UTF-8.
std::u32string CodePoints(const std::string& text);
std::string Utf8OfCodePoints(const std::u32string& text);

// The text with every byte that is not part of a valid UTF-8 sequence
// replaced by U+FFFD.
std::string ValidUtf8(const std::string& text);

// Line breaks as Windows' multi-line boxes need them: every LF and every
// lone CR becomes CR LF.
std::string WithWindowsLineBreaks(const std::string& text);

// Why a Windows-1252 text cannot be the banner, which is drawn as one line:
// it holds a control character (the five unassigned bytes count as theirs).
// Empty when it can.
std::string BannerProblem(const std::string& text);
