/*
 * Prepares three texts for the configuration dialog: a scrambled note made readable, a bounded
 * registry key path for a show, and a title with a name filled in. The functions share no state
 * and write only into the buffers passed to them. A key path that does not fit is refused whole,
 * while a title is cut and the cut reported.
 */
#include "saver/shell/ConfigText.h"

#include <algorithm>
#include <cstring>

#include "saver/show/PathText.h"

// "Thank you for choosing a screen saver made with Fotovane."
const unsigned char kScrambledNote[kNoteLength + 1] = {
    0x0F, 0x26, 0x2F, 0x22, 0x37, 0x30, 0x35, 0x30, 0x47, 0x01, 0x29, 0x35, 0x2A, 0x38, 0x01,
    0x26, 0x25, 0x22, 0x2E, 0x01, 0x33, 0x26, 0x37, 0x22, 0x34, 0x01, 0x2F, 0x26, 0x26, 0x33,
    0x24, 0x34, 0x01, 0x22, 0x01, 0x28, 0x2F, 0x2A, 0x34, 0x30, 0x30, 0x29, 0x24, 0x01, 0x33,
    0x30, 0x27, 0x01, 0x36, 0x30, 0x3A, 0x01, 0x2C, 0x2F, 0x22, 0x29, 0x55, 0x00};

namespace {

char SwapAsciiCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return static_cast<char>(c);
}

}  // namespace

std::size_t DescrambleNote(const unsigned char* scrambled, char (&buffer)[kNoteBufferSize]) {
    std::memset(buffer, 0, sizeof buffer);
    // The last byte stays zero, so the text always ends inside the buffer.
    const std::size_t stored = strnlen(reinterpret_cast<const char*>(scrambled), kNoteBufferSize - 1);
    std::memcpy(buffer, scrambled, stored);
    // The length is measured again on each pass: a byte 0xE1 plus 31 is 0x100, kept as 0, and the
    // text must end there.
    for (std::size_t i = 0; i < std::strlen(buffer); ++i) {
        const auto raised = static_cast<unsigned char>(static_cast<unsigned char>(buffer[i]) + 31u);
        buffer[i] = SwapAsciiCase(raised);
    }
    const std::size_t length = std::strlen(buffer);
    std::reverse(buffer, buffer + length);
    return length;
}

bool FormSettingsKeyPath(const char* showName, char* path, std::size_t size) {
    // The prefix takes 39 characters, so in a large enough buffer a name of up to 216 fits.
    const std::size_t limit = std::min(size, kMaxSettingsKeyPath + 1);
    if (size == 0) return false;
    if (!CopyText(path, limit, kSettingsKeyPrefix) || !AppendText(path, limit, showName)) {
        // When only the name is refused, path still holds the bare prefix, which would name the
        // parent key.
        path[0] = '\0';
        return false;
    }
    return true;
}

bool FormatTitle(const char* format, const char* name, char* title, std::size_t size) {
    if (size == 0) return false;
    std::size_t used = 0;
    bool whole = true;
    const auto put = [&](const char* text, std::size_t length) {
        // used never passes size - 1, so this cannot wrap and a byte stays free for the zero.
        const std::size_t room = size - 1 - used;
        if (length > room) {
            length = room;
            whole = false;
        }
        std::memcpy(title + used, text, length);
        used += length;
    };
    const char* slot = std::strstr(format, "%s");
    if (slot) {
        // With size 8, "%s Setup" and the name "Roses" give "Roses S" and false.
        put(format, static_cast<std::size_t>(slot - format));
        put(name, std::strlen(name));
        put(slot + 2, std::strlen(slot + 2));
    } else {
        put(format, std::strlen(format));
    }
    title[used] = '\0';
    return whole;
}
