/*
 * Checks requests aimed at a time range: taking it out, keeping only it, or changing the speed and
 * look of what lies inside. The range normally arrives through marking, while one typed in the
 * request takes precedence. Tests compare replies, plan cards and track rows, where @ gives the
 * source time a clip begins at. The shared edit has a cut inside the range, a linked sound and a
 * title on a locked track, so one request meets all three.
 */
#include <gtest/gtest.h>

#include "LocalPointedTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Sets the range alone. The playhead stays at 0 and no clips are selected.
MagicPointers marking(double start, double end) { return {0, {}, TimeRange{start, end}}; }

// A from 0 to 3 s and B from 3 to 6 s on V1 (B's sound on A1), a title over 0–6 s on a locked V2, and the
// in/out points at 2 and 4 s.
struct Edit {
    TimelineSketch s;
    Uuid a = s.clip(s.video("A", 30), s.v(1), 0, 3).id;
    Uuid b = s.linked(s.video("B", 30, true), 3, 3);
    // Runs after the member initializers, so the clips on V1 and A1 already exist when the title
    // is added and V2 is locked.
    Edit() {
        s.title(s.v(2), 0, 6, "Hello");
        s.lock(s.v(2));
        s.project.inPoint = 2;
        s.project.outPoint = 4;
    }
};

TEST(LocalPointedRangeTest, TakesOutTheRangeAndClosesTheGap) {
    Edit e;
    const auto outcome = pointed(e.s.project, "remove the range", {}, marking(2, 4));
    EXPECT_EQ(said(outcome), "Took out 2.0s to 4.0s and closed the gap.");
    const Project after = result(e.s.project, outcome);
    // A loses its last second and B its first. B therefore begins at source time 1 and closes up
    // to 2 s, with its sound doing the same. The in/out points are cleared, as the time they
    // marked is gone.
    EXPECT_EQ(trackRow(after, e.s.v(1), true), "A 0+2@0 B 2+2@1");
    EXPECT_EQ(trackRow(after, e.s.a(1), true), "B 2+2@1");
    EXPECT_EQ(trackRow(after, e.s.v(2)), "Hello 0+6");
    EXPECT_FALSE(after.inPoint);
    EXPECT_FALSE(after.outPoint);

    // A range typed in the request stands in for the in/out points.
    const auto typed = pointed(e.s.project, "remove between 0:02 and 0:04");
    EXPECT_EQ(said(typed), "Took out 2.0s to 4.0s and closed the gap.");
    EXPECT_EQ(result(e.s.project, typed), after);
}

TEST(LocalPointedRangeTest, KeepsOnlyTheRange) {
    Edit e;
    // Index 1 is V2. Once unlocked, the title is trimmed to the kept 2 seconds like the other
    // clips.
    e.s.project.videoTracks.edit(1).locked = false;
    const auto outcome = pointed(e.s.project, "just the marked range", withSpeed(2), marking(2, 4));
    EXPECT_EQ(said(outcome), "Kept just 2.0s to 4.0s and took out the rest.");
    const Project after = result(e.s.project, outcome);
    // The recipe's speed of 2 is not applied when keeping a range: the last second of A and the
    // first of B each still last 1 second.
    EXPECT_EQ(trackRow(after, e.s.v(1), true), "A 0+1@2 B 1+1@0");
    EXPECT_EQ(trackRow(after, e.s.v(2)), "Hello 0+2");
    // "Remove" turns "only" into a take-out.
    EXPECT_EQ(said(pointed(e.s.project, "only remove the range", {}, marking(2, 4))),
              "Took out 2.0s to 4.0s and closed the gap.");
}

TEST(LocalPointedRangeTest, RetimesAndGradesWhatLiesInside) {
    Edit e;
    LocalRecipe both = withSpeed(0.5);
    both.look = "Warm film";
    // "Delete nothing" must not be read as a removal, so the speed and the look from the recipe
    // apply.
    const auto outcome = pointed(e.s.project, "the range, please, and delete nothing", both, marking(2, 4));
    EXPECT_EQ(said(outcome), "Set 2.0s to 4.0s to 50% speed and gave 2.0s to 4.0s the Warm film look.");
    EXPECT_EQ(cardsOf(outcome), (std::vector<std::string>{"Cut at range", "Speed \u00D70.5", "Warm film"}));
    const Project after = result(e.s.project, outcome);
    // The cuts at 2 and 4 s come first, so that only the inner pieces change speed. At half speed,
    // one second of A and one of B last 2 seconds each, which pushes the rest of B from 4 to 6 s.
    EXPECT_EQ(trackRow(after, e.s.v(1), true), "A 0+2@0 A 2+2@2 B 4+2@0 B 6+2@1");
    for (const Clip& c : after.clips) {
        const bool inside = c.kind == ClipKind::video && c.start >= 2 && c.start < 4;
        EXPECT_EQ(c.grade.has_value() && c.grade->look == "Warm film", inside) << clipName(after, c) << " " << c.start;
    }

    // The speed on the card is the one asked; the clips keep to the limit.
    const auto fast = pointed(e.s.project, "the range", withSpeed(500), marking(2, 4));
    EXPECT_EQ(cardsOf(fast), (std::vector<std::string>{"Cut at range", "Speed \u00D7500"}));
    for (const Clip& c : result(e.s.project, fast).clips)
        if (c.start >= 2 && c.start < 4 && c.kind != ClipKind::text) {
            EXPECT_EQ(c.speed, 100) << c.start;
        }

    // When everything inside already has the look, nothing is planned.
    const Project warm = result(e.s.project, pointed(e.s.project, "the range", withLook("Warm film"), marking(2, 4)));
    EXPECT_EQ(said(pointed(warm, "the range", withLook("Warm film"), marking(2, 4))),
              "2.0s to 4.0s already looks like that.");
    EXPECT_EQ(said(pointed(e.s.project, "the range", withLook("none"), marking(2, 4))),
              "2.0s to 4.0s already looks like that.");
}

TEST(LocalPointedRangeTest, RepliesWhenThereIsNoRange) {
    Edit e;
    // Replies match by index. An empty range from 4 to 4 counts as none set. The typed 0:20 to
    // 0:30 wins over the marked range and lies past the 6-second edit. The last request names no
    // action and its recipe is empty.
    const std::pair<const char*, MagicPointers> cases[] = {
        {"remove the range", {0, {}, std::nullopt}},
        {"remove the range", marking(4, 4)},
        {"remove between 0:20 and 0:30", marking(2, 4)},
        {"do something to the range", marking(2, 4)},
    };
    const char* replies[] = {"There's no in/out range set. Mark one with I and O, then ask again.",
                             "There's no in/out range set. Mark one with I and O, then ask again.",
                             "That time is past the end of the edit.", LocalPointed::rangeCapability};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto outcome = pointed(e.s.project, cases[i].first, {}, cases[i].second);
        EXPECT_EQ(said(outcome), replies[i]) << i;
        EXPECT_FALSE(outcome->plan) << i;
    }
}

TEST(LocalPointedRangeTest, RefusesToPartAClipFromItsSoundOnALockedTrack) {
    Edit e;
    e.s.lock(e.s.a(1));
    EXPECT_EQ(said(pointed(e.s.project, "remove the range", {}, marking(2, 4))),
              "Part of a linked clip is on a locked track, so nothing was changed.");
    // Away from the linked pair, where nothing moves, the range takes its look.
    EXPECT_EQ(said(pointed(e.s.project, "the range", withLook("Warm"), marking(1, 2))),
              "Gave 1.0s to 2.0s the Warm look.");
}

}  // namespace
}  // namespace lumivane
