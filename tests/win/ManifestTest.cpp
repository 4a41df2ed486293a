// Each program's application manifest (resource type 24, id 1) as Windows
// reads it from the built file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FacetryVersion.h"
#include "tests/e2e/support/E2E.h"

namespace {

constexpr WORD kManifestType = 24;  // RT_MANIFEST
constexpr WORD kProcessManifest = 1;  // CREATEPROCESS_MANIFEST_RESOURCE_ID

// Vista, 7, 8, 8.1, and 10 and 11.
const char* const kSupportedOs[] = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};

struct Program {
    const char* what;
    const char* path;   // in the build tree
    const char* level;  // requestedExecutionLevel
    // A null here makes the test expect no dpiAware text at all, so it tells "absent" apart from a
    // value such as "true".
    const char* dpiAware;  // the dpiAware setting, or null for none
};

// Windows hands back the LONG_PTR it was given, which is the address of ReadManifest's vector. A
// resource with a number for its name has that number in place of a pointer, so it must be written
// out as "#1" and not read as a string. Returning TRUE keeps the enumeration going, which lets a
// second manifest show up.
BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
    auto* list = reinterpret_cast<std::vector<std::string>*>(names);
    if (IS_INTRESOURCE(name))
        list->push_back(std::string(1, '#').append(std::to_string(reinterpret_cast<std::uintptr_t>(name))));
    else
        list->push_back(name);
    return TRUE;
}

struct Manifest {
    std::vector<std::string> names;  // every manifest resource of the file
    std::string text;                // that of id 1
};

// Loading as a data file maps the resources without running the program's code. A file that can't
// be loaded gives an empty Manifest, and the test's check of the names then fails.
Manifest ReadManifest(const std::string& path) {
    Manifest manifest;
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return manifest;
    EnumResourceNamesA(module, MAKEINTRESOURCEA(kManifestType), CollectName,
                       reinterpret_cast<LONG_PTR>(&manifest.names));
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kProcessManifest), MAKEINTRESOURCEA(kManifestType))) {
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        // Resource data has no terminating zero, so its length comes from SizeofResource. The text
        // must be copied before FreeLibrary, which takes the mapped bytes away.
        if (bytes) manifest.text.assign(bytes, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return manifest;
}

// The value of the first attribute `name` of the first element `element`.
std::string Attribute(const std::string& xml, const std::string& element, const std::string& name) {
    // This matches the start of a tag name, so "assembly" would also match "<assemblyIdentity".
    // The root element must therefore come first in the text.
    const std::size_t at = xml.find("<" + element);
    if (at == std::string::npos) return "";
    const std::size_t end = xml.find('>', at);
    const std::size_t value = xml.find(name + "=\"", at);
    // A match past the element's closing '>' belongs to a later element and counts as missing.
    if (value == std::string::npos || value > end) return "";
    // The 2 skips the equals sign and the opening quote: for version="1.0" found at 10, the value
    // starts at 10 + 7 + 2 = 19.
    const std::size_t start = value + name.size() + 2;
    return xml.substr(start, xml.find('"', start) - start);
}

std::string ElementText(const std::string& xml, const std::string& element) {
    const std::size_t at = xml.find("<" + element);
    if (at == std::string::npos) return "";
    const std::size_t start = xml.find('>', at) + 1;
    return xml.substr(start, xml.find("</" + element, start) - start);
}

class ProgramManifest : public testing::TestWithParam<Program> {};

TEST_P(ProgramManifest, DeclaresItsRightsItsWindowsVersionsAndItsDpiHandling) {
    const Program& c = GetParam();
    const Manifest manifest = ReadManifest(e2e::WindowsPathOf(c.path));
    // An ASSERT, because the checks below would only repeat the failure when the file didn't load
    // or has no manifest.
    ASSERT_EQ(manifest.names, std::vector<std::string>{"#1"}) << "one manifest, the one the loader reads";
    const std::string& xml = manifest.text;
    // With position 0, rfind tries only the very start, so a blank or byte order mark before the
    // declaration fails.
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    EXPECT_EQ(Attribute(xml, "assembly", "xmlns"), "urn:schemas-microsoft-com:asm.v1");
    EXPECT_EQ(Attribute(xml, "assemblyIdentity", "version"), FACETRY_VERSION_TEXT ".0.0") << "the project's version";
    EXPECT_EQ(Attribute(xml, "requestedExecutionLevel", "level"), c.level);
    EXPECT_EQ(Attribute(xml, "requestedExecutionLevel", "uiAccess"), "false");
    // The search is for the exact spelling, without a blank before "/>".
    for (const char* id : kSupportedOs)
        EXPECT_NE(xml.find("<supportedOS Id=\"" + std::string(id) + "\"/>"), std::string::npos) << id;
    EXPECT_EQ(ElementText(xml, "dpiAware"), c.dpiAware ? c.dpiAware : "");
    if (c.dpiAware) {
        EXPECT_EQ(Attribute(xml, "dpiAware", "xmlns"), "http://schemas.microsoft.com/SMI/2005/WindowsSettings");
    }
}

// The last argument turns each program's "what" into the end of its test name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramManifest,
    testing::Values(Program{"saver", FACETRY_SCR, "asInvoker", "true"},
                    Program{"uninstaller", FACETRY_UNINSTALLER, "requireAdministrator", nullptr},
                    Program{"showmaker", FACETRY_SHOWMAKER, "asInvoker", nullptr}),
    [](const testing::TestParamInfo<Program>& p) { return std::string(p.param.what); });

}  // namespace
