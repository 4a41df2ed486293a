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

std::string RemovalScript(std::string_view modulePath, std::string_view folder) {
    const std::string module = Escaped(modulePath);
    return ":Repeat\r\n"
           "del \"" + module + "\"\r\n"
           "if exist \"" + module + "\" goto Repeat\r\n"
           "rmdir \"" + Escaped(folder) + "\"\r\n"
           "del \"" + kRemovalScriptPath + "\"\r\n";
}
