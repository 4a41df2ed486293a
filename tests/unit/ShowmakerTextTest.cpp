// Show texts typed on a UTF-8 command line become the Windows-1252 bytes
// that the saver draws, and back again for the terminal.

#include <gtest/gtest.h>

#include <sstream>

#include "saver/show/ShowFile.h"
#include "tests/unit/ShowmakerFixtures.h"
#include "tools/showmaker/ShowTool.h"
#include "tools/showmaker/WindowsText.h"

namespace {

// Checks how UTF-8 text becomes one-byte Windows-1252 text, first by calling the converters
// directly and then through RunShowmaker. The table cases fix which input is converted, passed
// through or refused. The command tests write a small JPEG, run create on it, read the stored
// texts back with the show-file readers and then run info on the same file, so both directions are
// covered.
struct TextCase {
    const char* name;
    std::string utf8;
    bool mapped;
    std::string windows;  // the bytes, or the unmapped character
};

// GoogleTest finds this through the argument's namespace, so it must stay beside TextCase. It
// prints the case name instead of raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Text that is not well-formed UTF-8 comes back unchanged, with success: in \xC9t\xE9 the lead
// byte C9 needs a continuation byte, and t is none. A hex escape swallows any hex digits that
// follow it, so a new case must not put a digit or a letter from a to f right behind one.
const TextCase kTexts[] = {
    {"Ascii", "Sea side 2026", true, "Sea side 2026"},
    {"Latin1", "\xC3\x89t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich", true, "\xC9t\xE9 \xE0 Z\xFCrich"},
    {"TheRowAbove0x80", "\xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xB8", true, "\x80 \x96 \x93q\x94 \x9F"},
    {"NotInTheCodePage", "Tokyo \xE4\xB8\xAD", false, "U+4E2D"},
    {"AlreadyWindowsText", "\xC9t\xE9", true, "\xC9t\xE9"},
    {"OverlongSlashIsNoUtf8", "a\xC0\xAF", true, "a\xC0\xAF"},
    {"CutSequenceIsNoUtf8", "ab\xE2\x82", true, "ab\xE2\x82"},
};

// The parameterized cases run as the suite Texts/Text; the plain TEST(Text, ...) cases form a
// separate suite and have no parameter.
class Text : public testing::TestWithParam<TextCase> {};

TEST_P(Text, BecomesWindows1252OrIsRefused) {
    const TextCase& c = GetParam();
    std::string converted, unmapped;
    ASSERT_EQ(Utf8ToWindows1252(c.utf8, converted, unmapped), c.mapped);
    EXPECT_EQ(c.mapped ? converted : unmapped, c.windows);
}

INSTANTIATE_TEST_SUITE_P(Texts, Text, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

TEST(Text, EveryPrintableByteSurvivesTheRoundTrip) {
    std::string all;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and never end the
    // loop.
    for (int b = 0x20; b <= 0xFF; ++b) all += static_cast<char>(b);
    std::string back, unmapped;
    ASSERT_TRUE(Utf8ToWindows1252(Windows1252ToUtf8(all), back, unmapped)) << unmapped;
    EXPECT_EQ(back, all);
    EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xE2\x82\xAC");
}

// The command line is UTF-8 (on Windows, made so from its wide form); the
// show file holds what the saver draws.
TEST(Text, TheCommandLineStoresWindowsText) {
    fixtures::Scratch scratch;
    const std::string picture = scratch / "p.jpg";
    fixtures::WriteBytes(picture, fixtures::Jpeg(fixtures::Quadrants(16, 16, fixtures::kRed, fixtures::kRed,
                                                                     fixtures::kBlue, fixtures::kBlue)));
    const std::string out = scratch / "t.dat";
    std::ostringstream o, e;
    ASSERT_EQ(RunShowmaker({"create", out, "--mode", "gallery", "--name", "Caf\xC3\xA9", "--banner",
                            "\xE2\x82\xAC 5", "-q", picture},
                           o, e),
              0)
        << e.str();
    char banner[layout::kBannerSize] = {};
    ASSERT_TRUE(ReadBanner(out.c_str(), banner));
    // The euro sign's three UTF-8 bytes E2 82 AC are stored as the single byte 80.
    EXPECT_EQ(std::string(banner, BannerLength(banner)), "\x80 5");
    std::string name, description;
    ASSERT_TRUE(ReadShowNameAndDescription(out.c_str(), name, description));
    EXPECT_EQ(name, "Caf\xE9");

    std::ostringstream shown, errors;
    EXPECT_EQ(RunShowmaker({"info", out}, shown, errors), 0) << errors.str();
    EXPECT_NE(shown.str().find("name:        Caf\xC3\xA9\n"), std::string::npos) << shown.str();

    std::ostringstream o2, e2;
    EXPECT_NE(RunShowmaker({"create", scratch / "u.dat", "--mode", "gallery", "--name", "\xE4\xB8\xAD", picture}, o2, e2), 0);
    // A nonzero result alone could come from another failure, so the message must name both the
    // option and the refused character.
    EXPECT_NE(e2.str().find("--name: U+4E2D"), std::string::npos) << e2.str();
}

TEST(Text, LineBreaksBecomeWhatWindowsBoxesShow) {
    // CR LF counts as one break, while a lone CR or LF each becomes CR LF. In "a\n\rb" the LF
    // comes first, so the two are separate breaks and give two pairs.
    const std::pair<std::string, std::string> cases[] = {
        {"one\ntwo", "one\r\ntwo"},     {"one\r\ntwo", "one\r\ntwo"}, {"one\rtwo", "one\r\ntwo"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"}, {"a\n\rb", "a\r\n\r\nb"},     {"no break", "no break"},
    };
    for (const auto& [given, stored] : cases) EXPECT_EQ(WithWindowsLineBreaks(given), stored) << given;
}

// `info --json` gives the stored Windows-1252 texts as UTF-8 JSON strings.
TEST(Text, InfoJsonHoldsTheTextsAsJsonStrings) {
    fixtures::Scratch scratch;
    const std::string picture = scratch / "p.jpg";
    fixtures::WriteBytes(picture, fixtures::Jpeg(fixtures::Quadrants(16, 16, fixtures::kRed, fixtures::kRed,
                                                                     fixtures::kBlue, fixtures::kBlue)));
    const std::string out = scratch / "j.dat";
    const std::string name = "Caf\xC3\xA9 \xE2\x80\x93 \xE2\x80\x9CSea\xE2\x80\x9D 5 \xE2\x82\xAC";  // Café – “Sea” 5 €
    std::ostringstream o, e;
    ASSERT_EQ(RunShowmaker({"create", out, "--mode", "gallery", "--name", name, "--banner", "Say \"hi\" \\ bye",
                            "--description", "one\ntwo\tthree", "-q", picture},
                           o, e),
              0)
        << e.str();
    std::string stored, description;
    ASSERT_TRUE(ReadShowNameAndDescription(out.c_str(), stored, description));
    EXPECT_EQ(description, "one\r\ntwo\tthree") << "stored with CR LF";

    std::ostringstream json, errors;
    ASSERT_EQ(RunShowmaker({"info", out, "--json"}, json, errors), 0) << errors.str();
    // The name can be searched for as it stands because it has no straight quote, backslash or
    // control character to escape; its other characters must appear as plain UTF-8.
    EXPECT_NE(json.str().find("\"name\": \"" + name + "\""), std::string::npos) << json.str();
    EXPECT_NE(json.str().find(R"("banner": "Say \"hi\" \\ bye")"), std::string::npos) << json.str();
    EXPECT_NE(json.str().find(R"("description": "one\u000d\u000atwo\u0009three")"), std::string::npos) << json.str();
}

}  // namespace
