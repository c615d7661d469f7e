/*
 * Checks the speed-ramp group in two stages: measureRamp builds and measures a ramped project from
 * one asset, and rampPasses and rampLines turn those measurements plus an export result into a
 * verdict and report lines. The export result is made up by the tests, so nothing is rendered. The
 * failure test copies good measurements and spoils one value at a time, which ties each failure to
 * its cause. The last test looks at clipSourceSpans alone, with clips that are plain, ramped and
 * frozen.
 */
#include <gtest/gtest.h>

#include "SelfTestSamples.h"
#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/RampGroup.h"

namespace lumivane {
namespace {

MediaAsset sixSecondVideo() { return testsupport::sampleAsset(MediaKind::video, 6, true); }

TEST(RampGroup, MeasurementsHoldForTheProjectsRamps) {
    const auto video = sixSecondVideo();
    const RampMeasurements m = measureRamp(video);
    EXPECT_LT(m.footage, 0.02);
    EXPECT_GT(m.length, 1.2);
    EXPECT_LT(m.length, 3.0);
    EXPECT_TRUE(m.together);
    EXPECT_TRUE(m.trips);
    EXPECT_TRUE(m.ends);
    EXPECT_TRUE(m.split);
    EXPECT_LT(m.mirrorDeviation, 1e-9);
    EXPECT_TRUE(m.flat);
    EXPECT_TRUE(m.middle);
    EXPECT_EQ(m.halves.size(), 2u);
    EXPECT_EQ(m.aDuration, m.length);
    EXPECT_EQ(m.bDuration, m.length);
    // C may not start before A has ended, with a millionth of slack for rounding.
    EXPECT_GE(m.after, m.aStart + m.aDuration - 1e-6);
    // The project to export is the normalised ramped one: A, B and C, ending with C.
    ASSERT_EQ(m.ramped.clips.size(), 3u);
    EXPECT_EQ(m.rampedDuration, duration(m.ramped));
    // The last clip starts at after and lasts one second, which fixes the length of the whole
    // project.
    EXPECT_EQ(m.rampedDuration, m.after + 1);
    EXPECT_TRUE(m.ramped.clips[0].ramp && m.ramped.clips[1].ramp);
    EXPECT_EQ(m.ramped.clips[0].assetID, video.id);

    // An export that runs 0.05 seconds over still counts as lasting; the next test shows that 0.2
    // is too much.
    const auto lines = rampLines(m, {true, m.rampedDuration + 0.05});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "RAMP OK footage=true length=" + ReportText::fixed(m.length, 2) +
                            " together=true trips=true ends=true split=true mirrored=true flat=true middle=true (" +
                            ReportText::fixed(m.middleDuration, 2) + "s) export=true lasts=true (" +
                            ReportText::fixed(m.rampedDuration + 0.05, 2) + " of " +
                            ReportText::fixed(m.rampedDuration, 2) + ")");
}

TEST(RampGroup, AFailureWritesTheDebugLineFirst) {
    RampMeasurements m = measureRamp(sixSecondVideo());
    const RampExport good{true, m.rampedDuration};
    // The unspoilt values have to pass first, or the failures below would prove nothing.
    ASSERT_TRUE(rampPasses(m, good));
    EXPECT_FALSE(rampPasses(m, {false, m.rampedDuration}));
    EXPECT_FALSE(rampPasses(m, {true, m.rampedDuration + 0.2}));
    // Both bounds are exclusive: a length of exactly 1.2 or 3.0 fails.
    for (double length : {1.2, 3.0}) {
        RampMeasurements edge = m;
        edge.length = length;
        EXPECT_FALSE(rampPasses(edge, good)) << length;
    }

    const auto lines = rampLines(m, {false, 0});
    ASSERT_EQ(lines.size(), 2u);
    using ReportText::of;
    // The debug line gives numbers in their shortest exact form, while the verdict line rounds
    // them to two decimals.
    EXPECT_EQ(lines[0], "RAMP DEBUG v=0.0+" + of(m.aDuration) + " a=0.0+" + of(m.bDuration) + " after=" + of(m.after) +
                            " halves=" + of(m.halves) + " mid=" + of(m.mid) + " src(mid)=" + of(m.sourceAtMid));
    EXPECT_TRUE(lines[0].find(" halves=[[0.0, ") != std::string::npos) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("RAMP FAIL footage=true ")) << lines[1];
    const std::string ending = " export=false lasts=false (0.00 of " + ReportText::fixed(m.rampedDuration, 2) + ")";
    EXPECT_TRUE(lines[1].ends_with(ending))
        << lines[1];

    RampMeasurements noHalves = m;
    // The export is good here, so it is split that makes the verdict fail and brings out the debug
    // line at index 0.
    noHalves.split = false;
    noHalves.halves.clear();
    EXPECT_NE(rampLines(noHalves, good)[0].find(" halves=[] "), std::string::npos);
}

TEST(RampGroup, SourceSpanRowsFollowTheRamp) {
    // Each clip is a copy of the one before with one thing more, so the rows differ only through
    // the ramp, the speed and the freeze.
    Clip plain = selfTestClip(ClipKind::video, Uuid(), std::nullopt, 1, 2, 0.5, 2);
    Clip ramped = plain;
    ramped.ramp = SpeedRamp{0.5, 1.5, 3.5, 4.5, 1, 1};
    ramped.speed = 4;
    Clip frozen = ramped;
    frozen.freeze = true;
    const auto rows = clipSourceSpans({plain, ramped, frozen});
    ASSERT_EQ(rows.size(), 3u);
    // The last column is the length of source used: 2 seconds at speed 2 give 4. The frozen clip
    // below has speed 4 and so gives 2 * 4 = 8.
    EXPECT_EQ(rows[0], (std::array<double, 4>{1, 2, 0.5, 4}));
    // For the ramped clip the span is the source position reached minus the 0.5 where it starts,
    // not length times speed.
    EXPECT_NEAR(rows[1][3], ramped.ramp->sourceAdvance(0.5, 2, 4) - 0.5, 1e-12);
    EXPECT_GT(rows[1][3], 4);
    EXPECT_EQ(rows[2][3], 8);  // a freeze frame ignores its ramp
    EXPECT_TRUE(clipSourceSpans({}).empty());
}

}  // namespace
}  // namespace lumivane
