#pragma once
// Scratch files of the tests in the temporary folder. Several working copies
// may run their tests at once (FACETRY_BUILD), and the same test programs
// then run side by side: each process's files carry its process id.

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace test_support {

inline std::filesystem::path TempPath(const std::string& name) {
#ifdef _WIN32
    const long id = _getpid();
#else
    const long id = ::getpid();
#endif
    return std::filesystem::temp_directory_path() / ("facetry-" + std::to_string(id) + "-" + name);
}

}  // namespace test_support
