// A second self-test run into the output folder of a first: the groups that export and read back judge
// only the files their own exports made.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeExporter.h"
#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/groups/FreezeReverseGroups.h"
#include "selfcheck/groups/LooksShapesGroups.h"
#include "selfcheck/groups/RangeStickyGroups.h"
#include "selfcheck/groups/SoundGroups.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class SecondRun : public MediaFixtureSuite {};

// Three runs of the groups into one output folder: with the program's exports, with exports that all
// fail (the old files stay where the first run left them), and with the program's exports again.
TEST_F(SecondRun, AGroupWhoseExportFailedFailsThoughAnEarlierRunLeftItsFile) {
    struct Group {
        std::string label;
        std::function<void(SelfTestRun&)> run;
        Lines files;
    };
    const std::vector<Group> groups{
        {"LOUDNESS", runLoudnessGroup, {"loud_14.wav"}},
        {"FREEZE", runFreezeGroup, {"freeze.mp4"}},
        {"REVERSE", runReverseGroup, {"reversed.mp4"}},
        {"RANGE", runRangeGroup, {"range.mp4"}},
        {"SHAPES", runShapesGroup, {"vertical_left.mp4", "vertical_right.mp4"}},
    };
    TempFolder media, out;
    fs::copy_file(fixtures->get("a_main.mp4", joined(videoInput("testsrc2", 320, 180, 30, 6), sineInput(44100, 6),
                                                     h264Options(), aacOptions(), Arguments{"-shortest"})),
                  media / "a_main.mp4");
    fs::copy_file(fixtures->get("b_tone.wav", joined(sineInput(44100, 3, 220), Arguments{"-c:a", "pcm_s16le"})),
                  media / "b_tone.wav");
    ExportScript failing;
    Lines files;
    for (const Group& group : groups)
        for (const std::string& file : group.files) {
            failing.failures[file] = "Couldn't move \u201C." + file + ".lumivane-part\u201D into place.";
            files.push_back(file);
        }

    // One run of every group: each group's EXPORT lines with the given start, then its own line with the
    // verdict; and the run's verdict.
    auto runAll = [&](SelfTestServices services, const std::string& exported, const std::string& verdict) {
        CollectedRun collected(media.path(), out.path(), std::move(services));
        setUpSelfTest(collected.run);
        EXPECT_TRUE(collected.run.allPassed()) << "the set-up fails by itself";
        for (const Group& group : groups) {
            collected.lines.clear();
            group.run(collected.run);
            const Lines& lines = collected.lines;
            if (lines.size() != group.files.size() + 1) {
                ADD_FAILURE() << group.label << ": " << ::testing::PrintToString(lines);
                continue;
            }
            for (std::size_t i = 0; i < group.files.size(); ++i)
                EXPECT_TRUE(lines[i].starts_with(exported + group.files[i])) << lines[i];
            EXPECT_TRUE(lines.back().starts_with(group.label + " " + verdict + " ")) << lines.back();
        }
        return collected.run.allPassed();
    };

    EXPECT_TRUE(runAll(SelfTestServices::forThisBuild(), "EXPORT OK ", "OK"));
    for (const std::string& file : files) EXPECT_TRUE(fs::exists(out / file)) << file;

    EXPECT_FALSE(runAll(fakeServices(failing), "EXPORT FAIL ", "FAIL")) << "the run fails with its groups";
    EXPECT_EQ(failing.started, files);

    EXPECT_TRUE(runAll(SelfTestServices::forThisBuild(), "EXPORT OK ", "OK"));
}

}  // namespace
}  // namespace lumivane
