#include <gtest/gtest.h>

#include <string>

#include "uninstaller/PathText.h"
#include "uninstaller/UninstallLog.h"

namespace {

// Lead bytes of Shift-JIS (code page 932), as IsDBCSLeadByteEx tells them.
bool ShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// In Shift-JIS "表" is 0x95 0x5C and "ソ" is 0x83 0x5C: their second byte
// is the code of "\".
#define OMOTE "\x95\x5C"
#define SO "\x83\x5C"

struct BackslashCase {
    const char* what;
    std::string text;
    IsLeadByte isLeadByte;
    std::size_t last;
};

class LastBackslashTest : public testing::TestWithParam<BackslashCase> {};

TEST_P(LastBackslashTest, SkipsTheTrailBytesOfTwoByteCharacters) {
    const BackslashCase& c = GetParam();
    EXPECT_EQ(LastBackslash(c.text, c.isLeadByte), c.last);
}

constexpr std::size_t npos = std::string::npos;

INSTANTIATE_TEST_SUITE_P(
    Texts, LastBackslashTest,
    testing::Values(
        BackslashCase{"plain_path", "C:\\Savers\\Ocean\\uninst.exe", ShiftJisLeadByte, 15},
        BackslashCase{"folder_ending_in_omote", "C:\\Savers\\" OMOTE, ShiftJisLeadByte, 9},
        BackslashCase{"omote_folder", "C:\\" OMOTE "\\uninst.exe", ShiftJisLeadByte, 5},
        BackslashCase{"so_then_file", "C:\\" SO SO "\\Ocean.scr", ShiftJisLeadByte, 7},
        BackslashCase{"only_omote", OMOTE, ShiftJisLeadByte, npos},
        // 0x95 0x95 is one character, so the 0x5C after it is a "\".
        BackslashCase{"pair_then_backslash", "\x95\x95\x5C", ShiftJisLeadByte, 2},
        // A half-width katakana (0xB1) is one byte.
        BackslashCase{"single_byte_kana", "C:\\\xB1\\x", ShiftJisLeadByte, 4},
        BackslashCase{"lead_byte_at_the_end", "C:\\a\\\x95", ShiftJisLeadByte, 4},
        BackslashCase{"empty", "", ShiftJisLeadByte, npos},
        // In a Western code page 0x95 is a character of its own.
        BackslashCase{"western_code_page", "C:\\Savers\\\x95\x5C", NoLeadBytes, 11}),
    [](const testing::TestParamInfo<BackslashCase>& p) { return std::string(p.param.what); });

struct ShiftJisEntry {
    const char* what;
    const char* entry;
    std::string saverName;
};

class ShiftJisFirstEntryTest : public testing::TestWithParam<ShiftJisEntry> {};

TEST_P(ShiftJisFirstEntryTest, NamesTheSaverByItsWholeFileName) {
    SaverEntry saver;
    ASSERT_TRUE(ParseFirstEntry(GetParam().entry, saver, ShiftJisLeadByte)) << GetParam().what;
    EXPECT_EQ(saver.saverName, GetParam().saverName);
    EXPECT_TRUE(saver.isScr);
    EXPECT_EQ(UninstallKeyName(saver), "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + GetParam().saverName);
}

INSTANTIATE_TEST_SUITE_P(Entries, ShiftJisFirstEntryTest,
                         testing::Values(ShiftJisEntry{"omote", "C:\\Savers\\" OMOTE ".scr", OMOTE},
                                         ShiftJisEntry{"omoteshi", "C:\\Savers\\" OMOTE "\x8E\x86.scr",
                                                       OMOTE "\x8E\x86"},
                                         ShiftJisEntry{"in_so_folder", "C:\\" SO "\\Ocean " SO ".scr", "Ocean " SO}),
                         [](const testing::TestParamInfo<ShiftJisEntry>& p) { return std::string(p.param.what); });

}  // namespace
