/*
 * Checks the pure arithmetic and rules of export settings: output size, bit rates, whether sound
 * is carried, the in/out cut, and raw names with equality. Nothing is exported; the settings are
 * asked directly about small projects built in memory. The size and range checks run over tables
 * of cases, with a trace naming the failing row.
 */
#include <gtest/gtest.h>

#include "export/ExportSettings.h"
#include "model/ProjectQueries.h"
#include "support/Clips.h"

namespace lumivane {
namespace {

using Shape = ExportSettings::Shape;

// The size cases depend on the canvas alone, so the rest of the project stays at its defaults.
Project canvas(std::int64_t width, std::int64_t height) {
    Project project;
    project.width = width;
    project.height = height;
    return project;
}

// The height setting is the length of the shorter side, not always the vertical one: 720 on a
// vertical shape gives 720 × 1280. Portrait is 4:5, so 1080 wide becomes 1080 × 5 / 4 = 1350 high.
TEST(ExportSettingsTest, OutputSizeFollowsShapeAndHeight) {
    struct Case {
        std::int64_t canvasWidth, canvasHeight;
        Shape shape;
        // Without a value the canvas's own shorter side is used: 640 × 480 gives 480, and a
        // vertical shape makes that the width.
        std::optional<int> height;
        double width, expectedHeight;
    };
    const Case cases[] = {
        {1920, 1080, Shape::original, {}, 1920, 1080},
        {1920, 1080, Shape::vertical, {}, 1080, 1920},
        {1920, 1080, Shape::square, {}, 1080, 1080},
        {1920, 1080, Shape::portrait, {}, 1080, 1350},
        {1920, 1080, Shape::original, 720, 1280, 720},
        {1920, 1080, Shape::vertical, 720, 720, 1280},
        {640, 480, Shape::vertical, {}, 480, 854},     // 853.3 → the even 854
        {1001, 1000, Shape::original, {}, 1002, 1000},  // odd sides round to even
        {1920, 1080, Shape::square, 1, 2, 2},           // never below 2
        {1920, 1080, Shape::original, 0, 2, 2},
        {1920, 0, Shape::original, 10, 19200, 10},      // a zero canvas height counts as 1
    };
    for (const Case& c : cases) {
        // Minus one in the trace stands for a row with no height; no row uses it as a real one.
        SCOPED_TRACE(testing::Message() << c.canvasWidth << "x" << c.canvasHeight << " " << rawValue(c.shape) << " "
                                        << c.height.value_or(-1));
        ExportSettings settings;
        settings.shape = c.shape;
        settings.height = c.height;
        const auto [w, h] = settings.outputSize(canvas(c.canvasWidth, c.canvasHeight));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.expectedHeight);
    }
}

// The rate is width × height × frame rate × a factor, cut to a whole number: 1920 × 1080 × 30 ×
// 0.2 = 12,441,600. Going from 60 to 120 fps adds nothing.
TEST(ExportSettingsTest, VideoBitRateByQualityCodecAndCappedRate) {
    ExportSettings settings;
    EXPECT_EQ(settings.videoBitRate(1920, 1080, 30), static_cast<std::int64_t>(1920.0 * 1080 * 30 * 0.2));
    EXPECT_EQ(settings.videoBitRate(3840, 2160, 120), settings.videoBitRate(3840, 2160, 60));
    settings.quality = ExportSettings::Quality::web;
    EXPECT_EQ(settings.videoBitRate(1920, 1080, 30), static_cast<std::int64_t>(1920.0 * 1080 * 30 * 0.085));
    EXPECT_EQ(settings.audioBitRate(), 160000);
    settings.quality = ExportSettings::Quality::high;
    settings.codec = ExportSettings::Codec::hevc;
    // The two factors are multiplied first (0.124) because the comparison is exact: another order
    // of floating-point steps could truncate to a neighbouring integer.
    EXPECT_EQ(settings.videoBitRate(1920, 1080, 30), static_cast<std::int64_t>(1920.0 * 1080 * 30 * (0.2 * 0.62)));
    EXPECT_EQ(settings.audioBitRate(), 256000);
}

TEST(ExportSettingsTest, SoundGoesIntoEveryWavAndIntoAnMp4OnlyWhenAsked) {
    ExportSettings settings;
    EXPECT_TRUE(settings.carriesSound());
    settings.includeAudio = false;
    EXPECT_FALSE(settings.carriesSound());
    // The sound switch is still off from the step above, which is what makes this a check of the
    // format overriding it.
    settings.format = ExportSettings::Format::wav;
    EXPECT_TRUE(settings.carriesSound()) << "a WAV is its sound, whatever includeAudio says";
}

// A 12-second project of three 4-second solids.
Project timed() {
    Project project;
    // Starts at 0, 4 and 8 leave no gaps, so the edit ends at 12.
    for (int i = 0; i < 3; ++i) testsupport::addClip(project, project.videoTracks[0].id, ClipKind::solid, 4.0 * i, 4);
    return project;
}

// A missing point falls back to that end of the edit: in at 5 alone leaves 12 − 5 = 7 seconds.
TEST(ExportSettingsTest, RangeExportCutsToTheInOutRange) {
    struct Case {
        const char* name;
        std::optional<double> in, out;
        double expectedDuration;
    };
    const Case cases[] = {
        {"only an out point", {}, 5, 5},
        {"only an in point", 5, {}, 7},
        {"in after out: swapped", 9, 3, 6},
        {"closer than a frame: the whole edit", 5, 5 + 0.5 / 30, 12},
        {"neither point", {}, {}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project = timed();
        project.inPoint = c.in;
        project.outPoint = c.out;
        ExportSettings settings;
        settings.rangeOnly = true;
        const Project exported = settings.exportProject(project);
        EXPECT_NEAR(duration(exported), c.expectedDuration, 1e-9);
        // A cut project must drop its points, since they were positions on the uncut timeline.
        // Rows that keep all 12 seconds are not held to this.
        if (c.expectedDuration < 12) {
            EXPECT_FALSE(exported.inPoint);
            EXPECT_FALSE(exported.outPoint);
        }
        // With the range switch off the project must come back equal in every compared field, its
        // points included.
        settings.rangeOnly = false;
        EXPECT_EQ(settings.exportProject(project), project);
    }
}

TEST(ExportSettingsTest, RawValuesAreExactAndEqualityIsFieldByField) {
    EXPECT_EQ(enumFromRaw<ExportSettings::Format>("Video"), ExportSettings::Format::mp4);
    EXPECT_EQ(enumFromRaw<ExportSettings::Format>("video"), std::nullopt);
    EXPECT_EQ(enumFromRaw<ExportSettings::Codec>("H.264"), ExportSettings::Codec::h264);
    EXPECT_EQ(rawValue(ExportSettings::Codec::hevc), "HEVC");
    EXPECT_EQ(rawValue(ExportSettings::Quality::web), "Web");
    EXPECT_EQ(enumFromRaw<ExportSettings::Shape>("portrait"), Shape::portrait);
    EXPECT_EQ(allCases<Shape>().front(), Shape::original);

    ExportSettings a;
    ExportSettings b;
    EXPECT_EQ(a, b);
    b.reframe.y = 0.4;
    EXPECT_NE(a, b);
    // Copying first makes the two equal again, so that loudness is the only difference tested
    // next.
    b = a;
    b.loudness = -14;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.fileExtension(), "mp4");
    a.format = ExportSettings::Format::wav;
    EXPECT_EQ(a.fileExtension(), "wav");
}

}  // namespace
}  // namespace lumivane
