// Facetry.scr started full screen on shows of solid-colour pictures, one
// colour per picture entry, so a pixel of the frame tells which picture is
// where; and once on real photos.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "tests/e2e/scene/SceneCapture.h"
#include "tests/e2e/scene/SceneShow.h"
#include "tests/e2e/support/E2E.h"

namespace {

using scene_e2e::BlackAt;
using scene_e2e::ColorAt;
using scene_e2e::Frame;
using scene_e2e::kEntryColors;
using scene_e2e::PixelsFromCentre;
using scene_e2e::Rgb;
using scene_e2e::RunningSaver;
using scene_e2e::ShowFolder;
using scene_e2e::SolidShow;

// Non-black pixels farther than `radius` from the centre in x or y.
int LitPixelsOutside(const Frame& frame, int radius) {
    int count = 0;
    for (int y = 0; y < frame.height; y += 2)
        for (int x = 0; x < frame.width; x += 2) {
            if (std::abs(x - frame.width / 2) <= radius && std::abs(y - frame.height / 2) <= radius) continue;
            if (!scene_e2e::IsBlack(frame.At(x, y))) ++count;
        }
    return count;
}

TEST(SceneShapes, TheCubeShowsPictureZeroOnAFrontOfFourUnitsAtTwelve) {
    const ShowFolder show("Cube Show", SolidShow(6, 6));
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame frame = saver.FirstFrame("scene-cube");
    ASSERT_FALSE(frame.Empty()) << "no frame could be read";
    const int cx = frame.width / 2, cy = frame.height / 2;
    EXPECT_TRUE(ColorAt(frame, cx, cy, kEntryColors[0]));
    // The front face lies 10 units from the eye: its edges 2 units off the axis.
    const int half = static_cast<int>(PixelsFromCentre(2, 10, frame.height));
    for (int inside : {half - 6}) {
        EXPECT_TRUE(ColorAt(frame, cx + inside, cy, kEntryColors[0]));
        EXPECT_TRUE(ColorAt(frame, cx - inside, cy, kEntryColors[0]));
        EXPECT_TRUE(ColorAt(frame, cx, cy + inside, kEntryColors[0]));
        EXPECT_TRUE(ColorAt(frame, cx, cy - inside, kEntryColors[0]));
        EXPECT_TRUE(ColorAt(frame, cx + inside, cy - inside, kEntryColors[0]));
    }
    const int outside = half + 6;
    EXPECT_TRUE(BlackAt(frame, cx + outside, cy));
    EXPECT_TRUE(BlackAt(frame, cx - outside, cy));
    EXPECT_TRUE(BlackAt(frame, cx, cy + outside));
    EXPECT_TRUE(BlackAt(frame, cx, cy - outside));
    EXPECT_EQ(LitPixelsOutside(frame, half + 4), 0) << "no other face shows";
}

TEST(SceneShapes, ThePanelShowsPictureZeroOnItsFront) {
    const ShowFolder show("Panel Show", SolidShow(2, 2));
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame frame = saver.FirstFrame("scene-panel");
    ASSERT_FALSE(frame.Empty());
    const int cx = frame.width / 2, cy = frame.height / 2;
    const int half = static_cast<int>(PixelsFromCentre(2, 12, frame.height));
    EXPECT_TRUE(ColorAt(frame, cx, cy, kEntryColors[0]));
    EXPECT_TRUE(ColorAt(frame, cx + half - 6, cy + half - 6, kEntryColors[0]));
    EXPECT_TRUE(BlackAt(frame, cx + half + 6, cy));
}

TEST(SceneShapes, ThePyramidShowsPictureZeroOnItsFrontSide) {
    const ShowFolder show("Pyramid Show", SolidShow(5, 5));
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame frame = saver.FirstFrame("scene-pyramid");
    ASSERT_FALSE(frame.Empty());
    const int cx = frame.width / 2, cy = frame.height / 2;
    EXPECT_TRUE(ColorAt(frame, cx, cy, kEntryColors[0]));
    // Low on the front side it is wide, near the apex narrow: a square's
    // upper corner is black, its lower part the picture.
    const int upper = static_cast<int>(PixelsFromCentre(1.5, 11.75, frame.height));
    EXPECT_TRUE(BlackAt(frame, cx + upper, cy - upper));
    EXPECT_TRUE(BlackAt(frame, cx - upper, cy - upper));
    const int low = static_cast<int>(PixelsFromCentre(1.0, 10.5, frame.height));
    EXPECT_TRUE(ColorAt(frame, cx - low, cy + low, kEntryColors[0]));
    EXPECT_TRUE(ColorAt(frame, cx + low, cy + low, kEntryColors[0]));
}

TEST(SceneShapes, AFrontWithoutAPictureIsDrawnUntexturedInItsLitColour) {
    ShowContent content = SolidShow(6, 6);
    content.pictures[0] = std::nullopt;
    const ShowFolder show("Blank Front", content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame frame = saver.FirstFrame("scene-blank-front");
    ASSERT_FALSE(frame.Empty());
    const Rgb centre = frame.At(frame.width / 2, frame.height / 2);
    // The default material under a light straight in front: a light grey,
    // not any picture's colour.
    EXPECT_GT(centre.red, 150);
    EXPECT_LT(std::abs(centre.red - centre.green), 8);
    EXPECT_LT(std::abs(centre.red - centre.blue), 8);
}

// A picture of 65500 x 256 is decoded whole (just under 16 Mpixel); its
// texture edge, at most 4096, is one the GL takes, so the panel's back shows
// it as it turns to the viewer, not a face in its lit grey.
TEST(SceneShapes, APanelsVeryWideBackPictureShowsWhenItTurnsToTheViewer) {
    ShowContent content = SolidShow(2, 2);
    content.pictures[1] = scene_e2e::SolidJpeg(65500, 256, kEntryColors[1]);
    content.settings.spinYStep = 90;
    content.settings.slowMotion = 1;
    const ShowFolder show("Wide Back", content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    ASSERT_FALSE(saver.FirstFrame("scene-wide-back").Empty());
    bool front = false, back = false, other = false;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 6000) {
        const Frame frame = saver.Capture();
        ASSERT_FALSE(frame.Empty());
        const Rgb p = frame.At(frame.width / 2, frame.height / 2);
        if (scene_e2e::Near(p, kEntryColors[0]))
            front = true;
        else if (scene_e2e::Near(p, kEntryColors[1]))
            back = true;
        else if (!scene_e2e::IsBlack(p))  // edge-on the panel leaves the centre black
            other = true;
        e2e::Pump(150);
    }
    EXPECT_TRUE(front) << "the front never faced the viewer";
    EXPECT_TRUE(back) << "the back never showed its picture";
    EXPECT_FALSE(other) << "a face showed neither picture (untextured)";
}

TEST(SceneShapes, TheFarthestDistanceDrawsTheCubeSmaller) {
    ShowContent content = SolidShow(6, 6);
    content.settings.distanceIndex = 3;
    const ShowFolder show("Far Cube", content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame frame = saver.FirstFrame("scene-cube-far");
    ASSERT_FALSE(frame.Empty());
    const int cx = frame.width / 2, cy = frame.height / 2;
    const int half = static_cast<int>(PixelsFromCentre(2, 30, frame.height));
    EXPECT_TRUE(ColorAt(frame, cx, cy, kEntryColors[0]));
    EXPECT_TRUE(ColorAt(frame, cx + half - 4, cy, kEntryColors[0]));
    EXPECT_TRUE(BlackAt(frame, cx + half + 5, cy)) << "the near cube would still cover this pixel";
    EXPECT_EQ(LitPixelsOutside(frame, half + 3), 0);
}

TEST(SceneShapes, TwoExtraCopiesAreDrawnAwayFromTheCentre) {
    ShowContent content = SolidShow(6, 6);
    content.settings.extraCopies = 2;
    const ShowFolder show("Copies Cube", content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame frame = saver.FirstFrame("scene-cube-copies");
    ASSERT_FALSE(frame.Empty());
    const int cx = frame.width / 2, cy = frame.height / 2;
    EXPECT_TRUE(ColorAt(frame, cx, cy, kEntryColors[0])) << "the main cube stays in the centre";
    const int half = static_cast<int>(PixelsFromCentre(2, 10, frame.height));
    // The second copy circles in the view plane 7 units out: whatever the
    // orbit's tilt, a good part of it is on screen.
    EXPECT_GT(LitPixelsOutside(frame, half + 4), 2000);
}

TEST(SceneGallery, TheTurningPageCoversTheRightHalfWithPictureZero) {
    const ShowFolder show("Gallery Show", SolidShow(0, 6));
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame frame = saver.FirstFrame("scene-gallery");
    ASSERT_FALSE(frame.Empty());
    const int cx = frame.width / 2, cy = frame.height / 2;
    // The projection keeps pixels square: across as many pixels per unit as up.
    const int pageWidth = static_cast<int>(PixelsFromCentre(4, 8, frame.height));
    const int pageHalfHeight = static_cast<int>(PixelsFromCentre(2, 8, frame.height));
    EXPECT_TRUE(ColorAt(frame, cx + 8, cy, kEntryColors[0]));
    EXPECT_TRUE(ColorAt(frame, cx + pageWidth - 8, cy, kEntryColors[0]));
    EXPECT_TRUE(ColorAt(frame, cx + pageWidth / 2, cy - pageHalfHeight + 6, kEntryColors[0]));
    EXPECT_TRUE(BlackAt(frame, cx + pageWidth + 8, cy));
    EXPECT_TRUE(BlackAt(frame, cx + pageWidth / 2, cy - pageHalfHeight - 8));
    // Nothing rests on the left before the first page has turned.
    for (int x = 0; x < cx - 4; x += 4)
        for (int y = 0; y < frame.height; y += 4) ASSERT_TRUE(BlackAt(frame, x, y));
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The mean colours of a photo's four quarters (top left, top right,
// bottom left, bottom right), as ImageMagick decodes it.
std::vector<Rgb> QuarterMeans(const std::string& unixPhoto) {
    const std::string out = scene_e2e::UnixTempPath("quarters.rgb");
    std::vector<Rgb> means;
    if (!scene_e2e::RunUnixShell("convert " + unixPhoto + " -resize 2x2! -depth 8 rgb:" + out)) return means;
    const std::vector<std::uint8_t> bytes = ReadWholeFile(scene_e2e::WindowsPathOfUnix(out));
    DeleteFileA(scene_e2e::WindowsPathOfUnix(out).c_str());
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) means.push_back(Rgb{bytes[i], bytes[i + 1], bytes[i + 2]});
    return means;
}

Rgb MeanOver(const Frame& frame, int left, int top, int right, int bottom) {
    double sum[3] = {};
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const Rgb p = frame.At(x, y);
            sum[0] += p.red;
            sum[1] += p.green;
            sum[2] += p.blue;
            ++count;
        }
    return Rgb{static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count), static_cast<int>(sum[2] / count)};
}

// The front face is the photo stretched onto the square: each of its
// quarters has the colour of the photo's same quarter (a flip or a mirror
// image would swap them), and it is a picture, not a flat colour.
void ExpectFrontShowsPhoto(const Frame& frame, const std::string& unixPhoto) {
    const int cx = frame.width / 2, cy = frame.height / 2;
    const int half = static_cast<int>(PixelsFromCentre(2, 10, frame.height)) - 4;
    const std::vector<Rgb> photo = QuarterMeans(unixPhoto);
    ASSERT_EQ(photo.size(), 4u);
    const Rgb face[4] = {MeanOver(frame, cx - half, cy - half, cx, cy), MeanOver(frame, cx, cy - half, cx + half, cy),
                         MeanOver(frame, cx - half, cy, cx, cy + half), MeanOver(frame, cx, cy, cx + half, cy + half)};
    for (int q = 0; q < 4; ++q)
        EXPECT_TRUE(scene_e2e::Near(face[q], photo[static_cast<std::size_t>(q)], 25))
            << "quarter " << q << ": face " << face[q].red << "," << face[q].green << "," << face[q].blue
            << " photo " << photo[static_cast<std::size_t>(q)].red << "," << photo[static_cast<std::size_t>(q)].green
            << "," << photo[static_cast<std::size_t>(q)].blue;
    double squares = 0, sum = 0;
    int count = 0;
    for (int y = cy - half; y <= cy + half; y += 2)
        for (int x = cx - half; x <= cx + half; x += 2) {
            const double g = frame.At(x, y).green;
            sum += g;
            squares += g * g;
            ++count;
        }
    EXPECT_GT(std::sqrt(squares / count - (sum / count) * (sum / count)), 10.0) << "a photo has detail";
    EXPECT_EQ(LitPixelsOutside(frame, half + 8), 0);
}

TEST(ScenePhotos, ACubeOfRealPhotosShowsTheFirstOnItsFront) {
    const std::string folder = "/usr/share/backgrounds/mate/nature/";
    const char* photos[] = {"Garden.jpg", "Dune.jpg", "Wood.jpg", "Aqua.jpg", "Storm.jpg", "LadyBird.jpg"};
    ShowContent content;
    content.settings.faceCount = 6;
    for (const char* photo : photos) {
        std::vector<std::uint8_t> bytes = ReadWholeFile(scene_e2e::WindowsPathOfUnix(folder + photo));
        ASSERT_FALSE(bytes.empty()) << photo << " (mate-backgrounds)";
        content.pictures.emplace_back(std::move(bytes));
    }
    const ShowFolder show("Photo Cube", content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame frame = saver.FirstFrame("scene-photo-cube");
    ASSERT_FALSE(frame.Empty());
    ExpectFrontShowsPhoto(frame, folder + photos[0]);
}

// A photo of 6000 × 4000 (24 Mpixel) is decoded at half its size and shows
// like any other.
TEST(ScenePhotos, APhotoOf6000x4000ShowsOnTheCubesFront) {
    const std::string photo = scene_e2e::UnixTempPath("6000x4000.jpg");
    ASSERT_TRUE(scene_e2e::RunUnixShell("convert /usr/share/backgrounds/mate/nature/Garden.jpg -resize '6000x4000!' "
                                        "-quality 90 " + photo))
        << "ImageMagick could not make the photo";
    ShowContent content = SolidShow(6, 6);
    content.pictures[0] = ReadWholeFile(scene_e2e::WindowsPathOfUnix(photo));
    const std::vector<std::uint8_t>& bytes = *content.pictures[0];
    ASSERT_GT(bytes.size(), 100000u) << "no photo";
    const ShowFolder show("Large Photo", content);
    RunningSaver saver(show);
    ASSERT_TRUE(saver.Started());
    const Frame frame = saver.FirstFrame("scene-photo-6000x4000");
    ASSERT_FALSE(frame.Empty());
    ExpectFrontShowsPhoto(frame, photo);
    DeleteFileA(scene_e2e::WindowsPathOfUnix(photo).c_str());
}

}  // namespace
