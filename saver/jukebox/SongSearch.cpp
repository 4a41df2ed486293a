#include "saver/jukebox/SongSearch.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

// The file search's own reading of a pattern: a "?" (kAnyOne) also matches
// nothing before a dot or the end, a dot before "?" or "*" (kDotOrEnd) also
// matches the end of a name without one.
enum class Token { kLiteral, kAnyOne, kDotOrEnd, kAny };

struct PatternChar {
    Token token;
    char literal;
};

std::vector<PatternChar> ReadPattern(const char* pattern) {
    std::vector<PatternChar> out;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '?') out.push_back({Token::kAnyOne, 0});
        else if (*p == '*') out.push_back({Token::kAny, 0});
        else if (*p == '.' && (p[1] == '?' || p[1] == '*')) out.push_back({Token::kDotOrEnd, 0});
        else out.push_back({Token::kLiteral, *p});
    }
    return out;
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool Matches(const std::vector<PatternChar>& pattern, std::size_t p, const std::string& name, std::size_t n) {
    if (p == pattern.size()) return n == name.size();
    const bool end = n == name.size();
    switch (pattern[p].token) {
    case Token::kAny:
        return Matches(pattern, p + 1, name, n) || (!end && Matches(pattern, p, name, n + 1));
    case Token::kAnyOne:
        if (end || name[n] == '.') return Matches(pattern, p + 1, name, n);
        return Matches(pattern, p + 1, name, n + 1);
    case Token::kDotOrEnd:
        if (end) return Matches(pattern, p + 1, name, n);
        return name[n] == '.' && Matches(pattern, p + 1, name, n + 1);
    case Token::kLiteral:
        return !end && Lower(name[n]) == Lower(pattern[p].literal) && Matches(pattern, p + 1, name, n + 1);
    }
    return false;
}

bool IsShortNameChar(unsigned char c) {
    return std::isalnum(c) || std::string("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string::npos;
}

// An 8.3 name keeps its own name as its alias: one to eight characters, at
// most one dot, then up to three, all of the short-name set.
bool IsShortName(const std::string& name) {
    const std::size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || (dot != std::string::npos && ext.empty())) return false;
    for (unsigned char c : base + ext)
        if (!IsShortNameChar(c)) return false;
    return true;
}

// The first characters of the alias Windows makes for a long name: its part
// before the last dot without blanks and dots.
std::string AliasStem(const std::string& name) {
    const std::size_t lastDot = name.rfind('.');
    std::string base = lastDot == std::string::npos || lastDot == 0 ? name : name.substr(0, lastDot);
    std::string stem;
    for (char c : base)
        if (c != ' ' && c != '.') stem += Lower(c);
    return stem;
}

bool StartsWithPrefix(const std::string& text) {
    const std::string prefix = kSongNamePrefix;
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i]) return false;
    return true;
}

}  // namespace

bool SongSearchFinds(const std::string& longName) {
    static const std::vector<PatternChar> pattern = ReadPattern(kSongSearchPattern);
    if (Matches(pattern, 0, longName, 0)) return true;
    // Every alias is at most eight characters before its dot, so one that
    // begins with the prefix is always found.
    return !IsShortName(longName) && StartsWithPrefix(AliasStem(longName));
}

std::string SongFileName(int number, bool shuffle, const std::string& extension) {
    if (number < 1 || number > MaxSongNumber(shuffle)) return {};
    char name[16];
    if (shuffle)
        std::snprintf(name, sizeof name, "%s%c%0*d", kSongNamePrefix, kShuffleMark,
                      static_cast<int>(kSongNumberLength - 1), number);
    else
        std::snprintf(name, sizeof name, "%s%0*d", kSongNamePrefix, static_cast<int>(kSongNumberLength), number);
    return name + extension;
}

int MaxSongNumber(bool shuffle) {
    int max = 1;
    for (std::size_t i = shuffle ? 1 : 0; i < kSongNumberLength; ++i) max *= 10;
    return max - 1;
}

bool IsSongFileName(const std::string& name) {
    const std::size_t prefix = sizeof kSongNamePrefix - 1;
    const std::size_t dot = prefix + kSongNumberLength;
    if (name.size() < dot + 2 || name[dot] != '.' || name.find('.', dot + 1) != std::string::npos) return false;
    if (!StartsWithPrefix(name)) return false;
    std::size_t first = prefix;
    if (name[first] == kShuffleMark) ++first;
    for (std::size_t i = first; i < dot; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}
