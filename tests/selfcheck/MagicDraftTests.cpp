// The MAGIC DRAFT group: the seventeen calls inside a draft over a real video with sound, the gate, and the
// check of the draft: replay orders, shape, ramp, speed, refusal and the line.
#include <gtest/gtest.h>

#include <regex>
#include <tuple>

#include "SelfTestSamples.h"
#include "agents/MCPDraft.h"
#include "editor/EditorModel.h"
#include "selfcheck/DraftHandOver.h"
#include "selfcheck/groups/MagicDraftCalls.h"
#include "selfcheck/groups/MagicDraftCheck.h"
#include "selfcheck/kit/FixtureFiles.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A pattern for the whole line. Its first group is the number of edits, its second the number of
// start-free tasks.
const char* const passingLine =
    "MAGIC DRAFT OK speed=true ramp=true untouched=true replay=true failing=0/21 shape=true edits=(\\d+) "
    "startFree=(\\d+) refused=true";

class MagicDraft : public MediaFixtureSuite {
protected:
    // GoogleTest calls the suite's own function, which hides the base's, so the base has to be
    // called by name. It goes first because the fixtures come from it.
    static void SetUpTestSuite() {
        MediaFixtureSuite::SetUpTestSuite();
        useProgramTools();
    }
    static void TearDownTestSuite() {
        // The hand-over keeps an editor whose media lies in the fixture folder. It is let go
        // before the base tears the fixtures down instead of at the end of the program.
        made.reset();
        MediaFixtureSuite::TearDownTestSuite();
    }

    // The run's one video: 5 s of picture with a tone, imported as the set-up imports the media folder.
    static MediaAsset videoWithSound() {
        // Imported once and then kept, so every call gives the same asset id and the tests can
        // compare it with the id in a hand-over. At 5 s the video is longer than the 4 s the group
        // asks for. If the import brings nothing, the asset has an empty path, which the first
        // test asserts against.
        static const MediaAsset asset = [] {
            const auto file = fixtures->get("a_main.mp4", joined(videoInput("testsrc2", 320, 180, 30, 5),
                                                                 sineInput(44100, 5), h264Options(), aacOptions(),
                                                                 Arguments{"-shortest"}));
            const auto added = importOneFileAndWait(*makeSelfTestEditor(), file);
            return added.empty() ? MediaAsset{} : added.front();
        }();
        return asset;
    }

    // A run whose library holds the given assets.
    std::unique_ptr<CollectedRun> runWith(const std::vector<MediaAsset>& assets) {
        auto collected = std::make_unique<CollectedRun>(fixtures->folder().path(), fixtures->folder().path(),
                                                        SelfTestServices{});
        collected->run.project.assets.assign(assets);
        return collected;
    }

    // One hand-over of the calls, shared by the check's tests, which change its ids and outcomes only for
    // the length of a case.
    DraftHandOver& handOver() {
        // Made on the first call by whichever test comes first. The run that made it ends with
        // this block, and the shared pointer keeps the hand-over alive. It is one object for the
        // whole suite, so a test that changes it has to put it back.
        if (!made) {
            auto collected = runWith({videoWithSound()});
            runMagicDraftCalls(collected->run);
            made = collected->run.draftHandOver;
        }
        return *made;
    }
    static inline std::shared_ptr<DraftHandOver> made;

    std::vector<std::string> lines;
    // Collects the replay lines in this test's own list. The callback holds this, so a report must
    // not outlive the test object. Without verbose only the first three failing orders are
    // written.
    ReplayReport report(bool verbose = false) {
        return {[this](std::string_view line) { lines.emplace_back(line); }, verbose};
    }
};

