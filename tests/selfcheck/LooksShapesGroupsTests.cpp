// FILM PRINT, GRADE PASTE and SHAPES, and the test song handed on to the automatic plan.
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "FakeExporter.h"
#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "platform/av/MediaFile.h"
#include "selfcheck/ImportInTime.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/LooksShapesGroups.h"
#include "support/MediaFixtures.h"
#include "support/TestScreens.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(FilmPrint, TheLookMeetsItsSixSamples) {
    const auto errors = lookSampleErrors(filmPrintSamples());
    ASSERT_EQ(errors.size(), 6u);
    const double worst = worstLookError(errors);
    EXPECT_LT(worst, 0.002);
    EXPECT_TRUE(filmPrintPasses(worst));
    EXPECT_TRUE(filmPrintLine(worst).starts_with("FILM PRINT OK worst=0.00")) << filmPrintLine(worst);
    // Neither folder exists: the group has to work from its samples alone.
    CollectedRun collected("/nowhere", "/nowhere", SelfTestServices{});
    runFilmPrintGroup(collected.run);
    EXPECT_EQ(collected.lines, Lines{filmPrintLine(worst)});
    EXPECT_TRUE(collected.run.allPassed());
}

TEST(FilmPrint, OneChannelOffByTwoThousandthsFails) {
    // Shifts green by 0.0021 only where red is exactly 0.2. One channel of a sample just over the
    // limit of 0.002 must decide the verdict, as the worst error is taken and not the mean. If no
    // sample had that red, the first expectation on worst would fail.
    const auto offInGreen = [](const RGB& c) {
        RGB out = filmPrintPixelFunction(c);
        if (c[0] == 0.2) out[1] += 0.0021;
        return out;
    };
    const double worst = worstLookError(lookSampleErrors(filmPrintSamples(), offInGreen));
    EXPECT_GE(worst, 0.002);
    EXPECT_FALSE(filmPrintPasses(worst));
    EXPECT_TRUE(filmPrintLine(worst).starts_with("FILM PRINT FAIL worst=0.002")) << filmPrintLine(worst);
    // The verdict reads the value, not its four decimals.
    EXPECT_TRUE(filmPrintPasses(0.00196));
    // 0.00196 is printed as 0.0020, which looks like the limit, and still passes because it lies
    // below 0.002.
    EXPECT_EQ(filmPrintLine(0.00196), "FILM PRINT OK worst=0.0020");
    // No samples count as the largest error, so an empty list fails instead of passing unmeasured.
    EXPECT_EQ(worstLookError({}), 1.0);
}

TEST(GradePaste, SolidAndTitleTakeTheGradeOneUndoTakesItBack) {
    const GradePasteChecks checks = measureGradePaste();
    EXPECT_EQ(gradePasteLine(checks), "GRADE PASTE OK copy=true paste=true pasted=true undo=true");
    EXPECT_EQ(gradePasteLine({true, false, true, false}), "GRADE PASTE FAIL copy=true paste=false pasted=true undo=false");
}

TEST(GradePaste, SameGradeCountsTwoMissingAsEqual) {
    ColorGrade warm;
    warm.look = "Warm film";
    ColorGrade other = warm;
    other.tint = 1;
    // Two missing grades are the same grade. One missing grade differs from any present one,
    // whichever side it is on.
    EXPECT_TRUE(sameGrade(std::nullopt, std::nullopt));
    EXPECT_FALSE(sameGrade(warm, std::nullopt));
    EXPECT_FALSE(sameGrade(std::nullopt, warm));
    EXPECT_TRUE(sameGrade(warm, warm));
    EXPECT_FALSE(sameGrade(warm, other));
}

