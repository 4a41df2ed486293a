/*
 * Tests how an uninstaller reads its install log, names the saver from the first entry, judges
 * which files it may delete and words its messages, and how the installing side writes that log.
 * ReadAll turns a log held in memory into texts and results, and both the reading tests and the
 * test that writes a log and reads it back go through it. ParseFirstEntry fills a SaverEntry, from
 * which the two key names are built. IsOwnFile and NamesTheSaver are judged against fixed
 * RemovalScope constants, one of which they share. The larger sets of inputs are tables, so a new
 * case is usually one more row.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/unit/MemoryLog.h"
#include "uninstaller/UninstallLog.h"

namespace {

using namespace std::string_literals;

// Every entry of a log as ReadLogEntry hands them out, with the results.
struct Entries {
    // Entry i has its text in texts[i] and its result in results[i]; ReadAll fills both together,
    // and the closing 0 goes into neither.
    std::vector<std::string> texts;
    std::vector<int> results;
};

// Calls ReadLogEntry until it returns 0. The guard stops after 100 calls, so a reader that never
// reports the end fails a comparison instead of hanging the run; a log used here should therefore
// hold fewer than 100 entries.
Entries ReadAll(const std::string& log) {
    MemoryLog file(log);
    Entries entries;
    // The size decides how much of a long run survives: the tests below expect 259 characters,
    // which is 260 bytes less the closing NUL.
    char buffer[kLogEntrySize];
    for (int guard = 0; guard < 100; ++guard) {
        const int result = ReadLogEntry(file, buffer, sizeof buffer);
        // Only 0 means the end. A cut entry gives -1 and a broken line kEntryBroken, and reading
        // goes on after both, so kEntryBroken must not be 0.
        if (result == 0) {
            EXPECT_EQ(buffer[0], '\0') << "no entry leaves the buffer empty";
            break;
        }
        entries.results.push_back(result);
        // Copies up to the first NUL. A NUL left inside an entry would shorten the text here, and
        // the comparison with the expected text would show it.
        entries.texts.emplace_back(buffer);
    }
    return entries;
}

struct LogCase {
    // Becomes the end of the test's name through the lambda below, so it may hold only letters,
    // digits and underscores and must be unique within its table.
    const char* what;
    // A std::string and not a C string, because some logs contain NUL bytes.
    std::string log;
    std::vector<std::string> entries;
};

class ReadLogEntryTest : public testing::TestWithParam<LogCase> {};

TEST_P(ReadLogEntryTest, SplitsAtControlCharacters) {
    const LogCase& c = GetParam();
    const Entries read = ReadAll(c.log);
    EXPECT_EQ(read.texts, c.entries);
    // Each result must equal the text's length, so this table can't take a case with a cut or
    // broken entry; those have tests of their own.
    for (std::size_t i = 0; i < read.texts.size(); ++i)
        EXPECT_EQ(read.results[i], static_cast<int>(read.texts[i].size())) << "the length of entry " << i;
}

const std::vector<std::string> kThree = {"C:\\Savers\\Ocean.scr", "C:\\Savers\\Ocean.dat", "C:\\Savers\\juk00001.mp3"};

// The explicit lengths 7 and 1 keep the NUL bytes in the strings. "\x7F" stands in a literal apart
// from the "C:" after it because C is a hex digit and would be read into the escape. The bytes E9
// and A0 are negative where char is signed, so a plain "less than blank" test would take them for
// control characters and split the name. The "lf" case also shows that a last entry needs no line
// break after it.
INSTANTIATE_TEST_SUITE_P(
    Logs, ReadLogEntryTest,
    testing::Values(
        LogCase{"crlf", "C:\\Savers\\Ocean.scr\r\nC:\\Savers\\Ocean.dat\r\nC:\\Savers\\juk00001.mp3\r\n", kThree},
        LogCase{"lf", "C:\\Savers\\Ocean.scr\nC:\\Savers\\Ocean.dat\nC:\\Savers\\juk00001.mp3", kThree},
        LogCase{"blank_lines", "C:\\Savers\\Ocean.scr\r\n\r\n\r\n\nC:\\Savers\\Ocean.dat\r\n\r\nC:\\Savers\\juk00001.mp3\r\n\r\n",
                kThree},
        LogCase{"leading_controls", std::string("\x01\t\x1F\x7F\0\r\n", 7) + "C:\\Savers\\Ocean.scr\n\x7F" +
                                        "C:\\Savers\\Ocean.dat\r" + std::string("\0", 1) + "C:\\Savers\\juk00001.mp3",
                kThree},
        LogCase{"spaces_and_high_bytes", "C:\\Program Files\\Savers\\Ocean.dat\r\nC:\\Caf\xE9 \xA0x.txt\r\n",
                {"C:\\Program Files\\Savers\\Ocean.dat", "C:\\Caf\xE9 \xA0x.txt"}},
        LogCase{"empty", "", {}}, LogCase{"line_breaks_only", "\r\n\r\n\n\r", {}}),
    [](const testing::TestParamInfo<LogCase>& p) { return std::string(p.param.what); });

// A control character inside a line would split it into two names, the
// second one relative: the whole line names nothing and reads as broken,
// each control character shown as "?".
TEST(ReadLogEntry, ALineWithAControlCharacterInsideIsBrokenAndTakenWhole) {
    // The s suffix keeps the text after the NUL; as a plain literal the line would end at "a.txt"
    // and lose its CR LF as well.
    const Entries read = ReadAll("C:\\Savers\\Ocean.scr\r\n" + "C:\\Savers\\a.txt\0rel.txt\r\n"s +
                                 "C:\\Savers\\b\tc.txt\x7F\r\nC:\\Savers\\Ocean.dat\r\n");
    // Control characters before a line's first ordinary character are skipped, as
    // "leading_controls" shows, but from there to the line break each one marks the line as
    // broken. That includes the 7F right before the CR, hence the "?" at the end of
    // "C:\Savers\b?c.txt?".
    EXPECT_EQ(read.texts, (std::vector<std::string>{"C:\\Savers\\Ocean.scr", "C:\\Savers\\a.txt?rel.txt",
                                                    "C:\\Savers\\b?c.txt?", "C:\\Savers\\Ocean.dat"}));
    // 19 is the length of "C:\Savers\Ocean.scr". The good entries on either side show that a
    // broken line neither ends the reading nor spoils its neighbours.
    EXPECT_EQ(read.results, (std::vector<int>{19, kEntryBroken, kEntryBroken, 19}));
}

// The -1 is what tells a cut text from a whole entry of 259 characters; without it the shortened
// text could pass for the name of a file. Here 300 - 259 = 41 characters have to be skipped, or
// they would come back as an entry of their own ending in ".txt".
TEST(ReadLogEntry, KeepsTheFirst259CharactersOfALongerRunAndSkipsTheRest) {
    const std::string longEntry = "C:\\" + std::string(293, 'a') + ".txt";  // 300 characters
    ASSERT_EQ(longEntry.size(), 300u);
    const Entries read = ReadAll(longEntry + "\r\nC:\\Savers\\Ocean.dat\r\n");
    ASSERT_EQ(read.texts.size(), 2u);
    EXPECT_EQ(read.results[0], -1);
    EXPECT_EQ(read.texts[0], longEntry.substr(0, 259));
    EXPECT_EQ(read.texts[1], "C:\\Savers\\Ocean.dat") << "the next entry starts after the whole long run";
    EXPECT_EQ(read.results[1], 19);
}

// The two sides of the limit: 259 characters and the closing NUL fill the buffer exactly, while
// 260 leave no room for the NUL and count as cut. The second run also ends with the log and not
// with a line break.
TEST(ReadLogEntry, AnEntryThatJustFitsIsKeptWhole) {
    const std::string fits(259, 'b');
    const std::string fills(260, 'c');
    const Entries read = ReadAll(fits + "\n" + fills);
    ASSERT_EQ(read.texts.size(), 2u);
    EXPECT_EQ(read.results[0], 259);
    EXPECT_EQ(read.texts[0], fits);
    EXPECT_EQ(read.results[1], -1);
    EXPECT_EQ(read.texts[1], fills.substr(0, 259));
}

// Both calls use one buffer. Without a NUL after the fourth character, the second text would read
// "C:\xavers\Ocean.scr", with the tail of the first.
TEST(ReadLogEntry, ClearsWhatAnEarlierLongerEntryLeftInTheBuffer) {
    MemoryLog file("C:\\Savers\\Ocean.scr\r\nC:\\x");
    char buffer[kLogEntrySize];
    ASSERT_EQ(ReadLogEntry(file, buffer, sizeof buffer), 19);
    ASSERT_EQ(ReadLogEntry(file, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "C:\\x");
}

struct SwitchCase {
    const char* commandLine;
    bool silent;
};

class SilentSwitchTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(SilentSwitchTest, LooksOnlyAtTheFirstSlashOrElseTheFirstDash) {
    EXPECT_EQ(IsSilentMode(GetParam().commandLine), GetParam().silent) << '"' << GetParam().commandLine << '"';
}

// The character after the deciding slash or dash must be "s" in either case, and what follows it
// doesn't matter, so "/sy" is silent. In "-x /s" the slash wins though the dash comes first; in
// "/x -s" the slash has decided and the dash is not looked at. "-q -s" fails because only the
// first dash counts.
INSTANTIATE_TEST_SUITE_P(Switches, SilentSwitchTest,
                         testing::Values(SwitchCase{"/S", true}, SwitchCase{"/s", true}, SwitchCase{"-s", true},
                                         SwitchCase{"x /sy", true}, SwitchCase{"-x /s", true},
                                         SwitchCase{"/x -s", false}, SwitchCase{"", false},
                                         SwitchCase{"/", false}, SwitchCase{"s", false},
                                         SwitchCase{"-q -s", false}));

struct NameCase {
    const char* entry;
    const char* saverName;
    const char* uninstallKey;
    const char* settingsKey;
};

class SaverNamesTest : public testing::TestWithParam<NameCase> {};

TEST_P(SaverNamesTest, NameTheSaverAndItsTwoKeys) {
    const NameCase& c = GetParam();
    SaverEntry saver;
    ASSERT_TRUE(ParseFirstEntry(c.entry, saver)) << c.entry;
    EXPECT_EQ(saver.saverName, c.saverName);
    // The key takes a "P" after the name unless the entry's extension is ".scr", so a saver and a
    // program of the same name get separate uninstall keys.
    EXPECT_EQ(UninstallKeyName(saver), std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") +
                                           c.uninstallKey);
    // No "P" here: "Ocean.scr" and "Ocean.exe" share one settings key.
    EXPECT_EQ(SettingsKeyName(saver), std::string("Software\\Wendlecraft\\Made with Saverloom\\") + c.settingsKey);
    EXPECT_EQ(ConfirmationText(saver.saverName),
              std::string("Are you sure you want to completely remove ") + c.saverName +
                  " and all of its components?");
}

// The name lies between the last "." and the nearest "\" before it. In "C:\My.Savers\Ocean" the
// last "." is in the folder, so the name is "My", and what follows the dot is not "scr", which
// gives "MyP". The extension must match as a whole in any case: ".SCR" counts, ".scrx" and ".sc"
// don't. The "%" of "Deep 100%" must come through unchanged, in the keys and in the question to
// the user.
INSTANTIATE_TEST_SUITE_P(
    Entries, SaverNamesTest,
    testing::Values(NameCase{"C:\\Savers\\My.Ocean.scr", "My.Ocean", "My.Ocean", "My.Ocean"},
                    NameCase{"C:\\Savers\\Ocean.exe", "Ocean", "OceanP", "Ocean"},
                    NameCase{"C:\\Savers\\Ocean.SCR", "Ocean", "Ocean", "Ocean"},
                    NameCase{"C:\\Savers\\Ocean.Scr", "Ocean", "Ocean", "Ocean"},
                    NameCase{"C:\\Savers\\Ocean.scrx", "Ocean", "OceanP", "Ocean"},
                    NameCase{"C:\\Savers\\Ocean.sc", "Ocean", "OceanP", "Ocean"},
                    NameCase{"C:\\My.Savers\\Ocean", "My", "MyP", "My"},
                    NameCase{"D:\\Program Files\\Sea Life\\Deep 100%.scr", "Deep 100%", "Deep 100%", "Deep 100%"}));

class RefusedEntryTest : public testing::TestWithParam<const char*> {};

TEST_P(RefusedEntryTest, DoesNotNameASaver) {
    SaverEntry saver;
    EXPECT_FALSE(ParseFirstEntry(GetParam(), saver)) << GetParam();
}

// No ".", no "\" before the last ".", or an empty name that would turn both
// keys into their parent keys.
INSTANTIATE_TEST_SUITE_P(Entries, RefusedEntryTest,
                         testing::Values("C:\\Savers\\Ocean", "Ocean.scr", "C:Ocean.scr", "C:\\Savers\\.scr",
                                         "\\.exe"));

// Lead bytes of Shift-JIS (code page 932), as IsDBCSLeadByteEx tells them.
bool ShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// In Shift-JIS "\x95\x5C" is one character whose second byte is the code
// of "\"; "\x83\x41" and "\x83\x61" are two different characters whose
// second bytes look like "A" and "a".
const RemovalScope kInstalled{"C:\\Savers\\Ocean Show",
                              {"C:\\windows\\system32", "C:\\windows\\SysWOW64"},
                              "C:\\windows\\system32",
                              {"Ocean Show.scr", "OCEANS~1.SCR"}};
// A folder on a network share, so the server and share names have to match too.
const RemovalScope kOnAShare{"\\\\nas\\savers\\Ocean", {"C:\\windows\\system32"}, "C:\\windows\\system32", {"Ocean.scr"}};
// Code that walks this path byte by byte would take the final 5C for a separator and see a folder
// named by the lone byte 95.
const RemovalScope kOmote{"C:\\Savers\\\x95\x5C", {}, "C:\\Savers\\\x95\x5C", {"Ocean.scr"}};
// Folding case byte by byte would turn 61 into 41 and so match this folder with a different one.
const RemovalScope kKatakanaA{"C:\\Savers\\\x83\x41", {}, "C:\\Savers\\\x83\x41", {"Ocean.scr"}};

struct EntryCase {
    const char* what;
    std::string entry;
    // Points to one of the constants above, which outlive the tests; a temporary scope would not.
    const RemovalScope* scope;
    // Passed in so that the Shift-JIS cases give the same result whatever code page the machine
    // uses.
    IsLeadByte isLeadByte;
    bool own;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// EntryCase. Without it a failure would print the bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.what; }

class IsOwnFileTest : public testing::TestWithParam<EntryCase> {};

// An entry is own if it lies directly in the installation folder, under any file name, or directly
// in a listed system folder under one of the saver's listed names. Case is ignored. Anything else
// is refused, since a wrong yes would delete a file of someone else's while a wrong no only leaves
// one behind.
TEST_P(IsOwnFileTest, DeletesOnlyWhatTheSetupWrote) {
    const EntryCase& c = GetParam();
    // The entry is handed over with its length, so "nul_inside" arrives with the part after the
    // NUL, where a C string would look like the plain file "a.txt".
    EXPECT_EQ(IsOwnFile(c.entry, *c.scope, c.isLeadByte), c.own) << c.entry;
}

// Paths are compared as text and not resolved: "dot_dot_back_in" leads back into the folder and is
// still refused, as is the short folder name. Names ending in a blank or a dot are refused because
// Windows drops these and would open another file. In "dbcs_name_after_0x5c" the file name itself
// ends in the byte 5C, which is no separator, so the entry does have a file name;
// "dbcs_lead_byte_at_the_end" stops in the middle of a character.
INSTANTIATE_TEST_SUITE_P(
    Entries, IsOwnFileTest,
    testing::Values(
        EntryCase{"show_in_the_folder", "C:\\Savers\\Ocean Show\\Ocean Show.dat", &kInstalled, NoLeadBytes, true},
        EntryCase{"other_case", "c:\\SAVERS\\ocean show\\juk00001.mp3", &kInstalled, NoLeadBytes, true},
        EntryCase{"saver_in_system32", "C:\\windows\\system32\\Ocean Show.scr", &kInstalled, NoLeadBytes, true},
        EntryCase{"saver_in_syswow64", "C:\\WINDOWS\\SysWOW64\\ocean show.SCR", &kInstalled, NoLeadBytes, true},
        EntryCase{"saver_short_name", "C:\\windows\\system32\\OCEANS~1.SCR", &kInstalled, NoLeadBytes, true},
        EntryCase{"windows_file", "C:\\windows\\win.ini", &kInstalled, NoLeadBytes, false},
        EntryCase{"other_saver_in_system32", "C:\\windows\\system32\\Other.scr", &kInstalled, NoLeadBytes, false},
        EntryCase{"saver_name_other_extension", "C:\\windows\\system32\\Ocean Show.dll", &kInstalled, NoLeadBytes,
                  false},
        EntryCase{"saver_below_system32", "C:\\windows\\system32\\drivers\\Ocean Show.scr", &kInstalled, NoLeadBytes,
                  false},
        EntryCase{"dot_dot_escape", "C:\\Savers\\Ocean Show\\..\\..\\windows\\win.ini", &kInstalled, NoLeadBytes, false},
        EntryCase{"dot_dot_back_in", "C:\\Savers\\Ocean Show\\..\\Ocean Show\\Ocean Show.dat", &kInstalled, NoLeadBytes,
                  false},
        EntryCase{"dot", "C:\\Savers\\Ocean Show\\.\\Ocean Show.dat", &kInstalled, NoLeadBytes, false},
        EntryCase{"slashes", "C:\\Savers\\Ocean Show/../../windows/win.ini", &kInstalled, NoLeadBytes, false},
        EntryCase{"trailing_blank", "C:\\Savers\\Ocean Show\\Ocean Show.dat ", &kInstalled, NoLeadBytes, false},
        EntryCase{"trailing_dot", "C:\\Savers\\Ocean Show\\Ocean Show.dat.", &kInstalled, NoLeadBytes, false},
        EntryCase{"folder_with_trailing_blank", "C:\\Savers\\Ocean Show \\Ocean Show.dat", &kInstalled, NoLeadBytes,
                  false},
        EntryCase{"nul_inside", "C:\\Savers\\Ocean Show\\a.txt\0rel.txt"s, &kInstalled, NoLeadBytes,
                  false},
        EntryCase{"relative", "Ocean Show.dat", &kInstalled, NoLeadBytes, false},
        EntryCase{"relative_folder", "Savers\\Ocean Show\\Ocean Show.dat", &kInstalled, NoLeadBytes, false},
        EntryCase{"rooted_without_drive", "\\Savers\\Ocean Show\\Ocean Show.dat", &kInstalled, NoLeadBytes, false},
        EntryCase{"drive_relative", "C:Savers\\Ocean Show\\Ocean Show.dat", &kInstalled, NoLeadBytes, false},
        EntryCase{"short_folder_name", "C:\\Savers\\OCEANS~1\\Ocean Show.dat", &kInstalled, NoLeadBytes, false},
        EntryCase{"in_a_subfolder", "C:\\Savers\\Ocean Show\\Songs\\juk00001.mp3", &kInstalled, NoLeadBytes, false},
        EntryCase{"look_alike_folder", "C:\\Savers\\Ocean Show2\\x.dat", &kInstalled, NoLeadBytes, false},
        EntryCase{"the_folder_itself", "C:\\Savers\\Ocean Show", &kInstalled, NoLeadBytes, false},
        EntryCase{"no_file_name", "C:\\Savers\\Ocean Show\\", &kInstalled, NoLeadBytes, false},
        EntryCase{"doubled_backslash", "C:\\Savers\\Ocean Show\\\\x.dat", &kInstalled, NoLeadBytes, false},
        EntryCase{"unc_folder", "\\\\nas\\savers\\Ocean\\Ocean.dat", &kOnAShare, NoLeadBytes, true},
        EntryCase{"unc_other_share", "\\\\nas\\other\\Ocean\\Ocean.dat", &kOnAShare, NoLeadBytes, false},
        EntryCase{"unc_share_only", "\\\\nas\\savers", &kOnAShare, NoLeadBytes, false},
        EntryCase{"dbcs_folder_ending_in_0x5c", "C:\\Savers\\\x95\x5C\\Ocean.dat", &kOmote, ShiftJisLeadByte, true},
        EntryCase{"dbcs_name_after_0x5c", "C:\\Savers\\\x95\x5C\\\x95\x5C", &kOmote, ShiftJisLeadByte, true},
        EntryCase{"dbcs_dots_after_0x5c", "C:\\Savers\\\x95\x5C\\\x95\x5C..", &kOmote, ShiftJisLeadByte, false},
        EntryCase{"dbcs_lead_byte_at_the_end", "C:\\Savers\\\x95\x5C\\a\x95", &kOmote, ShiftJisLeadByte, false},
        EntryCase{"dbcs_trail_byte_case", "C:\\Savers\\\x83\x61\\Ocean.dat", &kKatakanaA, ShiftJisLeadByte, false},
        EntryCase{"dbcs_same_trail_byte", "C:\\Savers\\\x83\x41\\Ocean.dat", &kKatakanaA, ShiftJisLeadByte, true}),
    [](const testing::TestParamInfo<EntryCase>& p) { return std::string(p.param.what); });

struct CurrentSaverCase {
    const char* what;
    const char* value;
    bool theSaver;
};

class NamesTheSaverTest : public testing::TestWithParam<CurrentSaverCase> {};

// Narrower than IsOwnFile: the value must name the saver inside a system folder. The same file
// name in the installation folder, which IsOwnFile would accept, gives false here.
TEST_P(NamesTheSaverTest, InEitherSystemFolderLongOrShort) {
    EXPECT_EQ(NamesTheSaver(GetParam().value, kInstalled), GetParam().theSaver) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, NamesTheSaverTest,
    testing::Values(CurrentSaverCase{"long_system32", "C:\\WINDOWS\\system32\\Ocean Show.scr", true},
                    CurrentSaverCase{"short_syswow64", "C:\\windows\\SYSWOW64\\OCEANS~1.SCR", true},
                    CurrentSaverCase{"another_saver", "C:\\windows\\SysWOW64\\OTHERS~1.SCR", false},
                    CurrentSaverCase{"same_name_elsewhere", "C:\\Savers\\Ocean Show\\Ocean Show.scr", false},
                    CurrentSaverCase{"dot_dot", "C:\\windows\\system32\\..\\system32\\Ocean Show.scr", false},
                    CurrentSaverCase{"empty", "", false}),
    [](const testing::TestParamInfo<CurrentSaverCase>& p) { return std::string(p.param.what); });

// The box lists what stayed one to a line, up to ten; past that it counts
// the rest, so a log of thousands of files still fits a message box.
struct RemainsCase {
    std::size_t count;
    // Counts only lines that name a file, not the closing "and N more".
    std::size_t linesListed;
    const char* lastLine;
};

class RemainsTextTest : public testing::TestWithParam<RemainsCase> {};

TEST_P(RemainsTextTest, ListsTheFirstTenAndCountsTheRest) {
    std::vector<std::string> remains;
    // Numbering starts at 1, so the tenth and last line listed is "file10".
    for (std::size_t i = 1; i <= GetParam().count; ++i) remains.push_back("C:\\Savers\\file" + std::to_string(i));
    const std::string text = RemainsText(remains);
    // The heading ends in a line break and each line after it begins with one, which leaves a
    // blank line between heading and list.
    const std::string head = "Not all files associated with this program were deleted.  These are still there:\n";
    // rfind from position 0 can match only at the start, so this checks that the text begins with
    // the heading.
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    std::vector<std::string> lines;
    // At the top of each round "at" is on the line break before the next line. A break at the end
    // of the text would add an empty last line and fail the check of lastLine.
    for (std::size_t at = head.size(); at < text.size();) {
        ASSERT_EQ(text[at], '\n') << text;
        const std::size_t end = text.find('\n', at + 1);
        lines.push_back(text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
        at = end == std::string::npos ? text.size() : end;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "C:\\Savers\\file1");
    EXPECT_EQ(lines.back(), GetParam().lastLine);
    std::size_t listed = 0;
    // The comparison adds 1 or 0, so with 11 files there are 11 lines but only 10 are counted, the
    // last being "and 1 more".
    for (const std::string& line : lines) listed += line.rfind("C:\\Savers\\file", 0) == 0;
    EXPECT_EQ(listed, GetParam().linesListed);
}

// 10 and 11 are the two sides of the limit; 2500 - 10 gives the 2490. The count serves as the
// test's name, so no two cases may share one.
INSTANTIATE_TEST_SUITE_P(Counts, RemainsTextTest,
                         testing::Values(RemainsCase{1, 1, "C:\\Savers\\file1"},
                                         RemainsCase{10, 10, "C:\\Savers\\file10"},
                                         RemainsCase{11, 10, "and 1 more"},
                                         RemainsCase{2500, 10, "and 2490 more"}),
                         [](const testing::TestParamInfo<RemainsCase>& p) { return std::to_string(p.param.count); });

// What an installation writes, the uninstaller reads back entry for entry,
// and its first entry names the saver and its uninstall key.
struct WrittenLogCase {
    const char* what;
    std::vector<std::string> entries;
    std::string saverName;
};

class FormatInstallLogTest : public testing::TestWithParam<WrittenLogCase> {};

TEST_P(FormatInstallLogTest, ReadsBackEntryForEntry) {
    const WrittenLogCase& c = GetParam();
    std::string log, problem;
    // Has to stop the test on failure: the check after it takes the log's last two characters, and
    // on an empty log size() - 2 would wrap round and make substr throw.
    ASSERT_TRUE(FormatInstallLog(c.entries, log, problem)) << problem;
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n") << "every line ends in CR LF";
    EXPECT_EQ(ReadAll(log).texts, c.entries);
    SaverEntry saver;
    // Takes the entry from the input, which by now has been shown equal to the one read back.
    ASSERT_TRUE(ParseFirstEntry(c.entries.front().c_str(), saver));
    EXPECT_EQ(saver.saverName, c.saverName);
    EXPECT_TRUE(saver.isScr) << "the key carries no \"P\"";
}

// "longest_entry" has 3 + 252 + 4 = 259 characters, the most ReadLogEntry keeps whole. One more
// "a" makes the refused "too_long" case below.
INSTANTIATE_TEST_SUITE_P(
    Logs, FormatInstallLogTest,
    testing::Values(
        WrittenLogCase{"saver_show_songs_uninstaller",
                       {"C:\\WINDOWS\\system32\\Ocean.scr", "C:\\Program Files\\Ocean\\Ocean.dat",
                        "C:\\Program Files\\Ocean\\juk00001.wav", "C:\\Program Files\\Ocean\\uninstaller.exe"},
                       "Ocean"},
        WrittenLogCase{"ansi_name_with_blank",
                       {"C:\\WINDOWS\\system32\\Caf\xE9 Saver.scr", "C:\\Program Files\\Caf\xE9 Saver\\Caf\xE9 Saver.dat"},
                       "Caf\xE9 Saver"},
        WrittenLogCase{"longest_entry", {"C:\\" + std::string(252, 'a') + ".scr"}, std::string(252, 'a')}),
    [](const testing::TestParamInfo<WrittenLogCase>& p) { return std::string(p.param.what); });

struct BadLogCase {
    const char* what;
    std::vector<std::string> entries;
};

class FormatInstallLogRefusalTest : public testing::TestWithParam<BadLogCase> {};

TEST_P(FormatInstallLogRefusalTest, RefusesALogThatWouldNotReadBack) {
    // Starts out filled to show that a refusal clears the log, so a caller can't go on to write an
    // old or half-built one.
    std::string log = "old", problem;
    EXPECT_FALSE(FormatInstallLog(GetParam().entries, log, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_TRUE(log.empty());
}

// Each case is something the reader could not give back: an empty entry would vanish as a blank
// line, a line break would make two entries, a tab would read as broken, and 3 + 253 + 4 = 260
// characters would be cut. The last two are entries that ParseFirstEntry refuses, so the log would
// name no saver. Some faults sit in the second entry, to show that the first is not the only one
// checked.
INSTANTIATE_TEST_SUITE_P(
    Logs, FormatInstallLogRefusalTest,
    testing::Values(BadLogCase{"no_entries", {}},
                    BadLogCase{"empty_entry", {"C:\\S\\Ocean.scr", ""}},
                    BadLogCase{"line_break_inside", {"C:\\S\\Ocean.scr", "C:\\S\\a\nb.dat"}},
                    BadLogCase{"tab_inside", {"C:\\S\\Oc\tean.scr"}},
                    BadLogCase{"too_long", {"C:\\S\\Ocean.scr", "C:\\" + std::string(253, 'a') + ".dat"}},
                    BadLogCase{"first_without_folder", {"Ocean.scr", "C:\\S\\Ocean.dat"}},
                    BadLogCase{"first_without_name", {"C:\\S\\.scr"}}),
    [](const testing::TestParamInfo<BadLogCase>& p) { return std::string(p.param.what); });

}  // namespace
