// The warranty text as the resource compiler takes it into the saver.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Opened as binary, since text mode on Windows would turn CR LF into LF and change the size. A
// file that cannot be opened gives an empty string, which the size check then reports.
std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WarrantyText, Is1812BytesOfCapitalsWithCrLfLineEnds) {
    const std::string text = ReadAll(FACETRY_WARRANTY_TEXT);
    ASSERT_EQ(text.size(), 1812u);
    int lines = 0;
    // Both directions are checked, so each LF needs a CR before it and each CR an LF after it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
            ++lines;
        }
        if (text[i] == '\r') {
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    EXPECT_GT(lines, 10);
    EXPECT_EQ(text.find('\0'), std::string::npos) << "no terminating zero";
    // The cast is needed because islower is undefined for negative values, which a signed char
    // gives for bytes above 127.
    EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); }));
    EXPECT_NE(text.find("ORLENBROOK"), std::string::npos) << "names the maker";
    EXPECT_NE(text.find("LIMITED WARRANTY"), std::string::npos);
    EXPECT_NE(text.find("LIMITATION OF LIABILITY"), std::string::npos);
}

}  // namespace
