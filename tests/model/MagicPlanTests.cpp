/*
 * Checks MagicPlan on small sketched timelines where the expected tasks can be worked out by hand.
 * One group of tests schedules edits and compares the waits, then replays the plan to see that it
 * leaves the same project as the plain edits. Another builds plans by hand and splits their tasks
 * into parts per clip or link, following how indices and delays are carried over. The last test
 * pins the random numbers that seeded plans rest on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/MagicPlan.h"
#include "model/SeededRandom.h"
#include "TimelineSketch.h"

namespace lumivane {
namespace {

using testing::sketch;

// Gives ids in list order, so c[0] in a case is the first clip of its sketch and numbering runs on
// from one track to the next.
std::vector<Uuid> clipIDs(const Project& p) {
    std::vector<Uuid> ids;
    for (const Clip& c : p.clips) ids.push_back(c.id);
    return ids;
}

// Plays tasks in list order and ignores their waits and delays, which gives the end result without
// any timing.
Project replayed(const MagicPlan& plan) {
    Project p = plan.base;
    for (const MagicTask& task : plan.tasks) task.edit.apply(p, 1.0);
    return p;
}

// Takes the project by value, so the caller's base stays as it was.
Project replayed(Project p, const std::vector<MagicEdit>& edits) {
    for (const MagicEdit& edit : edits) edit.apply(p, 1.0);
    return p;
}

// With this body any wait a change causes comes from the clip it names or from naming none.
MagicEdit::Body nothing() {
    return [](Project&) {};
}

// A case is a sketch, the edits made on it and the expected waits.
struct DependencyCase {
    const char* name;
    const char* layout;
    // A function, because clip ids exist only once the layout has been sketched.
    std::function<std::vector<MagicEdit>(const std::vector<Uuid>& c, const Project& p)> edits;
    // One list per task, holding indices of earlier tasks in ascending order.
    std::vector<std::vector<int>> after;
};

TEST(MagicPlanSchedule, TasksWaitOnlyForTheNearestConflictsTheyDoNotAlreadyImply) {
    const Transition dissolve{TransitionKind::dissolve, 0.5};
    // Each case sets one rule apart: shared clips, overlapping or touching stretches, barriers,
    // and waits already implied by another.
    const std::vector<DependencyCase> cases{
        {"gains on two overlapping clips of one track", "V1: 0-4 2-6",
         [](auto& c, auto&) { return std::vector{MagicEdit::gain(c[0], 0, -3), MagicEdit::gain(c[1], 0, -3)}; },
         {{}, {}}},
        {"two gains on one clip", "V1: 0-4",
         [](auto& c, auto&) { return std::vector{MagicEdit::gain(c[0], 0, -3), MagicEdit::gain(c[0], -3, -6)}; },
         {{}, {0}}},
        {"plain deletes of overlapping clips", "V1: 0-4 2-6 6-8",
         [](auto& c, auto&) { return std::vector{MagicEdit::remove({c[0]}, false), MagicEdit::remove({c[1]}, false)}; },
         {{}, {}}},
        {"a head trim and a move that only touch", "V1: 10-12 12-14",
         [](auto& c, auto&) { return std::vector{MagicEdit::trimHead({c[0]}, 10, 11), MagicEdit::move({c[1]}, 12, 14)}; },
         {{}, {}}},
        {"a head trim and a transition where the spans touch", "V1: 10-12 12-14",
         [dissolve](auto& c, auto&) {
             // The clips meet at 12. The move in the case before does not count that as a
             // conflict, but a transition does.
             return std::vector{MagicEdit::trimHead({c[0]}, 10, 11), MagicEdit::transition(c[1], dissolve)};
         },
         {{}, {0}}},
        {"a moved clip landing on another's stretch", "V1: 0-2; V1: 4-6",
         [](auto& c, auto&) { return std::vector{MagicEdit::gain(c[1], 0, -3), MagicEdit::move({c[0]}, 0, 3)}; },
         {{}, {0}}},
        {"a whole-project change between two unrelated gains", "V1: 0-2; V2: 4-6",
         [](auto& c, auto&) {
             // The gains share neither clip nor track, so the chain 0, 1, 2 comes from the barrier
             // alone.
             return std::vector{MagicEdit::gain(c[0], 0, -3), MagicEdit::change("Sequence", nothing()),
                                MagicEdit::gain(c[1], 0, -3)};
         },
         {{}, {0}, {1}}},
        {"a frame size change is a barrier", "V1: 0-2; V2: 4-6",
         [](auto& c, auto&) {
             // The change names a clip, yet altering the width makes it hold up the gain on the
             // other track.
             MagicEdit::Body wider = [](Project& p) { p.width = 1280; };
             return std::vector{MagicEdit::gain(c[0], 0, -3), MagicEdit::change(c[0], "Size", wider),
                                MagicEdit::gain(c[1], 0, -3)};
         },
         {{}, {0}, {1}}},
        {"a change naming a clip is no barrier", "V1: 0-2; V2: 4-6",
         [](auto& c, auto&) {
             // The change waits for the gain on the clip it names, and the gain on V2 waits for
             // nothing.
             return std::vector{MagicEdit::gain(c[0], 0, -3), MagicEdit::change(c[0], "Note", nothing()),
                                MagicEdit::gain(c[1], 0, -3)};
         },
         {{}, {0}, {}}},
        {"C after B after A keeps only B", "V1: 0-2",
         [](auto& c, auto&) {
             // All three name one clip, so the last conflicts with both others; task 1 already
             // waits for 0, which leaves just {1}.
             return std::vector{MagicEdit::gain(c[0], 0, -1), MagicEdit::gain(c[0], -1, -2), MagicEdit::gain(c[0], -2, -3)};
         },
         {{}, {0}, {1}}},
        {"a change that also puts the list in another order touches only the clip it changed", "V1: 0-2 4-6 8-10",
         [](auto& c, auto&) {
             // Reverses the list and shifts the first clip from 0-2 to 1-3. The move of the last
             // clip stays free, while the middle one goes from 4-6 to 2-4, overlaps 1-3 and waits.
             MagicEdit::Body reorder = [id = c[0]](Project& p) {
                 std::vector<Clip> clips = p.clips.values();
                 std::reverse(clips.begin(), clips.end());
                 p.clips.assign(std::move(clips));
                 // Found by id, since the clip is no longer first after the reversal.
                 p.clips.editFirst([&](const Clip& x) { return x.id == id; })->start += 1;
             };
             return std::vector{MagicEdit::change(c[0], "Reorder", reorder), MagicEdit::move({c[2]}, 8, 9),
                                MagicEdit::move({c[1]}, 4, 2)};
         },
         {{}, {}, {0}}},
        {"a split in the middle of the list and a delete touch only their clips", "V1: 0-2 4-6 8-10; V2: 0-10",
         [](auto& c, auto&) {
             // The cut turns 4-6 into 4-5 and 5-6, which puts a new clip in mid-list. The clips
             // behind it must not count as changed, so just the second gain on c[2] has to wait.
             return std::vector{MagicEdit::blade({c[1]}, 5, {{c[1], Uuid::random()}}, std::nullopt),
                                MagicEdit::remove({c[0]}, false), MagicEdit::gain(c[2], 0, -3),
                                MagicEdit::move({c[3]}, 0, 1), MagicEdit::gain(c[2], -3, -6)};
         },
         {{}, {}, {}, {}, {2}}},
        {"C after unrelated A and B keeps both", "V1: 0-2; V2: 0-2",
         [](auto& c, auto&) {
             // The move shares a clip with each gain, and neither gain waits for the other, so
             // both stay in the list.
             return std::vector{MagicEdit::gain(c[0], 0, -1), MagicEdit::gain(c[1], 0, -1), MagicEdit::move({c[0], c[1]}, 0, 3)};
         },
         {{}, {}, {0, 1}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Project base = sketch(test.layout);
        const Project untouched = base;
        const auto edits = test.edits(clipIDs(base), base);
        const MagicPlan plan = MagicPlan::schedule(base, edits);
        // Must hold before the loop, which reads both lists by the same index.
        ASSERT_EQ(plan.tasks.size(), test.after.size());
        for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
            EXPECT_EQ(plan.tasks[i].after, test.after[i]) << "task " << i;
            EXPECT_EQ(plan.tasks[i].delay, 0);
        }
        // Scheduling has to work on a copy of the project, not on the one it is given.
        EXPECT_EQ(base, untouched);
        EXPECT_EQ(plan.base, base);
        // Splitting the work into tasks must not change the outcome of the edits played in order.
        EXPECT_EQ(replayed(plan), replayed(base, edits));
    }
}

TEST(MagicPlanSchedule, RunsOfRippleDeletesBecomePlainDeletesAndOneSlide) {
    struct Case {
        const char* name;
        // Indices into the clips of the sketch below: 0 to 3 lie on V1, 4 and 5 on V2.
        std::vector<int> ripple;         // clips deleted with ripple, in order
        std::vector<std::string> kinds;  // the tasks: "ripple", "remove" or "Close gaps"
        // Stays -1 where no slide is expected and is not read then.
        int named = -1;                  // the clip the slide names
    };
    // With {4, 1} deleted, the clips left behind the gaps are 4-6 on V1 and 3-5 on V2; the slide
    // names clip 5 because 3 comes before 4. With {3, 2} nothing follows on V1, so there is no
    // slide.
    const std::vector<Case> cases{
        {"one ripple delete stays", {0}, {"ripple"}, -1},
        {"two ripple deletes", {0, 1}, {"remove", "remove", "Close gaps"}, 2},
        {"the later clips of two tracks move; the earliest is named", {4, 1}, {"remove", "remove", "Close gaps"}, 5},
        {"nothing after the deleted clips", {3, 2}, {"remove", "remove"}, -1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Project base = sketch("V1: 0-2 2-4 4-6 6-8; V2: 1-3 3-5");
        const auto c = clipIDs(base);
        std::vector<MagicEdit> edits;
        for (int i : test.ripple) edits.push_back(MagicEdit::remove({c[static_cast<std::size_t>(i)]}, true));
        const MagicPlan plan = MagicPlan::schedule(base, edits);
        ASSERT_EQ(plan.tasks.size(), test.kinds.size());
        for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
            const MagicEdit& edit = plan.tasks[i].edit;
            // A task is either a delete, told apart by its ripple flag, or the slide, which is a
            // change with a label.
            if (const auto* remove = edit.as<MagicEdit::Remove>()) {
                EXPECT_EQ(remove->ripple ? "ripple" : "remove", test.kinds[i]);
            } else {
                const auto* change = edit.as<MagicEdit::Change>();
                ASSERT_NE(change, nullptr);
                EXPECT_EQ(change->label, test.kinds[i]);
                // A change without an id would be a barrier, so the slide has to name a clip.
                ASSERT_TRUE(change->id.has_value());
                EXPECT_EQ(*change->id, c[static_cast<std::size_t>(test.named)]);
                EXPECT_EQ(plan.tasks[i].after.size(), 2u) << "the slide waits for both deletes";
            }
        }
        // Plain deletes followed by one slide must leave the same project as the ripple deletes
        // played one by one.
        EXPECT_EQ(replayed(plan), replayed(base, edits));
    }
}

TEST(MagicPlanSchedule, AnEmptyListGivesNoTasks) {
    const Project base = sketch("V1: 0-2");
    EXPECT_TRUE(MagicPlan::schedule(base, {}).tasks.empty());
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// Gives one inner list per remove task, in task order, and passes over other kinds of edit.
std::vector<std::vector<Uuid>> removedGroups(const MagicPlan& plan) {
    std::vector<std::vector<Uuid>> out;
    for (const MagicTask& task : plan.tasks)
        if (const auto* remove = task.edit.as<MagicEdit::Remove>()) out.push_back(remove->ids);
    return out;
}

TEST(MagicPlanSplitPerClip, ClipsOfOneLinkStayTogetherAndLaterTasksWaitForEveryPart) {
    // V1 0-2a and A1 0-2a are linked, V1 4-6 stands alone.
    const Project base = testing::sketch("V1: 0-2a 4-6; A1: 0-2a");
    const Uuid video1 = base.clips[0].id, video2 = base.clips[1].id, audio1 = base.clips[2].id;
    MagicPlan plan{base, {}};
    // The plan is built by hand, as each task's waits and delay have to be known exactly.
    plan.tasks.push_back({MagicEdit::gain(audio1, 0, -3), {}, 0.1});
    plan.tasks.push_back({MagicEdit::remove({video1, video2, audio1}, true), {0}, 0.2});
    plan.tasks.push_back({MagicEdit::fadeIn(video2, 0.3), {1}, 0});

    const MagicPlan split = plan.splitPerClip();
    ASSERT_EQ(split.tasks.size(), 4u);
    // Groups come in the order of their first clip: audio1 is listed last but joins video1 through
    // the link, ahead of video2.
    EXPECT_EQ(removedGroups(split), (std::vector<std::vector<Uuid>>{{video1, audio1}, {video2}}));
    EXPECT_DOUBLE_EQ(split.tasks[1].delay, 0.2);
    // Each further part starts 0.07 after the one before: 0.2 + 0.07 = 0.27.
    EXPECT_DOUBLE_EQ(split.tasks[2].delay, 0.27);
    EXPECT_TRUE(split.tasks[1].edit.as<MagicEdit::Remove>()->ripple);
    // Both parts take over the wait of the task they came from, and do not wait for each other.
    EXPECT_EQ(split.tasks[1].after, std::vector<int>{0});
    EXPECT_EQ(split.tasks[2].after, std::vector<int>{0});
    // The fade waited for task 1, which is now tasks 1 and 2, so it has to wait for both.
    EXPECT_EQ(split.tasks[3].after, (std::vector<int>{1, 2}));
    EXPECT_EQ(testing::layout(replayed(split)), testing::layout(replayed(plan)));
    // The plan it came from is left as it was.
    EXPECT_EQ(plan.tasks.size(), 3u);
}

TEST(MagicPlanSplitPerClip, LinksMadeByEarlierTasksCountAndEmptyEditsDisappear) {
    Project base = testing::sketch("V1: 0-2; A1: 0-2");
    const Uuid loneVideo = base.clips[0].id, loneAudio = base.clips[1].id;
    Clip picture = base.clips[0], sound = base.clips[1];
    // New ids and a shared link that the base project does not hold. Grouping these two works only
    // if the first task's result is taken into account.
    picture.id = Uuid::random(), sound.id = Uuid::random();
    picture.start = sound.start = 3;
    picture.linkID = sound.linkID = Uuid::random();

    MagicPlan plan{base, {}};
    plan.tasks.push_back({MagicEdit::place({picture, sound}, std::nullopt), {}, 0});
    // The ids are interleaved, so the linked pair has to be gathered from places 0 and 2.
    plan.tasks.push_back({MagicEdit::trimTail({picture.id, loneVideo, sound.id, loneAudio}, 5, 4), {0}, 0});
    plan.tasks.push_back({MagicEdit::remove({}, false), {0}, 0});
    // Waits for index 2, the empty remove, which leaves no part behind.
    plan.tasks.push_back({MagicEdit::trimHead({loneVideo}, 0, 0.5), {2}, 0.05});

    const MagicPlan split = plan.splitPerClip();
    // One place, three trims and the head trim; the empty remove gives no task.
    ASSERT_EQ(split.tasks.size(), 5u);
    std::vector<std::vector<Uuid>> trims;
    for (std::size_t i = 1; i <= 3; ++i) trims.push_back(split.tasks[i].edit.as<MagicEdit::TrimTail>()->ids);
    EXPECT_EQ(trims, (std::vector<std::vector<Uuid>>{{picture.id, sound.id}, {loneVideo}, {loneAudio}}));
    // Third part of a task with delay 0: 2 * 0.07 = 0.14.
    EXPECT_DOUBLE_EQ(split.tasks[3].delay, 0.14);
    // The head trim waited for the empty remove only: it now waits for nothing.
    ASSERT_NE(split.tasks[4].edit.as<MagicEdit::TrimHead>(), nullptr);
    // The empty remove's own wait for task 0 is not handed on either.
    EXPECT_TRUE(split.tasks[4].after.empty());
    EXPECT_DOUBLE_EQ(split.tasks[4].delay, 0.05);
}

TEST(MagicPlanSplitPerClip, AnIndexThatNamesNoEarlierTaskIsDropped) {
    const Project base = testing::sketch("V1: 0-2 3-5");
    const Uuid a = base.clips[0].id, b = base.clips[1].id;
    MagicPlan plan{base, {}};
    // Names itself, a later task, a negative index and one past the end, so no wait remains.
    plan.tasks.push_back({MagicEdit::gain(a, 0, -2), {0, 1, -1, 7}, 0});
    // Of 0, 1 and 2 just 0 comes before this task.
    plan.tasks.push_back({MagicEdit::gain(b, 0, -2), {0, 1, 2}, 0});
    const MagicPlan split = plan.splitPerClip();
    ASSERT_EQ(split.tasks.size(), 2u);
    EXPECT_TRUE(split.tasks[0].after.empty());
    EXPECT_EQ(split.tasks[1].after, std::vector<int>{0});
}

TEST(SeededRandom, TheSameSeedGivesTheSameFractions) {
    // The state is passed by reference and advanced by each call, so the three values below depend
    // on the order of the calls.
    std::uint64_t state = 10 + seedOffset;
    EXPECT_NEAR(seededRandom(state), 0.6254649103476513, 1e-15);
    EXPECT_NEAR(seededRandom(state), 0.7431094425644152, 1e-15);
    EXPECT_NEAR(seededRandom(state), 0.13257878643581167, 1e-15);
    // Starts from the largest 64-bit value, to check the range at the top end of the state as
    // well.
    std::uint64_t high = ~0ULL;
    for (int i = 0; i < 1000; ++i) {
        const double r = seededRandom(high);
        ASSERT_GE(r, 0.0);
        // One must stay excluded, as callers scale the fraction to pick an index.
        ASSERT_LT(r, 1.0);
    }
}

}  // namespace
}  // namespace lumivane
