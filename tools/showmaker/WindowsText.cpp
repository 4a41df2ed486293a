/*
 * Converts text between UTF-8 and Windows-1252 and prepares it for one-line and multi-line
 * display. DecodeUtf8 and AppendUtf8 handle single code points, and the conversions loop over
 * them, the decoder moving the byte index forward. The kHigh table serves both directions: indexed
 * by byte towards Unicode, searched by value on the way back. Malformed UTF-8 is treated in two
 * ways: Utf8ToWindows1252 hands back its whole input, while CodePoints and ValidUtf8 substitute
 * U+FFFD and carry on.
 */
#include "tools/showmaker/WindowsText.h"

#include <cstdio>

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at text[i]; false when it is not valid UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
bool DecodeUtf8(const std::string& text, std::size_t& i, char32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        code = lead & 0x1F;
        extra = 1;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        code = lead & 0x0F;
        extra = 2;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        code = lead & 0x07;
        extra = 3;
        min = 0x10000;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text fails here, before byte() could read past it.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = code << 6 | (next & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. On every failure i is
    // still where it was, so the caller decides where to resume, but code may hold a partial
    // value.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

char32_t Windows1252CodePoint(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

bool Utf8ToWindows1252(const std::string& text, std::string& converted, std::string& unmapped) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t code = 0;
        // One bad sequence discards everything converted so far. An unmappable character in front
        // of it still makes the call fail, because the text is read once from the left.
        if (!DecodeUtf8(text, i, code)) {
            converted = text;
            return true;
        }
        int byte = -1;
        // Code points 0x80 to 0x9F must go through the table instead of passing as bytes: U+0081
        // is found there as byte 0x81, but U+0080 is not, since byte 0x80 stands for U+20AC.
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            byte = static_cast<int>(code);
        } else {
            for (int k = 0; k < 32; ++k)
                if (kHigh[k] == code) byte = 0x80 + k;
        }
        if (byte < 0) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
            unmapped = name;
            return false;
        }
        out += static_cast<char>(byte);
    }
    converted = out;
    return true;
}

std::string Windows1252ToUtf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) AppendUtf8(out, Windows1252CodePoint(c));
    return out;
}

std::u32string CodePoints(const std::string& text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t code = 0;
        if (DecodeUtf8(text, i, code)) {
            out += code;
        } else {
            out += U'\xFFFD';
            // Stepping one byte, not the length the lead byte promised, keeps what follows: E2 82
            // 41 gives U+FFFD twice and then "A".
            i = start + 1;
        }
    }
    return out;
}

std::string Utf8OfCodePoints(const std::u32string& text) {
    std::string out;
    for (const char32_t code : text) AppendUtf8(out, code);
    return out;
}

std::string ValidUtf8(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t code = 0;
        if (DecodeUtf8(text, i, code)) {
            out.append(text, start, i - start);
        } else {
            out += "\xEF\xBF\xBD";
            i = start + 1;
        }
    }
    return out;
}

std::string WithWindowsLineBreaks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            // The LF of a CR LF pair is skipped, so text that already has Windows line breaks
            // comes out unchanged. LF CR counts as two breaks.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string BannerProblem(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Testing the code point rather than the byte lets 0x80 (U+20AC) pass while 0x81 (U+0081)
        // is refused. Tabs and line breaks are refused too.
        const char32_t code = Windows1252CodePoint(static_cast<unsigned char>(text[i]));
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            char line[128];
            std::snprintf(line, sizeof line,
                          "the banner is one line of text and cannot hold control characters (U+%04X at byte %zu)",
                          static_cast<unsigned>(code), i + 1);
            return line;
        }
    }
    return {};
}
