/*
 * Checks three text routines of the settings dialog: restoring a scrambled note, forming a
 * settings key path from a show name, and putting that name into a title. Each writes into a
 * buffer of the caller's, and the tests go up to its last byte and one beyond. The routines differ
 * when text does not fit: the note and the title are cut, while the key path is left empty and
 * reported as failed. The note is checked both ways, since a scrambler written here must reproduce
 * the stored bytes and the routine must turn them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "saver/shell/ConfigText.h"

namespace {

constexpr char kNoteWording[] = "Thank you for choosing a screen saver made with Fotovane.";

// The inverse of the restoring routine, written out the other way round:
// reverse, swap the case of ASCII letters, 31 lower.
std::vector<unsigned char> Scramble(const std::string& text) {
    // Reads the text from its end, so the last character is stored first.
    std::vector<unsigned char> out(text.rbegin(), text.rend());
    // The case must be swapped before the shift, which moves letters out of the tested ranges: 'A'
    // becomes 'a' (97), then 66. The else keeps a letter just swapped from being swapped back.
    for (unsigned char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        else if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        c = static_cast<unsigned char>(c - 31);
    }
    // Added after the reversal and the shift, so the zero stays last and unchanged. A space
    // becomes 1, so the wording puts no earlier zero into the stored text.
    out.push_back(0);
    return out;
}

// The braces hold two pointers, which the vector takes as a range. sizeof counts the closing zero
// too, and needs kScrambledNote to be an array of single bytes.
std::vector<unsigned char> StoredNote() { return {kScrambledNote, kScrambledNote + sizeof kScrambledNote}; }

TEST(HeaderNote, TheStoredCopyRestoresToTheWordingOnEveryPaint) {
    ASSERT_EQ(std::strlen(kNoteWording), kNoteLength);
    const std::vector<unsigned char> expected = Scramble(kNoteWording);
    ASSERT_EQ(StoredNote(), expected) << "stored: the wording scrambled, with its zero";

    for (int paint = 0; paint < 2; ++paint) {
        char note[kNoteBufferSize];
        // Filled with a non-zero letter first, so zeros found behind the text must come from the
        // routine.
        std::memset(note, 'x', sizeof note);
        EXPECT_EQ(DescrambleNote(kScrambledNote, note), kNoteLength);
        EXPECT_STREQ(note, kNoteWording) << "paint " << paint;
        EXPECT_TRUE(std::all_of(note + kNoteLength, note + sizeof note, [](char c) { return c == 0; }))
            << "the rest of the buffer is zero";
        EXPECT_EQ(StoredNote(), expected) << "the stored copy is never changed (paint " << paint << ")";
    }
}

// `scrambled` is in stored order, so `restored` reads backwards against it.
struct NoteCase {
    const char* what;
    std::vector<unsigned char> scrambled;  // with its zero
    std::string restored;
};

const NoteCase kNoteCases[] = {
    // 'a'-31 = 'B': letters come back in swapped case; digits and signs stay.
    {"letters swap case, others stay", {'B' - 31, 'b' - 31, '7' - 31, '!' - 31, 0}, "!7Bb"},
    {"only ASCII letters change case", {0xC1 - 31, 'z' - 31, 0}, std::string("Z") + '\xC1'},
    // 0xE1 + 31 wraps to 0: the text ends there, the rest is never read.
    {"a byte that becomes zero ends the text", {'q' - 31, 0xE1, 'r' - 31, 0}, "Q"},
    {"the empty text", {0}, ""},
};

class NoteCases : public testing::TestWithParam<NoteCase> {};

// The returned length must agree with the text up to its zero, also when a wrapped byte ends it
// early.
TEST_P(NoteCases, Restore) {
    const NoteCase& c = GetParam();
    char note[kNoteBufferSize];
    EXPECT_EQ(DescrambleNote(c.scrambled.data(), note), c.restored.size());
    EXPECT_EQ(std::string(note), c.restored);
}

INSTANTIATE_TEST_SUITE_P(HeaderNote, NoteCases, testing::ValuesIn(kNoteCases));

// The source is 40 bytes longer than the buffer and has no zero, so only the buffer's size can end
// the loop. One byte is kept for the closing zero.
TEST(HeaderNote, AStoredTextWithoutZeroStopsAtTheBuffer) {
    const std::vector<unsigned char> unterminated(kNoteBufferSize + 40, 'a' - 31);
    char note[kNoteBufferSize];
    EXPECT_EQ(DescrambleNote(unterminated.data(), note), kNoteBufferSize - 1);
    EXPECT_EQ(std::string(note), std::string(kNoteBufferSize - 1, 'A'));
}

// The name goes in unchanged, with its spaces and '&'. An empty name is accepted and leaves the
// prefix with its closing backslash.
TEST(SettingsKeyPath, IsThePrefixAndTheShowName) {
    char path[300];
    EXPECT_TRUE(FormSettingsKeyPath("Ocean & Sky", path, sizeof path));
    EXPECT_STREQ(path, "Software\\Orlenbrook\\Made with Fotovane\\Ocean & Sky");
    EXPECT_TRUE(FormSettingsKeyPath("", path, sizeof path));
    EXPECT_STREQ(path, "Software\\Orlenbrook\\Made with Fotovane\\");
}

TEST(SettingsKeyPath, FitsIn255CharactersOrThereIsNone) {
    // What the prefix leaves of the 255 characters. A name of exactly this length fits and one
    // more fails, although the 300-byte buffer could hold both.
    const std::size_t room = kMaxSettingsKeyPath - std::strlen(kSettingsKeyPrefix);
    char path[300];
    EXPECT_TRUE(FormSettingsKeyPath(std::string(room, 'n').c_str(), path, sizeof path));
    EXPECT_EQ(std::strlen(path), 255u);
    EXPECT_FALSE(FormSettingsKeyPath(std::string(room + 1, 'n').c_str(), path, sizeof path));
    EXPECT_STREQ(path, "") << "never a cut name: that would be another show's key";
    // The other limit: the prefix alone is longer than 20 bytes, so here the buffer decides and
    // not the 255.
    char small[20];
    EXPECT_FALSE(FormSettingsKeyPath("x", small, sizeof small));
    EXPECT_STREQ(small, "");
}

struct TitleCase {
    const char* format;
    std::string name;
    std::string title;
    bool whole;
};

// " Screen Saver" has 13 characters: 246 + 13 = 259 just fits beside the closing zero, while 247
// loses the last letter. A name of 400 fills the title by itself.
const TitleCase kTitleCases[] = {
    {"%s Screen Saver", "Ocean", "Ocean Screen Saver", true},
    {"%s Screen Saver", "Tom & Jerry", "Tom & Jerry Screen Saver", true},
    {"%s Screen Saver", "100%s %d", "100%s %d Screen Saver", true},  // the name is never a format
    {"%s Screen Saver", "", " Screen Saver", true},
    {"Screen Saver", "Ocean", "Screen Saver", true},
    {"%s Screen Saver", std::string(246, 'n'), std::string(246, 'n') + " Screen Saver", true},
    {"%s Screen Saver", std::string(247, 'n'), std::string(247, 'n') + " Screen Save", false},
    {"%s Screen Saver", std::string(400, 'n'), std::string(259, 'n'), false},
};

class TitleCases : public testing::TestWithParam<TitleCase> {};

// A cut title is still usable text with its zero; the false result only tells that something is
// missing.
TEST_P(TitleCases, FitIn259Characters) {
    const TitleCase& c = GetParam();
    char title[260];
    EXPECT_EQ(FormatTitle(c.format, c.name.c_str(), title, sizeof title), c.whole);
    EXPECT_EQ(std::string(title), c.title);
}

INSTANTIATE_TEST_SUITE_P(Title, TitleCases, testing::ValuesIn(kTitleCases));

}  // namespace