TEST_F(MagicDraft, TheCallsChangeOnlyTheDraftAndTheCheckPassesAlikeTwice) {
    ASSERT_FALSE(videoWithSound().path.empty());
    std::vector<std::smatch> found;
    std::vector<std::string> passed;
    // Each round has a run and a draft of its own, yet the two lines must be equal to the letter.
    // Ids or chance that differ between rounds may not reach the counts.
    for (int round = 0; round < 2; ++round) {
        auto collected = runWith({videoWithSound()});
        // The draft comes back as the return value and also sits in the run's hand-over, which is
        // the way the check gets at it.
        const std::shared_ptr<MCPDraft> draft = makeMagicDraftCalls(collected->run);
        const std::shared_ptr<DraftHandOver> handOver = collected->run.draftHandOver;
        ASSERT_TRUE(handOver);
        EXPECT_TRUE(collected->lines.empty()) << "the check writes the line";
        EXPECT_EQ(handOver->draft, draft);
        // Of the seventeen calls thirteen leave a step. The rest, such as the final get_frame,
        // count as calls only.
        EXPECT_EQ(draft->steps().size(), 13u);
        EXPECT_TRUE(draft->undone().empty());
        EXPECT_EQ(draft->calls(), 17);
        EXPECT_EQ(draft->lastTool(), "get_frame");
        // The calls worked on the draft. The editor's project must still equal the one kept before
        // the first call, here one without clips.
        EXPECT_TRUE(handOver->editor->project() == handOver->before);
        EXPECT_TRUE(handOver->editor->project().clips.empty());
        EXPECT_EQ(handOver->soundAsset.id, videoWithSound().id);
        // The draft stays open between calls and check, since the check still reads it. Afterwards
        // the check has dropped the hand-over and closed the draft, so the token finds nothing.
        EXPECT_TRUE(MCPDraft::isOpen(draft->token()));

        runMagicDraftCheck(collected->run);
        ASSERT_EQ(collected->lines.size(), 1u) << ::testing::PrintToString(collected->lines);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(collected->lines[0], match, std::regex(passingLine))) << collected->lines[0];
        // Two start-free tasks are the least that passes. A plan with one fails, as the chain of
        // tasks below shows.
        EXPECT_GE(std::stoi(match[2]), 2);
        passed.push_back(collected->lines[0]);
        EXPECT_TRUE(collected->run.allPassed());
        EXPECT_FALSE(collected->run.draftHandOver);
        EXPECT_FALSE(MCPDraft::isOpen(draft->token()));
        EXPECT_FALSE(MCPDraft::find(draft->token()));
    }
    EXPECT_EQ(passed[0], passed[1]) << "the same edits and start-free tasks";
}

TEST_F(MagicDraft, WithoutAVideoWithSoundOfFourSecondsNoCallAndNoDraftLeft) {
    // Each library misses on a different count: nothing at all, a video with sound that is 0.1 s
    // too short next to a long one without sound, and sound without a picture. Two videos that
    // each meet one condition don't add up to one that meets both.
    const std::vector<std::vector<MediaAsset>> libraries{
        {},
        {sampleAsset(MediaKind::video, 3.9, true), sampleAsset(MediaKind::video, 8, false)},
        {sampleAsset(MediaKind::audio, 10, true)},
    };
    for (const auto& library : libraries) {
        auto collected = runWith(library);
        const std::shared_ptr<MCPDraft> draft = makeMagicDraftCalls(collected->run);
        expectLines(collected->lines, {"MAGIC DRAFT FAIL no video with sound"});
        EXPECT_FALSE(collected->run.allPassed());
        EXPECT_FALSE(collected->run.draftHandOver);
        // A draft is returned here too, but no call was made on it, and it is already closed and
        // can't be found by its token.
        ASSERT_TRUE(draft);
        EXPECT_EQ(draft->calls(), 0);
        EXPECT_FALSE(MCPDraft::isOpen(draft->token()));
        EXPECT_FALSE(MCPDraft::find(draft->token()));
        // Without a hand-over the check returns silently, so the failure is reported once and not
        // twice.
        runMagicDraftCheck(collected->run);
        EXPECT_EQ(collected->lines.size(), 1u) << "the check has nothing to check";
    }
}