TEST(Shapes, VerdictAndLine) {
    // Nothing to compare, or byte counts that differ, gives 0, which the verdict treats as no
    // difference and so as a failure.
    EXPECT_EQ(leftVersusRight({}, {}), 0.0);
    EXPECT_EQ(leftVersusRight({1, 2}, {1, 2, 3}), 0.0);
    // The mean absolute difference over the bytes: (10 + 0 + 10 + 30) / 4 = 12.5.
    EXPECT_EQ(leftVersusRight({0, 0, 10, 30}, {10, 0, 0, 0}), 12.5);
    ShapesMeasurement m{{{0, 0, 10, 30}, 1080, 1920}, {{10, 0, 0, 0}, 1080, 1920}};
    EXPECT_EQ(shapesLine(m), "SHAPES OK size=(1080.0, 1920.0) leftVsRight=12.5");
    // Now the differences are 5, 0, 5 and 5, and 15 / 4 = 3.75 is too little: the two windows
    // would show nearly the same picture.
    m.right.bytes = {5, 0, 5, 25};
    EXPECT_EQ(shapesLine(m), "SHAPES FAIL size=(1080.0, 1920.0) leftVsRight=3.75");
    ShapesMeasurement unread;
    EXPECT_EQ(shapesLine(unread), "SHAPES FAIL size=(0.0, 0.0) leftVsRight=0.0");
    // The bytes of the passing case with the sides swapped, so only the size can be what refuses
    // it.
    ShapesMeasurement wide{{{0, 0, 10, 30}, 1920, 1080}, {{10, 0, 0, 0}, 1920, 1080}};
    EXPECT_FALSE(shapesPass(wide));
    // The argument becomes the horizontal place of the window, and the vertical one stays in the
    // middle at 0.5. The 1080 in height is the short side of the 1080 × 1920 picture.
    const ExportSettings left = verticalExportSettings(0.1);
    EXPECT_EQ(left.shape, ExportSettings::Shape::vertical);
    EXPECT_EQ(left.height, 1080);
    EXPECT_FALSE(left.includeAudio);
    EXPECT_EQ(left.reframe, (ExportSettings::Point{0.1, 0.5}));
}

class ShapesGroup : public MediaFixtureSuite {};

void saveFrame(const PortraitFrame& frame, const std::string& name) {
    // The image below reads 90 × 160 × 4 = 57600 bytes straight from this memory, so the size has
    // to be right first. An assertion that fails here leaves only this helper, and the test goes
    // on.
    ASSERT_EQ(frame.bytes.size(), std::size_t{90} * 160 * 4) << name;
    QImage image(frame.bytes.data(), 90, 160, 90 * 4, QImage::Format_RGBA8888);
    EXPECT_FALSE(saveScreen(image.copy(), name).empty()) << name;
}

// The windows over the left and the right of a picture whose halves differ.
TEST_F(ShapesGroup, LeftAndRightWindowsDiffer) {
    TempFolder media, out;
    const auto& video = fixtures->get("a_main.mp4", joined(videoInput("testsrc2", 320, 180, 30, 2), h264Options()));
    CollectedRun collected(media.path(), out.path(), SelfTestServices::forThisBuild());
    const auto imported = importInTime(collected.run.media(), video, std::chrono::minutes(1));
    // Two layers can be empty: the answer of importInTime and the asset inside it. Hence the
    // double star below.
    ASSERT_TRUE(imported && *imported);
    const MediaAsset asset = **imported;
    Project& project = collected.run.project;
    // A landscape project is wider than the vertical window, so windows at 0.1 and 0.9 fall on
    // different parts of the picture.
    project.width = 1280;
    project.height = 720;
    project.assets.push_back(asset);
    project.clips.push_back(selfTestClip(ClipKind::video, project.videoTracks[0].id, asset.id, 0, 1.2));
    const auto measured = measureShapesGroup(collected.run);
    expectLines(collected.lines, {"EXPORT OK vertical_left\\.mp4", "EXPORT OK vertical_right\\.mp4",
                                  "SHAPES OK size=\\(1080\\.0, 1920\\.0\\) leftVsRight=\\d+\\.\\d+"});
    EXPECT_TRUE(collected.run.allPassed());
    ASSERT_TRUE(measured);
    EXPECT_GT(measured->difference(), 10);
    saveFrame(measured->left, "selftest-vertical-left");
    saveFrame(measured->right, "selftest-vertical-right");
}

TEST(ShapesGroupFailures, ExportsThatFailGiveNoFrames) {
    TempFolder out;
    ExportScript script;
    // Only the left export is refused. The right one is still made, but one frame without the
    // other can't be compared, so both sizes and the difference stay 0.
    script.failures["vertical_left.mp4"] = "refused";
    CollectedRun collected("/nowhere", out.path(), fakeServices(script));
    runShapesGroup(collected.run);
    EXPECT_EQ(collected.lines, (Lines{"EXPORT FAIL vertical_left.mp4: failed(\"refused\")", "EXPORT OK vertical_right.mp4",
                                      "SHAPES FAIL size=(0.0, 0.0) leftVsRight=0.0"}));
    EXPECT_FALSE(collected.run.allPassed());
    // The refused export is recorded too, so the second entry is the right window's, at 0.9.
    ASSERT_EQ(script.settings.size(), 2u);
    EXPECT_EQ(script.settings[1], verticalExportSettings(0.9));
}

