/*
 * Turns a command line into a RunRequest. SkipProgramName steps over the program's path,
 * ParseRunMode reads the switch behind it, and ParseHandle reads the window number that may
 * follow. A request starts out Invalid and stays so unless the switch is known and has the handle
 * it needs.
 */
#include "platform/scrnsave/RunMode.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// A decimal handle after optional blanks or one ':'; false when no digit
// follows or the number does not fit a handle.
bool ParseHandle(const char* p, std::uintptr_t& handle) {
    p = SkipBlanks(p);
    if (*p == ':') p = SkipBlanks(p + 1);
    if (*p < '0' || *p > '9') return false;
    std::uintptr_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const auto digit = static_cast<std::uintptr_t>(*p - '0');
        // Tested before multiplying, so the value never wraps: with 32-bit handles, 429496729 may
        // take a further 5 but not a 6.
        if (value > (UINTPTR_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    handle = value;
    return true;
}

}  // namespace

const char* SkipProgramName(const char* commandLine) {
    const char* p = commandLine;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p && !IsBlank(*p)) ++p;
    }
    return SkipBlanks(p);
}

RunRequest ParseRunMode(const char* arguments) {
    RunRequest request;
    const char* p = SkipBlanks(arguments);
    if (*p == '\0') {
        request.mode = RunMode::ConfigureNoOwner;
        return request;
    }
    if (*p != '-' && *p != '/') return request;
    // Setting bit 0x20 lowers an ASCII capital: 'S' (0x53) becomes 's' (0x73).
    const char letter = static_cast<char>(p[1] | 0x20);
    const char* rest = p + 2;
    switch (p[1] == '\0' ? '\0' : letter) {
    case 's':
        request.mode = RunMode::FullScreen;
        break;
    case 'p':
    case 'l':
        if (ParseHandle(rest, request.window)) {
            request.mode = RunMode::Preview;
            request.hasWindow = true;
        }
        break;
    case 'c':
        request.mode = RunMode::Configure;
        // Unlike the other handles this one is optional: without it the mode still holds and
        // hasWindow stays false.
        request.hasWindow = ParseHandle(rest, request.window);
        break;
    case 'a':
        if (ParseHandle(rest, request.window)) {
            request.mode = RunMode::ChangePassword;
            request.hasWindow = true;
        }
        break;
    default:
        break;
    }
    return request;
}
