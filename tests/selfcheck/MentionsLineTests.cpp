// The speech, pause, tag, ramp and montage checks on the program's own planners, and the MENTIONS line
// over made-up results.
#include <gtest/gtest.h>

#include <regex>

#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "selfcheck/groups/MentionsLine.h"
#include "selfcheck/groups/PlannerChecksGroup.h"
#include "selfcheck/kit/Fixtures.h"

namespace lumivane {
namespace {

// Mention results that pass in every key, as a base from which a test can spoil one value. The end
// value is a distance, so 0 is its best value, and the names match those the regular expression
// and the full line below expect.
MentionResults allMentionsHold() {
    MentionResults m;
    m.find = m.plain = m.remove = m.range = m.look = m.whole = m.brief = m.move = m.keep = m.clip = m.time = m.typed =
        true;
    m.end = 0;
    m.names = {"Hi", "Hi·2", "A", "Song", "B", "A·2", "B·2"};
    return m;
}

TEST(MentionsLine, ProgramPlannersPassAndTheLineReadsOk) {
    const PlannerResults p = runPlannerChecks(fakeSilentMovieAsset("A"));
    EXPECT_TRUE(p.speech);
    EXPECT_TRUE(p.cut) << p.pauseMessage;
    EXPECT_TRUE(p.tags);
    EXPECT_TRUE(p.ramp) << p.momentMessage << " / " << p.rampMessage;
    EXPECT_TRUE(p.every);
    EXPECT_TRUE(p.count);
    // The last argument carries the verdict of the SHOWING and MOMENTS lines, which the MENTIONS
    // line takes into its own.
    const std::string line = mentionsLine(p, allMentionsHold(), true);
    // regex_match has to cover the whole line, so a key that is added, dropped or moved among the
    // fixed parts fails here. The planners' messages and the montage's seconds are left open, but
    // the 20 clips are not.
    EXPECT_TRUE(std::regex_match(line, std::regex("MENTIONS OK every=true \\(20 clips, \\d+\\.\\ds\\) ramp=true .* / .* "
                                                  "count=true tags=true speech=true cut=true .* time=true typed=true "
                                                  "clip=true \\[\"Hi\", \"Hi·2\", \"A\", \"Song\", \"B\", \"A·2\", "
                                                  "\"B·2\"\\] move=true keep=true find=true plain=true remove=true "
                                                  "end=true range=true look=true whole=true brief=true")))
        << line;
    // rfind with position 0 can only match at the start, so a result of 0 means the line begins
    // with this text.
    EXPECT_EQ(mentionsLine(p, allMentionsHold(), false).rfind("MENTIONS FAIL ", 0), 0u)
        << "a failing SHOWING or MOMENTS line fails it";
}

TEST(MentionsLine, NoMontageShowsNoClipsAndEachKeyCounts) {
    // No montage is set and the every and count flags are left alone, so the line has to fall back
    // to 0 clips and 0.0 seconds.
    PlannerResults p;
    p.speech = p.cut = p.tags = p.ramp = true;
    p.pauseMessage = "P";
    p.momentMessage = "M";
    p.rampMessage = "R";
    EXPECT_EQ(mentionsLine(p, allMentionsHold(), true),
              "MENTIONS FAIL every=false (0 clips, 0.0s) ramp=true M / R count=false tags=true speech=true cut=true P "
              "time=true typed=true clip=true [\"Hi\", \"Hi·2\", \"A\", \"Song\", \"B\", \"A·2\", \"B·2\"] move=true "
              "keep=true find=true plain=true remove=true end=true range=true look=true whole=true brief=true");
    // Still without a montage, but now it passes: the verdict goes by the two flags, not by the
    // number of clips.
    p.every = p.count = true;
    EXPECT_TRUE(mentionsPass(p, allMentionsHold(), true));
    MentionResults far = allMentionsHold();
    // A hundred-thousandth is already too far, and the line turns the distance into end=false.
    far.end = 0.00001;
    EXPECT_FALSE(mentionsPass(p, far, true));
    EXPECT_NE(mentionsLine(p, far, true).find(" end=false "), std::string::npos);
    p.cut = false;
    EXPECT_FALSE(mentionsPass(p, allMentionsHold(), true)) << "the pause cut";
}

// Runs the whole group against a CollectedRun with empty SelfTestServices, so its checks have to
// work without any service set here.
TEST(PlannerChecksGroup, PrintsItsFourLinesInOrderAndRecordsOnlyTheLast) {
    testsupport::TempFolder folder;
    testsupport::CollectedRun collected(folder.path(), folder.path(), SelfTestServices{});
    runPlannerChecksGroup(collected.run);
    // The expected lines are patterns, hence the escaped brackets and bars; their order is the
    // order in which the group has to log.
    testsupport::expectLines(collected.lines, {"SHOWING OK \\[\"dog\"\\] girl=\\[\"dog\"\\]", "MOMENTS OK plain=.* wanted=.*",
                                               "MENTIONS OK every=true \\(20 clips, .* brief=true",
                                               "LOCAL IMPROVE OK .* \\| check=true lengths=true"});
    EXPECT_TRUE(collected.run.allPassed());
}

}  // namespace
}  // namespace lumivane
