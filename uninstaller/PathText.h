#pragma once
// Searches in paths of the ANSI or OEM character set, where a character may
// take two bytes and its second byte may be 0x5C, the code of "\".

#include <cstddef>
#include <string_view>

// Whether a byte opens a two-byte character in the character set of the
// text (on Windows, IsDBCSLeadByteEx for its code page).
using IsLeadByte = bool (*)(unsigned char byte);

// For character sets of one byte per character.
bool NoLeadBytes(unsigned char byte);

// The position of the last "\" that is a character of its own, walking the
// text from its start as CharNextA does: a lead byte and the byte after it
// are one character. npos when there is none.
std::size_t LastBackslash(std::string_view text, IsLeadByte isLeadByte);
