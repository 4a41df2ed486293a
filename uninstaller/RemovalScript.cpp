#include "uninstaller/RemovalScript.h"

namespace {

std::string Escaped(std::string_view path) {
    std::string text;
    text.reserve(path.size());
    for (char c : path) {
        text += c;
        if (c == '%') text += '%';
    }
    return text;
}

}  // namespace

// "del /f" also removes a read-only file. The command interpreter has no
// pause of its own; ping waits a second between its two echoes on every
// Windows version (timeout and choice are missing on some). "%~f0" is the
// script's own full path, so the script needs no path of its own in the
// interpreter's character set.
std::string RemovalScript(std::string_view modulePath, std::string_view folder) {
    const std::string module = Escaped(modulePath);
    return "set Tries=0\r\n"
           ":Repeat\r\n"
           "del /f \"" + module + "\"\r\n"
           "if not exist \"" + module + "\" goto Done\r\n"
           "set /a Tries+=1\r\n"
           "if %Tries%==" + std::to_string(kRemovalTries) + " goto Done\r\n"
           "ping -n 2 127.0.0.1 >nul\r\n"
           "goto Repeat\r\n"
           ":Done\r\n"
           "rmdir \"" + Escaped(folder) + "\"\r\n"
           "del \"%~f0\"\r\n";
}