TEST_F(MagicDraft, IdsAndOutcomesDecideTheirItems) {
    DraftHandOver& made = handOver();
    // The untouched hand-over has to pass first. Otherwise a failure below could not be put down
    // to the change its case makes.
    ASSERT_EQ(magicDraftLine(measureMagicDraft(made, report())).substr(0, 15), "MAGIC DRAFT OK ");
    std::string upper = made.idA;
    // toupper is defined only for values that fit an unsigned char, hence the inner cast.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* what;
        std::function<void(DraftHandOver&)> change;
        std::string line;  // with N for the edits and K for the start-free tasks
    };
    // Each case changes one thing, and the line shows what hangs on it. Without id B the speed,
    // the ramp and the shape all fail. A refused ramp prints its error after ramp=false and fails
    // the speed with it. A missing frame has no item of its own, so every value reads well and the
    // line still says FAIL. Ids in capitals pass, because they are compared as UUIDs and not as
    // text.
    const Case cases[] = {
        {"empty id A", [](DraftHandOver& h) { h.idA.clear(); },
         "MAGIC DRAFT FAIL speed=true ramp=true untouched=true replay=true failing=0/21 shape=false edits=N "
         "startFree=K refused=true"},
        {"id A in capitals", [&](DraftHandOver& h) { h.idA = upper; },
         "MAGIC DRAFT OK speed=true ramp=true untouched=true replay=true failing=0/21 shape=true edits=N "
         "startFree=K refused=true"},
        {"id C not UUID text", [](DraftHandOver& h) { h.idC = "clip-c"; },
         "MAGIC DRAFT FAIL speed=true ramp=true untouched=true replay=true failing=0/21 shape=false edits=N "
         "startFree=K refused=true"},
        {"empty id B", [](DraftHandOver& h) { h.idB.clear(); },
         "MAGIC DRAFT FAIL speed=false ramp=false untouched=true replay=true failing=0/21 shape=false edits=N "
         "startFree=K refused=true"},
        {"ramp refused", [](DraftHandOver& h) { h.rampError = "No clip with id x."; },
         "MAGIC DRAFT FAIL speed=false ramp=false No clip with id x. untouched=true replay=true failing=0/21 "
         "shape=true edits=N startFree=K refused=true"},
        {"speed gave no result", [](DraftHandOver& h) { h.speedResult.reset(); },
         "MAGIC DRAFT FAIL speed=false ramp=true untouched=true replay=true failing=0/21 shape=true edits=N "
         "startFree=K refused=true"},
        {"save accepted", [](DraftHandOver& h) { h.saveFailed = false; },
         "MAGIC DRAFT FAIL speed=true ramp=true untouched=true replay=true failing=0/21 shape=true edits=N "
         "startFree=K refused=false"},
        {"no frame", [](DraftHandOver& h) { h.frameFailed = true; },
         "MAGIC DRAFT FAIL speed=true ramp=true untouched=true replay=true failing=0/21 shape=true edits=N "
         "startFree=K refused=true"},
    };
    // Supplies the real numbers for N and K, which depend on the schedule and not on the cases.
    const MagicDraftChecks plain = measureMagicDraft(made, report());
    // std::tie gives references, so the same tuple reads the fields of the shared hand-over and,
    // when assigned to, writes them back.
    const auto outcomes = [&] {
        return std::tie(made.idA, made.idB, made.idC, made.speedResult, made.speedFailed, made.rampError,
                        made.saveFailed, made.frameFailed);
    };
    for (const Case& c : cases) {
        // Copies the values out of the references. Keeping the tied tuple itself would follow the
        // change and leave nothing to restore.
        const auto kept = std::apply([](const auto&... value) { return std::tuple(value...); }, outcomes());
        c.change(made);
        std::string line = c.line;
        line.replace(line.find("=N"), 2, "=" + std::to_string(plain.edits));
        line.replace(line.find("=K"), 2, "=" + std::to_string(plain.startFree));
        EXPECT_EQ(magicDraftLine(measureMagicDraft(made, report())), line) << c.what;
        // Puts every field back before the next case and for the other tests that share the
        // hand-over.
        outcomes() = kept;
    }
    EXPECT_TRUE(lines.empty()) << "every order replayed to the draft";
}

TEST_F(MagicDraft, AChainOfTasksFailsOnStartFreeAloneWithReplayTrue) {
    // Makes every task wait for the one before it. Only the first can then start freely, and each
    // drawn order is forced to be the plan's own, so the replay holds while the start-free count
    // drops to 1.
    const auto chain = [](const Project& base, const std::vector<MagicEdit>& edits) {
        MagicPlan plan = MagicPlan::schedule(base, edits);
        for (std::size_t i = 0; i < plan.tasks.size(); ++i)
            plan.tasks[i].after = i == 0 ? std::vector<int>{} : std::vector<int>{static_cast<int>(i) - 1};
        return plan;
    };
    const MagicDraftChecks checks = measureMagicDraft(handOver(), report(), chain);
    EXPECT_EQ(checks.startFree, 1);
    EXPECT_TRUE(checks.replay);
    EXPECT_EQ(magicDraftLine(checks), "MAGIC DRAFT FAIL speed=true ramp=true untouched=true replay=true failing=0/21 "
                                      "shape=true edits=" + std::to_string(checks.edits) +
                                          " startFree=1 refused=true");
}

