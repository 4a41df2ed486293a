/*
 * Finds the last backslash by walking forward, since a search from the end could not tell a trail
 * byte 0x5C from a real separator.
 */
#include "uninstaller/PathText.h"

bool NoLeadBytes(unsigned char) { return false; }

std::size_t LastBackslash(std::string_view text, IsLeadByte isLeadByte) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (isLeadByte(byte)) {
            ++i;  // its trail byte, whatever it looks like
        } else if (byte == '\\') {
            last = i;
        }
    }
    return last;
}
