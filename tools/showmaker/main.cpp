// showmaker: makes, checks and assembles shows for the Facetry screen saver.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/showmaker/ShowTool.h"

namespace {

// The saver module that `build` copies: beside this program when it is
// installed with it, else the one this build tree made.
std::string DefaultSaver(const char* argv0) {
    std::error_code ec;
    if (argv0 && *argv0) {
        const std::filesystem::path beside = std::filesystem::path(argv0).parent_path() / "Facetry.scr";
        if (std::filesystem::is_regular_file(beside, ec)) return beside.string();
    }
    return FACETRY_DEFAULT_SCR;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RunShowmaker(args, std::cout, std::cerr, DefaultSaver(argc > 0 ? argv[0] : nullptr));
}