TEST_F(MagicDraft, APlanMissingAnEditFailsItsOrdersAndShowsTheFirstThree) {
    // Takes the edits by value so that it can drop the last one before scheduling. The plan is
    // sound in itself but can't lead to the draft in any order.
    const auto lacking = [](const Project& base, std::vector<MagicEdit> edits) {
        edits.pop_back();
        return MagicPlan::schedule(base, edits);
    };
    const MagicDraftChecks quiet = measureMagicDraft(handOver(), report(), lacking);
    EXPECT_FALSE(quiet.replay);
    EXPECT_GT(quiet.failing, 0);
    EXPECT_EQ(quiet.failing, 21) << "every order lacks it";
    // All 21 orders fail, but the quiet report stops after three lines, numbered from 0. The count
    // in the result is not cut short.
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[static_cast<std::size_t>(i)].starts_with("  order " + std::to_string(i) + " [")) << lines[i];
    EXPECT_NE(magicDraftLine(quiet).find(" replay=false failing=21/21 "), std::string::npos);

    lines.clear();
    const MagicDraftChecks verbose = measureMagicDraft(handOver(), report(true), lacking);
    // Verbose changes only how much is written: one line for each order and the same count of
    // failures.
    ASSERT_EQ(lines.size(), 21u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with("  order " + std::to_string(i) + " [")) << lines[i];
    EXPECT_EQ(verbose.failing, quiet.failing);
}

TEST_F(MagicDraft, WaitsThatGoRoundStopTheDrawAndFailThoseOrders) {
    const auto circle = [](const Project& base, const std::vector<MagicEdit>& edits) {
        MagicPlan plan = MagicPlan::schedule(base, edits);
        const int n = static_cast<int>(plan.tasks.size());
        // Task i waits for task i + 1 and the last for the first, so none is ever ready. Each of
        // the 20 drawn orders stops before its first task, and no task counts as start-free.
        for (int i = 0; i < n; ++i) plan.tasks[static_cast<std::size_t>(i)].after = {(i + 1) % n};
        return plan;
    };
    const MagicDraftChecks checks = measureMagicDraft(handOver(), report(), circle);
    EXPECT_EQ(checks.failing, 20) << "the plan's own order still replays";
    EXPECT_FALSE(checks.replay);
    EXPECT_EQ(checks.startFree, 0);
}

// An empty wait list makes the task ready from the start. Its clip id is random and names nothing
// in the empty projects used below, so these plans serve for drawing orders and not for replaying
// them.
MagicTask freeTask() { return MagicTask{MagicEdit::gain(Uuid::random(), 0, -3), {}, 0}; }

// With three tasks free the draws pick, by the generator's first fractions 0.5905, 0.5200 and 0.0035:
// ⌊3 × 0.5905⌋ = 1 of {0, 1, 2}, ⌊2 × 0.5200⌋ = 1 of {0, 2}, then 0 of {0}; the next order starts with
// ⌊3 × 0.6075⌋ = 1 again.
TEST(ReplayOrderDraws, OwnOrderFirstThenDrawsThatRunOnAcrossOrders) {
    MagicPlan plan{Project{}, {freeTask(), freeTask(), freeTask()}};
    const ReplayOrderList list = drawReplayOrders(plan);
    // The plan's own order and 20 drawn ones.
    ASSERT_EQ(list.orders.size(), 21u);
    EXPECT_EQ(list.orders[0], (TaskOrder{0, 1, 2}));
    EXPECT_EQ(list.orders[1], (TaskOrder{1, 2, 0}));
    EXPECT_EQ(list.orders[2][0], 1);
    EXPECT_EQ(drawReplayOrders(plan).orders, list.orders) << "the same start state, the same orders";
    EXPECT_EQ(std::count(list.finished.begin(), list.finished.end(), true), 21);

    // A drawn task must have had all its waits drawn before it. So 0 has to stand ahead of 2 in
    // each of the orders, while 1 may fall anywhere.
    plan.tasks[2].after = {0};  // 2 waits for 0
    for (const TaskOrder& order : drawReplayOrders(plan).orders)
        EXPECT_LT(std::find(order.begin(), order.end(), 0), std::find(order.begin(), order.end(), 2))
            << ::testing::PrintToString(order);
}

TEST(ReplayOrderDraws, NoReadyTaskEndsTheOrderUnfinished) {
    MagicPlan plan{Project{}, {freeTask(), freeTask(), freeTask()}};
    // Tasks 1 and 2 wait for each other, so only 0 can ever be drawn.
    plan.tasks[1].after = {2};
    plan.tasks[2].after = {1};
    const ReplayOrderList list = drawReplayOrders(plan, 2);
    // Two draws were asked for, and the plan's own order comes on top.
    ASSERT_EQ(list.orders.size(), 3u);
    // The own order is taken as it stands, without a look at the waits, and counts as finished.
    // Each draw takes 0, finds nothing ready, and keeps the short order with its mark set to
    // false.
    EXPECT_EQ(list.finished, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(list.orders[1], (TaskOrder{0}));
    EXPECT_EQ(list.orders[2], (TaskOrder{0}));
}

}  // namespace
}  // namespace lumivane
