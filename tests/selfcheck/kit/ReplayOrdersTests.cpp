// Replay orders: readiness, the comparison of a replayed order with the draft's project, and the line a
// differing order writes.
#include <gtest/gtest.h>

#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/ReplayOrders.h"

namespace lumivane {
namespace {

// Entries in after are positions in the plan's task list. Leaving it out makes a task that waits
// for nothing.
MagicTask task(MagicEdit edit, std::vector<int> after = {}) { return MagicTask{std::move(edit), std::move(after), 0}; }

TEST(ReplayOrders, ATaskIsReadyOnceWhatItWaitsForIsDone) {
    // No clip is put into base and the edits name random ids, so the answers can come only from
    // the waits and the list of finished tasks.
    Project base;
    MagicPlan plan{base,
                   {task(MagicEdit::gain(Uuid::random(), 0, -3)), task(MagicEdit::gain(Uuid::random(), 0, -3)),
                    task(MagicEdit::gain(Uuid::random(), 0, -3), {0})}};
    EXPECT_TRUE(isTaskReady(0, {}, plan));
    EXPECT_TRUE(isTaskReady(1, {}, plan));
    EXPECT_FALSE(isTaskReady(2, {}, plan)) << "waits for task 0";
    // A finished task is not offered again, even though nothing it waits for is open.
    EXPECT_FALSE(isTaskReady(0, {0}, plan)) << "done already";
    EXPECT_TRUE(isTaskReady(1, {0}, plan));
    EXPECT_TRUE(isTaskReady(2, {0}, plan));
}

// Three clips on V1: a 1–5 s, b 6–7 s, c 8–9 s. The plan turns a's gain down, then ends it at 4 s and,
// as the draft did last, at 3.5 s; both trims wait only for the gain, so they may come in either order.
struct Replay : ::testing::Test {
    Project base;
    Clip a, b, c;
    MagicPlan plan;
    // What the draft holds at the end: every edit of plan applied to base in list order.
    Project expected;
    std::vector<std::string> lines;

    void SetUp() override {
        const Uuid v1 = base.videoTracks[0].id;
        a = selfTestClip(ClipKind::video, v1, std::nullopt, 1, 4);
        b = selfTestClip(ClipKind::video, v1, std::nullopt, 6, 1);
        c = selfTestClip(ClipKind::video, v1, std::nullopt, 8, 1);
        // The clips have to be in place before plan and expected are made from base, or the edits
        // would find no clip a to work on.
        base.clips = SharedList<Clip>{a, b, c};
        // Clip a starts at 1 and lasts 4, so 5 is its end in both trims. Each lists only task 0,
        // which leaves 0, 1, 2 and 0, 2, 1 as the allowed orders.
        plan = MagicPlan{base,
                         {task(MagicEdit::gain(a.id, 0, -3)), task(MagicEdit::trimTail({a.id}, 5, 4), {0}),
                          task(MagicEdit::trimTail({a.id}, 5, 3.5), {0})}};
        expected = base;
        // The last trim decides the end: in list order a finishes as 1.0-3.5, while 0, 2, 1 would
        // leave it at 1.0-4.0.
        for (const MagicTask& t : plan.tasks) t.edit.apply(expected, 1);
    }
    ReplayReport report(bool verbose = false) {
        // The view is copied into a string of its own, so the line outlives the call. The report
        // refers to the fixture and must not outlive it.
        return {[this](std::string_view line) { lines.emplace_back(line); }, verbose};
    }
    std::string labels() const {
        std::vector<std::string> texts;
        // Read from plan when called, so a test that replaces plan.tasks gets the labels of its
        // own tasks.
        for (const MagicTask& t : plan.tasks) texts.push_back(t.edit.cardLabel(1));
        return ReportText::quoted(texts);
    }
};

TEST_F(Replay, TheDraftsOwnOrderAndAReorderedClipListAreEqual) {
    const std::vector<TaskOrder> orders{{0, 1, 2}};
    EXPECT_FALSE(replayOrderDiffers(0, base, orders, plan, expected, report()));
    // Same clips, other positions in the list: the comparison has to match clips by identity, not
    // by place.
    Project shuffled = expected;
    shuffled.clips = SharedList<Clip>{expected.clips[2], expected.clips[0], expected.clips[1]};
    EXPECT_FALSE(replayOrderDiffers(0, base, orders, plan, shuffled, report()));
    EXPECT_TRUE(lines.empty());
}

TEST_F(Replay, ADifferingOrderWritesItsLine) {
    const std::vector<TaskOrder> orders{{0, 1, 2}, {0, 2, 1}};
    EXPECT_TRUE(replayOrderDiffers(1, base, orders, plan, expected, report()));
    ASSERT_EQ(lines.size(), 1u);
    // The replayed clip stands left of "vs" and the draft's right. Clips b and c agree and are not
    // named; the after lists are the waits of the three tasks in plan order.
    EXPECT_EQ(lines[0],
              "  order 1 [0, 2, 1] differs: [\"video@1.0-4.0 vs 1.0-3.5\"] counts 3/3 after=[[], [0], [0]] labels=" +
                  labels());
}

TEST_F(Replay, OnlyTheFirstThreeOrdersWriteUnlessVerbose) {
    // The repeated orders only push the differing one to index 5, past the three that may write.
    // The result must still be true when no line is written.
    const std::vector<TaskOrder> orders{{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 2, 1}};
    EXPECT_TRUE(replayOrderDiffers(5, base, orders, plan, expected, report()));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(replayOrderDiffers(5, base, orders, plan, expected, report(true)));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("  order 5 [0, 2, 1] differs: ")) << lines[0];
}

TEST_F(Replay, RemovedClipsShowInTheCountsAddedOnesAsGone) {
    Clip d = selfTestClip(ClipKind::solid, base.videoTracks[1].id, std::nullopt, 2, 0.25);
    // One clip goes and one comes, so the count stays 3 - 1 + 1 = 3 and cannot show the change.
    // The difference is seen because d has no counterpart in base, which is passed as the draft's
    // project.
    plan.tasks = {task(MagicEdit::remove({b.id}, false)), task(MagicEdit::place({d}, std::nullopt))};
    const std::vector<TaskOrder> orders{{0, 1}};
    EXPECT_TRUE(replayOrderDiffers(0, base, orders, plan, base, report()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "  order 0 [0, 1] differs: [\"solid@2.0-2.25 vs gone\"] counts 3/3 after=[[], []] labels=" + labels());
}

TEST(DescribeClip, KindTimesAndCounterpart) {
    Project project;
    Clip audio = selfTestClip(ClipKind::audio, project.audioTracks[0].id, std::nullopt, 0.25, 4);
    project.clips.push_back(audio);
    Clip moved = audio;
    // Start 1 and length 4 give 1.0-5.0; the project's own clip stays at 0.25-4.25. The two are
    // paired by id, so a new id alone turns the counterpart into "gone".
    moved.start = 1;
    EXPECT_EQ(describeClipAgainst(moved, project), "audio@1.0-5.0 vs 0.25-4.25");
    moved.id = Uuid::random();
    EXPECT_EQ(describeClipAgainst(moved, project), "audio@1.0-5.0 vs gone");
}

}  // namespace
}  // namespace lumivane
