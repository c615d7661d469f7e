/*
 * Checks requests that end, start or split the edit at the playhead. Each test builds the same
 * small edit, passes a playhead time through at, and compares the reply; where an edit is planned,
 * most also compare the rows of the changed project. The clip linked across V1 and A1 matters
 * most, since picture and sound have to be cut together or not at all.
 */
#include <gtest/gtest.h>

#include "LocalPointedTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Sets the playhead alone, with no selected clips and no in/out range.
MagicPointers at(double playhead) { return {playhead, {}, std::nullopt}; }

// A from 0 to 5 s and B from 5 to 10 s on V1; B's sound on A1; C from 10 to 14 s on V1.
struct Edit {
    // Must stay the first member: members are initialized in declaration order, and the ids below
    // are made by calls on this sketch.
    TimelineSketch s;
    Uuid a = s.clip(s.video("A", 30), s.v(1), 0, 5).id;
    Uuid b = s.linked(s.video("B", 30, true), 5, 5);
    Uuid c = s.clip(s.video("C", 30), s.v(1), 10, 4).id;
};

TEST(LocalPointedPlayheadTest, EndsTheVideoAtThePlayhead) {
    Edit e;
    const auto outcome = pointed(e.s.project, "end it at @playhead", {}, at(7));
    EXPECT_EQ(said(outcome), "Ended it at 7.0s, taking out everything after.");
    EXPECT_EQ(cardsOf(outcome), std::vector<std::string>{"End here"});
    const Project after = result(e.s.project, outcome);
    // The playhead is 2 seconds into B, so B keeps 5 to 7 on both tracks and C, which starts at
    // 10, goes.
    EXPECT_EQ(trackRow(after, e.s.v(1)), "A 0+5 B 5+2");
    EXPECT_EQ(trackRow(after, e.s.a(1)), "B 5+2");
}

TEST(LocalPointedPlayheadTest, StartsTheVideoAtThePlayheadLeavingLockedTracks) {
    Edit e;
    e.s.title(e.s.v(2), 2, 6, "Hello");
    e.s.lock(e.s.v(2));
    e.s.marker(8);
    const auto outcome = pointed(e.s.project, "start here, the playhead", {}, at(5));
    EXPECT_EQ(said(outcome), "Started it at 5.0s, taking out everything before.");
    const Project after = result(e.s.project, outcome);
    // All that remains on unlocked tracks moves 5 seconds earlier, so C goes from 10 to 5. The
    // title spans the playhead, but its locked track keeps it whole and in place.
    EXPECT_EQ(trackRow(after, e.s.v(1)), "B 0+5 C 5+4");
    EXPECT_EQ(trackRow(after, e.s.a(1)), "B 0+5");
    EXPECT_EQ(trackRow(after, e.s.v(2)), "Hello 2+6");
    EXPECT_EQ(after.markers, e.s.project.markers);  // markers stay where they are
}

TEST(LocalPointedPlayheadTest, SplitsTheClipsUnderThePlayhead) {
    Edit e;
    const auto both = pointed(e.s.project, "split at the playhead", {}, at(7));
    EXPECT_EQ(said(both), "Split 2 clips at 7.0s.");
    ASSERT_TRUE(both && both->plan);
    // The task names one clip although the reply counts two: the linked sound is split along with
    // its picture.
    EXPECT_EQ(both->plan->tasks[0].edit.clipIDs().size(), 1u);
    const Project after = result(e.s.project, both);
    EXPECT_EQ(trackRow(after, e.s.v(1)), "A 0+5 B 5+2 B 7+3 C 10+4");
    EXPECT_EQ(trackRow(after, e.s.a(1)), "B 5+2 B 7+3");

    // A playhead within a thousandth of a second (or half a frame) of an edge cuts nothing there.
    EXPECT_EQ(said(pointed(e.s.project, "slice at the playhead", {}, at(5.0005))),
              "There's no clip under the playhead to split.");
    // 0.01 s is more than a thousandth of a second, so here it is the half-frame margin that
    // applies.
    EXPECT_EQ(said(pointed(e.s.project, "blade at the playhead", {}, at(10.01))),
              "There's no clip under the playhead to split.");
}

TEST(LocalPointedPlayheadTest, RepliesWhenThereIsNothingToDo) {
    Edit e;
    e.s.clip(e.s.video("Late", 30), e.s.v(2), 0, 40);
    e.s.lock(e.s.v(2));
    // Each case pairs by index with a reply below. The clip on locked V2 runs to 40 s but does not
    // count as coming after the playhead; the unlocked clips end at 14 s, only 0.0005 s past it.
    // The last request has no end, start or split word, so it gets the capability text.
    const std::pair<const char*, double> cases[] = {
        {"end it after the playhead", 13.9995},
        {"start at the playhead", 0.0005},
        {"what now at the playhead", 3},
    };
    const char* replies[] = {"Nothing comes after the playhead.",
                             "The playhead is at the start, so there's nothing before it.",
                             LocalPointed::playheadCapability};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto outcome = pointed(e.s.project, cases[i].first, {}, at(cases[i].second));
        EXPECT_EQ(said(outcome), replies[i]) << cases[i].first;
        EXPECT_FALSE(outcome->plan) << cases[i].first;
    }
}

// End words come before start words, and start words before split words.
TEST(LocalPointedPlayheadTest, ReadsEndBeforeStartBeforeSplit) {
    Edit e;
    EXPECT_EQ(said(pointed(e.s.project, "keep what's before, not after the playhead", {}, at(7))),
              "Ended it at 7.0s, taking out everything after.");
    EXPECT_EQ(said(pointed(e.s.project, "cut everything before the playhead", {}, at(7))),
              "Started it at 7.0s, taking out everything before.");
}

TEST(LocalPointedPlayheadTest, RefusesToPartAClipFromItsSoundOnALockedTrack) {
    Edit e;
    e.s.lock(e.s.a(1));
    // At 7 s each of these edits would cut B's picture while its sound on locked A1 could not
    // follow, so the whole request is refused.
    for (const char* request : {"end it at the playhead", "start at the playhead", "split at the playhead"}) {
        const auto outcome = pointed(e.s.project, request, {}, at(7));
        EXPECT_EQ(said(outcome), "Part of a linked clip is on a locked track, so nothing was changed.") << request;
        EXPECT_FALSE(outcome->plan);
    }
    // Away from the linked pair the locked track is no hindrance.
    EXPECT_EQ(said(pointed(e.s.project, "split at the playhead", {}, at(12))), "Split 1 clip at 12.0s.");
}

}  // namespace
}  // namespace lumivane
