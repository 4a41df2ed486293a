// showmaker: makes, checks and assembles shows for the Facetry screen saver.

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tools/showmaker/HostPaths.h"
#include "tools/showmaker/ShowTool.h"
#include "tools/showmaker/ToolFiles.h"

#ifdef _WIN32

namespace {

std::string Utf8OfWide(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size) - 1);
    return text;
}

// showmaker writes UTF-8: a console is given it as wide characters, so every
// name shows as typed whatever the console's code page; a file or a pipe
// gets the UTF-8 itself. Whole lines go out, so no character is split.
class StandardStream : public std::streambuf {
public:
    explicit StandardStream(DWORD which) : handle(GetStdHandle(which)) {
        DWORD mode = 0;
        console = handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
    }
    ~StandardStream() override { Write(pending.size()); }
    StandardStream(const StandardStream&) = delete;
    StandardStream& operator=(const StandardStream&) = delete;

protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const char one = traits_type::to_char_type(c);
        xsputn(&one, 1);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending.append(text, static_cast<std::size_t>(count));
        const std::size_t lineEnd = pending.rfind('\n');
        if (lineEnd != std::string::npos) Write(lineEnd + 1);
        return count;
    }
    int sync() override {
        Write(pending.size());
        return 0;
    }

private:
    void Write(std::size_t count) {
        if (count == 0 || !handle || handle == INVALID_HANDLE_VALUE) {
            pending.erase(0, count);
            return;
        }
        DWORD done = 0;
        if (console) {
            const int size = MultiByteToWideChar(CP_UTF8, 0, pending.data(), static_cast<int>(count), nullptr, 0);
            std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
            if (size > 0) MultiByteToWideChar(CP_UTF8, 0, pending.data(), static_cast<int>(count), wide.data(), size);
            WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
        } else {
            WriteFile(handle, pending.data(), static_cast<DWORD>(count), &done, nullptr);
        }
        pending.erase(0, count);
    }

    HANDLE handle;
    bool console = false;
    std::string pending;
};

}  // namespace

// The command line in wide characters: names outside the ANSI code page
// arrive as typed.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(Utf8OfWide(argv[i]));
    StandardStream outStream(STD_OUTPUT_HANDLE), errStream(STD_ERROR_HANDLE);
    std::ostream out(&outStream), err(&errStream);
    const int status = RunShowmaker(args, out, err, FindToolFiles(OwnProgramFolder()));
    out.flush();
    err.flush();
    return status;
}

#else

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RunShowmaker(args, std::cout, std::cerr, FindToolFiles(OwnProgramFolder()));
}

#endif
