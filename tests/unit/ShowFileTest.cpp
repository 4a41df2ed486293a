/*
 * Checks the show file layout from both sides: `ComposeShow` turns a `ShowContent` into bytes, a
 * `ScratchFile` puts them on disk, and the saver's readers take them back. Several tests change or
 * cut the bytes in between, so the readers also meet files that the writer does not produce. The
 * numbers follow one layout: banner from 3584, settings from 5632 to 5649, name length at 5650,
 * name from 5652, two bytes of description length, description, picture table. Each `ShowFile` is
 * declared after its `ScratchFile` and is therefore destroyed before the path is removed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "saver/show/ShowFile.h"
#include "tests/support/TempPath.h"
#include "tools/showmaker/ShowWriter.h"

namespace {

// A show file of the test's own, removed again when the test ends.
class ScratchFile {
public:
    explicit ScratchFile(const std::vector<std::uint8_t>& bytes) {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterized test has a slash in its name, as in "TheTableFollowsTheTwoTexts/0",
        // which would point into a folder that does not exist.
        for (char& c : name)
            if (c == '/') c = '_';
        path = test_support::TempPath(name + ".dat").string();
        // The stream is local, so it is flushed and closed when the constructor ends, before a
        // reader opens the path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~ScratchFile() { std::filesystem::remove(path); }
    const char* Path() const { return path.c_str(); }

private:
    std::string path;
};

std::vector<std::uint8_t> Compose(const ShowContent& content) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT can return only from a void function. After a failure
    // the bytes still go back to the caller.
    EXPECT_TRUE(ComposeShow(content, bytes, error)) << error;
    return bytes;
}

TEST(ShowFile, SettingsLieAtTheirOffsetsWithTheirSignedness) {
    ShowContent content;
    content.settings.faceCount = 6;
    content.settings.pictureCount = 0x01020304;
    content.settings.extraCopies = 2;
    content.settings.distanceIndex = 3;
    content.settings.orbitOn = 1;
    content.settings.orbitStep = -7;
    content.settings.spinXStep = -3;
    content.settings.spinYStep = 127;
    content.settings.spinZStep = -128;
    content.settings.slowMotion = 1;
    content.settings.keepOrder = 1;
    content.settings.galleryTilt = -20;
    // The writer stores a negative delay as given; the refusal of one belongs to the command line.
    content.settings.pageDelay = -1;
    content.settings.pageStep = -5;
    content.settings.titleFirst = 1;
    const auto bytes = Compose(content);

    // pictureCount is little-endian at the odd offset 5633.
    EXPECT_EQ(bytes[5632], 6);
    EXPECT_EQ(bytes[5633], 0x04);
    EXPECT_EQ(bytes[5636], 0x01);
    EXPECT_EQ(bytes[5641], 0xFD);  // spinXStep -3
    EXPECT_EQ(bytes[5649], 1);     // titleFirst, the last field

    ScratchFile file(bytes);
    ShowFile show(file.Path());
    const ShowSettings s = ReadShowSettings(show);
    EXPECT_EQ(s.faceCount, 6);
    EXPECT_EQ(s.pictureCount, 0x01020304);
    EXPECT_EQ(s.extraCopies, 2);
    EXPECT_EQ(s.distanceIndex, 3);
    EXPECT_EQ(s.orbitOn, 1);
    EXPECT_EQ(s.orbitStep, -7);
    EXPECT_EQ(s.spinXStep, -3);
    EXPECT_EQ(s.spinYStep, 127);
    EXPECT_EQ(s.spinZStep, -128);
    EXPECT_EQ(s.slowMotion, 1);
    EXPECT_EQ(s.keepOrder, 1);
    EXPECT_EQ(s.galleryTilt, -20);
    EXPECT_EQ(s.pageDelay, -1);
    EXPECT_EQ(s.pageStep, -5);
    EXPECT_EQ(s.titleFirst, 1);
}

struct TextCase {
    std::string name;
    std::string description;
    // 5652 + N + 2 + D for a name of N and a description of D bytes: the second case has 15 bytes
    // of description, hence 5654 + 15.
    long tableOffset;
};

class ShowTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ShowTextTest, TheTableFollowsTheTwoTexts) {
    const TextCase& c = GetParam();
    ShowContent content;
    content.settings.faceCount = 2;
    content.name = c.name;
    content.description = c.description;
    content.pictures = {std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}, std::nullopt};
    ScratchFile file(Compose(content));

    ShowFile show(file.Path());
    const ShowHead head = ReadShowHead(show);
    EXPECT_EQ(head.name, c.name);
    EXPECT_EQ(head.pictureTableOffset, c.tableOffset);
    // The table has 8 bytes for each entry, so two entries put the first picture 16 bytes behind
    // its start. An entry without a picture has offset 0.
    EXPECT_EQ(ReadPictureOffset(show, head.pictureTableOffset, 0), c.tableOffset + 16);
    EXPECT_EQ(ReadPictureOffset(show, head.pictureTableOffset, 1), 0);

    std::string name, description;
    ASSERT_TRUE(ReadShowNameAndDescription(file.Path(), name, description));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(description, c.description);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShowTextTest,
                         testing::Values(TextCase{"Ocean Show", "", 5664},  // N = 10, D = 0
                                         TextCase{"", "Waves\r\nand sand", 5654 + 15},
                                         TextCase{"", "", 5654}));

TEST(ShowFile, ATextEndsAtItsFirstZeroByte) {
    ShowContent content;
    content.name = std::string("Ocean\0Tail", 10);
    ScratchFile file(Compose(content));
    ShowFile show(file.Path());
    const ShowHead head = ReadShowHead(show);
    EXPECT_EQ(head.name, "Ocean");
    // The table is found by the stored length of 10, not by the 5 characters that are delivered:
    // 5652 + 10 + 2 = 5664.
    EXPECT_EQ(head.pictureTableOffset, 5664);
}

TEST(Banner, FillingAllItsBytesEndsWithTheField) {
    ShowContent content;
    content.banner = std::string(layout::kBannerSize, 'B');
    auto bytes = Compose(content);
    bytes[5632] = 'X';  // the byte right behind the field is not part of the banner
    ScratchFile file(bytes);
    char banner[layout::kBannerSize] = {};
    ASSERT_TRUE(ReadBanner(file.Path(), banner));
    EXPECT_EQ(BannerLength(banner), layout::kBannerSize);
    EXPECT_EQ(banner[layout::kBannerSize - 1], 'B');
}

TEST(Banner, AShortFileDeliversWhatItHolds) {
    ShowContent content;
    content.banner = std::string(1000, 'b');
    auto bytes = Compose(content);
    bytes.resize(4000);  // 416 bytes of the banner field
    {
        // Both files of this test get the same path, so the inner block removes the first before
        // the second is written.
        ScratchFile file(bytes);
        char banner[layout::kBannerSize] = {};
        ASSERT_TRUE(ReadBanner(file.Path(), banner));
        EXPECT_EQ(BannerLength(banner), 416u);
    }
    // The file now ends exactly where the banner field starts. That is an empty banner, not a
    // failure.
    bytes.resize(3584);
    ScratchFile file(bytes);
    char banner[layout::kBannerSize] = {};
    ASSERT_TRUE(ReadBanner(file.Path(), banner));
    EXPECT_EQ(BannerLength(banner), 0u);
}

TEST(Banner, AMissingFileIsReported) {
    char banner[layout::kBannerSize] = {};
    EXPECT_FALSE(ReadBanner("no-such-folder/no-such-show.dat", banner));
}

// A file that ends inside the fields the scene reads: zeros, never a read
// outside a buffer.
TEST(ShowFile, EndingInsideTheFieldsReadsAsZero) {
    ShowContent content;
    content.settings.faceCount = 6;
    content.settings.spinXStep = 9;
    content.name = std::string(300, 'n');
    auto bytes = Compose(content);
    // The cuts fall inside `pictureCount`, inside the name length and 48 bytes into the 300-byte
    // name.
    for (const std::size_t length : {std::size_t{5635}, std::size_t{5651}, std::size_t{5700}}) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        ScratchFile file(cut);
        ShowFile show(file.Path());
        const ShowHead head = ReadShowHead(show);
        EXPECT_EQ(head.settings.faceCount, 6);
        EXPECT_EQ(head.settings.spinXStep, length > 5641 ? 9 : 0) << length;
        EXPECT_LE(head.name.size(), length > 5652 ? length - 5652 : 0u) << length;
        EXPECT_EQ(ReadPictureOffset(show, head.pictureTableOffset, 5), 0);
    }
}

TEST(ShowWriter, RefusesABannerLongerThanItsField) {
    ShowContent content;
    content.banner = std::string(layout::kBannerSize + 1, 'x');
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(ComposeShow(content, bytes, error));
    EXPECT_NE(error.find("2048"), std::string::npos);
}

}  // namespace