TEST(TestSong, BeatsEveryFifteenThirtySecondsLouderOnTheBar) {
    const std::vector<float> song = testSongSamples();
    // 40 s at 22050 samples a second.
    ASSERT_EQ(song.size(), 882000u);
    EXPECT_EQ(song, testSongSamples()) << "the noise has a fixed seed";
    // The loudest sample in the 400, about 18 ms, from the given second on. That covers the crest
    // of the tone, which comes after about 4.5 ms.
    const auto peakNear = [&](double seconds) {
        const auto from = static_cast<std::size_t>(seconds * 22050);
        float peak = 0;
        for (std::size_t i = from; i < from + 400; ++i) peak = std::max(peak, std::fabs(song[i]));
        return peak;
    };
    // A beat starts silent and rises within its first quarter of a 55 Hz cycle.
    EXPECT_EQ(song[0], 0.0f);
    // The tone already fades on its way to the first crest, so a 0.9 beat peaks near 0.79 and a
    // 0.6 beat near 0.53. The limit of 0.6 tells the two apart.
    EXPECT_GT(peakNear(0), 0.6f);
    EXPECT_LT(peakNear(0.46875), peakNear(0));            // second beat: 0.6
    EXPECT_NEAR(peakNear(4 * 0.46875), peakNear(0), 1e-3);  // next bar: 0.9 again
    // The second half of each beat carries noise, the first half none.
    const std::size_t i = 95228;  // 0.1 s into the tenth beat
    // The time since the tenth beat began: 95228 / 22050 is about 4.3187 s, less 9 × 0.46875 =
    // 4.21875 s, leaves about 0.1 s. The factor in the sine is 2π × 55 Hz. The tenth beat is the
    // second of its bar, so it has the quieter level of 0.6.
    const double u = i / 22050.0 - 9 * 0.46875;
    EXPECT_NEAR(song[i], std::exp(-30 * u) * std::sin(345.57519189487726 * u) * 0.6, 1e-6);
    float burst = 0;
    // The second half of a beat begins 0.234375 s in, so 0.2345 lies just past it. By then the
    // tone has faded to about 0.6 × e^-7, or 0.0005, and only the noise can reach 0.05.
    for (int i = 1; i < 200; ++i) burst = std::max(burst, std::fabs(song[static_cast<std::size_t>((0.46875 * 9 + 0.2345) * 22050) + i]));
    EXPECT_GT(burst, 0.05f);
    for (float s : song) ASSERT_LE(std::fabs(s), 1.0f);
}

// Binary mode keeps every byte as it stands in the file.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TestSong, WrittenAsMonoFloatCafAndAnalysedAt128) {
    TempFolder out;
    // An old file under the same name must be replaced, neither kept nor taken as a reason to
    // fail.
    putFile(out / "beat128.caf", "left by an earlier run");
    CollectedRun collected("/nowhere", out.path(), SelfTestServices{});
    const SelfTestSong song = handOverTestSong(collected.run);
    // The hand-over writes no line of its own when it succeeds.
    EXPECT_TRUE(collected.lines.empty());
    EXPECT_TRUE(collected.run.allPassed());
    EXPECT_EQ(song.file, out / "beat128.caf");

    const auto info = av::probeMediaFile(song.file.string());
    ASSERT_TRUE(info.ok()) << info.error().message;
    ASSERT_EQ(info->tracks.size(), 1u);
    const av::TrackInfo& sound = info->tracks[0];
    EXPECT_EQ(sound.type, av::TrackType::audio);
    EXPECT_EQ(sound.codecName, "pcm_f32le");
    EXPECT_EQ(sound.sampleRate, 22050);
    EXPECT_EQ(sound.channels, 1);
    // Turns the duration back into samples: 40 s × 22050 = 882000. Rounding absorbs what a
    // duration held as a fraction loses.
    EXPECT_EQ(std::llround(sound.range.duration * 22050), 882000);

    ASSERT_TRUE(song.analysis);
    // One beat every 0.46875 s makes 60 / 0.46875 = 128 a minute.
    EXPECT_NEAR(song.analysis->bpm, 128, 1.5);
    EXPECT_NEAR(song.analysis->duration, 40, 0.05);

    // Has to be read before the second hand-over, which writes to the same path.
    const std::string first = bytesOf(song.file);
    const SelfTestSong again = handOverTestSong(collected.run);
    EXPECT_EQ(bytesOf(again.file), first) << "two runs write the same song";
    EXPECT_EQ(again.analysis, song.analysis);
}

}  // namespace
}  // namespace lumivane
