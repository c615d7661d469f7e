// The SHOWING and MOMENTS checks: the group over a run on the program's own planner and tag search, and the
// judges on made-up outcomes, so they fail where a planner or a search goes wrong.
#include <gtest/gtest.h>

#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "selfcheck/groups/ShowingMomentsGroup.h"

namespace lumivane {
namespace {

using namespace testsupport;

EditDecision decisionOf(const std::vector<std::pair<double, double>>& shots) {
    EditDecision decision;
    const MediaAsset dog = momentsDogAsset();
    for (const auto& [source, duration] : shots) {
        EditDecision::Shot shot;
        shot.asset = dog;
        shot.source = source;
        shot.duration = duration;
        decision.shots.push_back(shot);
    }
    return decision;
}

TEST(ShowingMomentsGroup, PrintsShowingThenMomentsAndRecordsNothing) {
    TempFolder folder;
    CollectedRun collected(folder.path(), folder.path(), SelfTestServices{});
    EXPECT_TRUE(runShowingMomentsGroup(collected.run));
    expectLines(collected.lines, {"SHOWING OK \\[\"dog\"\\] girl=\\[\"dog\"\\]",
                                  "MOMENTS OK plain=\\d+\\.\\d\\d\\+\\d+\\.\\d\\d(,\\d+\\.\\d\\d\\+\\d+\\.\\d\\d)* "
                                  "wanted=\\d+\\.\\d\\d\\+\\d+\\.\\d\\d(,\\d+\\.\\d\\d\\+\\d+\\.\\d\\d)*"});
    EXPECT_TRUE(collected.run.allPassed()) << "the two results count only through a later line";
}

TEST(ShowingMomentsGroup, PlannerKeepsAwayFromEightToTenUnlessWanted) {
    const MediaAsset dog = momentsDogAsset();
    ASSERT_EQ(momentsDogAnalysis().samples.size(), 24u);
    const MomentsMeasurements m = measureMoments(dog);
    ASSERT_TRUE(m.plain && m.wanted);
    for (const EditDecision::Shot& shot : m.plain->shots) EXPECT_EQ(shot.asset.id, dog.id);
    EXPECT_TRUE(momentsPass(m)) << momentsLine(m);
}

TEST(ShowingMomentsGroup, MomentsJudgeOnMadeUpPlans) {
    struct Case {
        std::optional<EditDecision> plain, wanted;
        bool passes;
        std::string line;
    };
    const Case cases[] = {
        {decisionOf({{0.0, 2.0}}), decisionOf({{8.5, 2.0}}), true, "MOMENTS OK plain=0.00+2.00 wanted=8.50+2.00"},
        // 7 + 1 reaches 8 s; a shot from 10 s touches 10 s.
        {decisionOf({{7.0, 1.0}}), decisionOf({{8.5, 2.0}}), false, "MOMENTS FAIL plain=7.00+1.00 wanted=8.50+2.00"},
        {decisionOf({{0.0, 1.0}, {10.0, 1.0}}), decisionOf({{8.5, 2.0}}), false,
         "MOMENTS FAIL plain=0.00+1.00,10.00+1.00 wanted=8.50+2.00"},
        // The wanted moment missed, or no decision at all.
        {decisionOf({{0.0, 2.0}}), decisionOf({{1.0, 2.0}}), false, "MOMENTS FAIL plain=0.00+2.00 wanted=1.00+2.00"},
        {std::nullopt, decisionOf({{8.5, 2.0}}), false, "MOMENTS FAIL plain= wanted=8.50+2.00"},
        {decisionOf({{0.0, 2.0}}), std::nullopt, false, "MOMENTS FAIL plain=0.00+2.00 wanted="},
    };
    for (const Case& c : cases) {
        const MomentsMeasurements m{c.plain, c.wanted};
        EXPECT_EQ(momentsPass(m), c.passes) << c.line;
        EXPECT_EQ(momentsLine(m), c.line);
    }
}

TEST(ShowingMomentsGroup, SearchesFindTheDogAloneAndKeepTheAdjective) {
    const ShowingMeasurements m = measureShowing(momentsDogAsset());
    EXPECT_EQ(m.found, std::vector<std::string>{"dog"});
    EXPECT_EQ(m.girl, std::vector<std::string>{"dog"}) << "the weak child tag on the beach must not tie";
    EXPECT_EQ(m.phrase, "little girl eating");
}

TEST(ShowingMomentsGroup, ShowingJudgeOnMadeUpSearches) {
    struct Case {
        ShowingMeasurements measured;
        bool passes;
        std::string line;
    };
    const std::vector<std::string> dog{"dog"};
    const Case cases[] = {
        {{dog, dog, "little girl eating"}, true, "SHOWING OK [\"dog\"] girl=[\"dog\"]"},
        // A search that ignores confidence ties the beach with the dog.
        {{dog, {"beach", "dog"}, "little girl eating"}, false, "SHOWING FAIL [\"dog\"] girl=[\"beach\", \"dog\"]"},
        // One that does not relate "girl" to "child" finds nothing for the second request.
        {{dog, {}, "little girl eating"}, false, "SHOWING FAIL [\"dog\"] girl=[]"},
        {{{"party", "dog"}, dog, "little girl eating"}, false, "SHOWING FAIL [\"party\", \"dog\"] girl=[\"dog\"]"},
        // Both searches right, the adjective dropped.
        {{dog, dog, "girl eating"}, false, "SHOWING FAIL [\"dog\"] girl=[\"dog\"]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(showingPass(c.measured), c.passes) << c.line;
        EXPECT_EQ(showingLine(c.measured), c.line);
    }
}

}  // namespace
}  // namespace lumivane
