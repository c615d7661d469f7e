// RANGE and STICKY EDGE: the range project and its three checks, the verdict's bounds, the export of the
// range over a small video, and the sticky-edge rule.
#include <gtest/gtest.h>

#include <regex>

#include "FakeExporter.h"
#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/groups/HistoryGroup.h"
#include "selfcheck/groups/RangeStickyGroups.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(RangeProject, InOutAndAGreenMarker) {
    Project base;
    base.width = 1280;
    // The range project is built on top of the base, so the width set here has to come through
    // unchanged.
    const Project range = rangeProject(base);
    EXPECT_EQ(range.inPoint, 1.0);
    EXPECT_EQ(range.outPoint, 2.5);
    // The marker list is optional and may be absent, so it is checked before it is dereferenced.
    ASSERT_TRUE(range.markers);
    ASSERT_EQ(range.markers->size(), 1u);
    EXPECT_EQ((*range.markers)[0].time, 1.2);
    EXPECT_EQ((*range.markers)[0].name, "Beat drop");
    EXPECT_EQ((*range.markers)[0].tint, MarkerTint::green);
    EXPECT_EQ(range.width, 1280);
    const ExportSettings settings = rangeExportSettings();
    EXPECT_TRUE(settings.rangeOnly);
    EXPECT_EQ(settings.height, 360);
    EXPECT_TRUE(settings.includeAudio);
    EXPECT_EQ(settings.format, ExportSettings::Format::mp4);
}

// Each check is run on the range project, where it has to hold, and on an empty project, where it
// has to fail; otherwise a check that always says true would go unnoticed.
TEST(RangeChecks, KeptOpensOldAndSnaps) {
    const Project range = rangeProject(Project{});
    EXPECT_TRUE(rangeKeptInText(range));
    EXPECT_TRUE(snapsToMarker(range));
    EXPECT_FALSE(snapsToMarker(Project{}));
    EXPECT_FALSE(rangeKeptInText(Project{}));

    // The text that loses its key held the marker, so the check reads a file written before markers.
    const auto text = encodeProjectOrNil(range);
    ASSERT_TRUE(text);
    // Proves that the key is in the text to begin with; without it, opensWithoutMarkers would have
    // nothing to take out.
    EXPECT_NE(text->find("\"markers\""), std::string::npos);
    EXPECT_TRUE(opensWithoutMarkers(range));
    // Without in and out points the old file opens, but the range is not kept.
    EXPECT_FALSE(opensWithoutMarkers(Project{}));
}

TEST(RangeVerdict, LengthWithinSixHundredthsOfOneAndAHalf) {
    // The distance from 1.5 decides: 1.555 is 0.055 away and passes, while 1.44 and 1.56, at 0.06,
    // already fail. Zero is the length read when there is no file.
    for (const auto& [length, passes] : std::vector<std::pair<double, bool>>{
             {1.5, true}, {1.45, true}, {1.555, true}, {1.44, false}, {1.56, false}, {0.0, false}}) {
        EXPECT_EQ(rangePasses({length, true, true, true}), passes) << length;
    }
    // A good length doesn't make up for one failed check.
    EXPECT_FALSE(rangePasses({1.5, true, false, true}));
    EXPECT_EQ(rangeLine({1.5, true, true, true}), "RANGE OK length=1.5 kept=true opensOld=true snaps=true");
    EXPECT_EQ(rangeLine({0, true, true, true}), "RANGE FAIL length=0.0 kept=true opensOld=true snaps=true");
}

// The scripted exporter reports success but leaves no range.mp4, so the EXPORT line reads OK while
// the RANGE line has to fail on the length alone.
TEST(RangeGroupFailures, AnExportWithoutAFileReadsLengthZero) {
    TempFolder out;
    ExportScript script;
    CollectedRun collected("/nowhere", out.path(), fakeServices(script));
    // Kept to show that the group works on a project of its own and leaves the run's project as it
    // was.
    const Project before = collected.run.project;
    runRangeGroup(collected.run);
    EXPECT_EQ(collected.lines,
              (Lines{"EXPORT OK range.mp4", "RANGE FAIL length=0.0 kept=true opensOld=true snaps=true"}));
    EXPECT_FALSE(collected.run.allPassed());
    EXPECT_EQ(collected.run.project, before);
    ASSERT_EQ(script.settings.size(), 1u);
    // The script notes the settings it was handed, which proves the export asked for the range
    // only.
    EXPECT_EQ(script.settings[0], rangeExportSettings());
}

// Gives the test below the shared media fixtures under this suite's name.
class RangeGroup : public MediaFixtureSuite {};

TEST_F(RangeGroup, TheRangeExportLastsOneAndAHalfSeconds) {
    TempFolder media, out;
    // Six seconds of picture and tone, well past the range's out point at 2.5, so an export that
    // ignored the range would come out far too long.
    fs::copy_file(fixtures->get("a_main.mp4", joined(videoInput("testsrc2", 160, 90, 30, 6), sineInput(44100, 6),
                                                     h264Options(), aacOptions(), Arguments{"-shortest"})),
                  media / "a_main.mp4");
    CollectedRun collected(media.path(), out.path(), SelfTestServices::forThisBuild());
    setUpSelfTest(collected.run);
    // Drops the lines of the set-up, so that index 1 below is the RANGE line.
    collected.lines.clear();
    runRangeGroup(collected.run);
    expectLines(collected.lines,
                {"EXPORT OK range\\.mp4", "RANGE OK length=1\\.\\d+ kept=true opensOld=true snaps=true"});
    std::smatch length;
    // The pattern above accepts any length from 1.0 up to just under 2, so the printed number is
    // read back and held to the verdict's own bounds.
    ASSERT_TRUE(std::regex_search(collected.lines[1], length, std::regex("length=([0-9.]+)")));
    EXPECT_GT(std::stod(length[1]), 1.44);
    EXPECT_LT(std::stod(length[1]), 1.56);
    EXPECT_TRUE(fs::exists(out / "range.mp4"));
}

TEST(StickyEdge, StartAndTouchingEndsStickAGapDoesNot) {
    EXPECT_TRUE(stickyEdgesHold());
    // The rule is worked out without media, so folders that don't exist and empty services are
    // enough.
    CollectedRun collected("/nowhere", "/nowhere", SelfTestServices{});
    runStickyEdgeGroup(collected.run);
    EXPECT_EQ(collected.lines, Lines{"STICKY EDGE OK"});
    EXPECT_TRUE(collected.run.allPassed());
}

}  // namespace
}  // namespace lumivane
