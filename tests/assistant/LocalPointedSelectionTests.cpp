/*
 * Checks requests aimed at selected clips or at clips mentioned by name: speed, removal and looks.
 * Ids reach pointed through selecting, and the replies, cards, planned tasks and resulting clips
 * are compared. A picture and its linked sound count as one clip in replies, yet both must change
 * when timing is involved. Looks go to pictures only, so a locked sound track blocks speed changes
 * and removals but not looks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "LocalPointedTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Sets the selection alone, with the playhead at 0 and no range.
MagicPointers selecting(std::vector<Uuid> ids) { return {0, std::move(ids), std::nullopt}; }

// A (with its sound on A1) from 0 to 4 s, B from 4 to 8 s and C from 8 to 12 s on V1.
struct Edit {
    TimelineSketch s;
    Uuid a = s.linked(s.video("A", 30, true), 0, 4);
    Uuid b = s.clip(s.video("B", 30), s.v(1), 4, 4).id;
    Uuid c = s.clip(s.video("C", 30), s.v(1), 8, 4).id;
    // Finds the sound by its kind, which works because the edit holds a single audio clip. The
    // result is dereferenced unchecked, so that clip must still be in the sketch.
    Uuid soundOfA() const {
        return s.project.clips.find([](const Clip& x) { return x.kind == ClipKind::audio; })->id;
    }
    // Writes the grade straight into the sketch, without a plan, to set up clips that already have
    // a look. It replaces any grade the clip had.
    void grade(const Uuid& id, const std::string& look) {
        s.project.clips.editFirst([&](const Clip& x) { return x.id == id; })->grade = ColorGrade{look};
    }
};

// Gives nullopt alike for an absent clip, a clip without a grade and a grade without a look. To
// tell a neutral grade from none, compare the grade itself.
std::optional<std::string> lookOf(const Project& p, const Uuid& id) {
    const Clip* c = clip(p, id);
    return c && c->grade ? c->grade->look : std::nullopt;
}

TEST(LocalPointedSelectionTest, SetsTheSpeedOfAClipAndItsSound) {
    Edit e;
    const auto outcome =
        pointed(e.s.project, "speed up the selected clips", withSpeed(2), selecting({e.a, e.soundOfA()}));
    // Two ids are selected, but they are one linked pair, so the reply says 1.
    EXPECT_EQ(said(outcome), "Set the 1 selected clip to 200% speed.");
    EXPECT_EQ(cardsOf(outcome), std::vector<std::string>{"Speed \u00D72"});
    const Project after = result(e.s.project, outcome);
    // At double speed the 4 seconds of A last 2. B stays at 4 s: a speed-up leaves a gap, while a
    // removal closes it.
    EXPECT_EQ(trackRow(after, e.s.v(1)), "A 0+2 B 4+4 C 8+4");
    EXPECT_EQ(trackRow(after, e.s.a(1)), "A 0+2");

    // The card and the reply show the speed asked; the clips keep to the limit.
    const auto fast = pointed(e.s.project, "@selected", withSpeed(500), selecting({e.b}));
    // 500 times is shown as 50000%, but the clip itself stops at a speed of 100.
    EXPECT_EQ(said(fast), "Set the 1 selected clip to 50000% speed.");
    EXPECT_EQ(cardsOf(fast), std::vector<std::string>{"Speed \u00D7500"});
    EXPECT_EQ(clip(result(e.s.project, fast), e.b)->speed, 100);
}

TEST(LocalPointedSelectionTest, TakesOutTheClipsAndTheirSound) {
    Edit e;
    // The request has no verb for removing; "no good" alone is enough to take the clips out.
    const auto outcome = pointed(e.s.project, "@selected is no good", {}, selecting({e.a, e.soundOfA()}));
    EXPECT_EQ(said(outcome), "Took out the 1 selected clip and closed the gap.");
    ASSERT_TRUE(outcome && outcome->plan);
    ASSERT_EQ(outcome->plan->tasks.size(), 1u);
    std::vector<Uuid> removed = outcome->plan->tasks[0].edit.clipIDs();
    std::vector<Uuid> expected{e.a, e.soundOfA()};
    // Both lists are sorted because only which ids are removed matters, not their order in the
    // task.
    std::sort(removed.begin(), removed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    const Project after = result(e.s.project, outcome);
    EXPECT_EQ(trackRow(after, e.s.v(1)), "B 0+4 C 4+4");
    EXPECT_EQ(trackRow(after, e.s.a(1)), "");
}

TEST(LocalPointedSelectionTest, GivesAndTakesOffLooks) {
    Edit e;
    e.grade(e.b, "Mono");
    e.grade(e.c, "Mono");
    struct Case {
        const char* request;
        LocalRecipe recipe;
        std::vector<Uuid> selected;
        const char* reply;
    };
    LocalRecipe slowNoLook = withSpeed(0.5);
    slowNoLook.look = "none";
    LocalRecipe fastWarm = withSpeed(2);
    fastWarm.look = "Warm";
    // Every case runs on the same unchanged project, so none depends on the one before. A is
    // ungraded, so asking for no look changes nothing and the third reply mentions only the speed.
    // Mentions pick the clips when nothing is selected, and a clip mentioned twice is named twice.
    // In the last case only B has a look to lose, which is enough for the request to go ahead.
    const Case cases[] = {
        {"make the selection mono", withLook("Mono"), {e.b, e.c}, "The 2 selected clips already have the Mono look."},
        {"plain colour on the selection", withLook("none"), {e.a}, "The 1 selected clip already have no look."},
        {"slow the selected clips, no look", slowNoLook, {e.a}, "Set the 1 selected clip to 50% speed."},
        {"warm up @clip:A and @clip:B", withLook("Warm"), {}, "Gave the clips A, B the Warm look."},
        {"@clip:A @clip:A", fastWarm, {}, "Set the clips A, A to 200% speed and gave them the Warm look."},
        {"colour off the selection", withLook("none"), {e.a, e.b}, "Took the look off."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(said(pointed(e.s.project, c.request, c.recipe, selecting(c.selected))), c.reply) << c.request;

    const auto warm = pointed(e.s.project, "warm up @clip:A and @clip:B", withLook("Warm"));
    ASSERT_TRUE(warm && warm->plan);
    // One task for each of the two clips.
    EXPECT_EQ(warm->plan->tasks.size(), 2u);
    const Project warmed = result(e.s.project, warm);
    EXPECT_EQ(lookOf(warmed, e.a), "Warm");
    EXPECT_EQ(lookOf(warmed, e.b), "Warm");
    EXPECT_EQ(lookOf(warmed, e.soundOfA()), std::nullopt);  // sound takes no look

    // Taking a look off leaves a neutral grade behind.
    const Project plain =
        result(e.s.project, pointed(e.s.project, "no look on the selection", withLook("none"), selecting({e.b})));
    // Comparing with an empty ColorGrade shows that a grade is still there, which lookOf could not
    // tell from a missing one.
    EXPECT_EQ(clip(plain, e.b)->grade, ColorGrade{});
    EXPECT_EQ(lookOf(plain, e.c), "Mono");
}

// "Speed up the selection" types no number: the direction gives the ramp words' speed, and speed words
// without a direction ask for the number rather than say Local can speed clips up.
TEST(LocalPointedSelectionTest, ReadsASpeedFromItsDirectionOrAsksForOne) {
    Edit e;
    // The last field is the speed B should have afterwards, 1 where nothing sets a speed. The
    // range from 4 to 8 s covers exactly B, so it can be checked by its id there too.
    const struct {
        const char* request;
        MagicPointers pointers;
        const char* reply;
        double speedOfB;
    } cases[] = {
        {"speed up the selection", selecting({e.b}), "Set the 1 selected clip to 300% speed.", 3},
        {"make @selected faster", selecting({e.b}), "Set the 1 selected clip to 300% speed.", 3},
        {"slow the selected clip down", selecting({e.b}), "Set the 1 selected clip to 30% speed.", 0.3},
        {"speed up the range", {0, {}, TimeRange{4, 8}}, "Set 4.0s to 8.0s to 300% speed.", 3},
        {"change the speed of the selection", selecting({e.b}), LocalPointed::speedQuestion, 1},
        {"slow down the range", {0, {}, std::nullopt},
         "There's no in/out range set. Mark one with I and O, then ask again.", 1},
        // Both directions, or none, read no speed; a removal word keeps its meaning.
        {"speed up or slow down the selection", selecting({e.b}), LocalPointed::speedQuestion, 1},
        {"remove the slower selected clip", selecting({e.b}), "Took out the 1 selected clip and closed the gap.", 1},
        {"what about the selection", selecting({e.b}), LocalPointed::selectionCapability, 1},
    };
    for (const auto& c : cases) {
        const auto outcome = pointed(e.s.project, c.request, {}, c.pointers);
        EXPECT_EQ(said(outcome), c.reply) << c.request;
        // Replies that only ask a question carry no change, so B should keep its speed of 1.
        const Project after = result(e.s.project, outcome);
        const Clip* b = clip(after, e.b);
        // The removal case takes B out, leaving no speed to check.
        if (b) {
            EXPECT_DOUBLE_EQ(b->speed, c.speedOfB) << c.request;
        }
    }
}

TEST(LocalPointedSelectionTest, RepliesWhenNothingCanChange) {
    Edit e;
    // An id that matches no clip in the project is treated as if nothing were selected.
    EXPECT_EQ(said(pointed(e.s.project, "@selected", withSpeed(2), selecting({Uuid::random()}))),
              "Nothing was selected. Select clips on the timeline first, then ask again.");
    // With both tracks locked, none of the selected clips can change, which gets a different reply
    // from a linked pair that is only partly locked.
    e.s.lock(e.s.v(1));
    e.s.lock(e.s.a(1));
    EXPECT_EQ(said(pointed(e.s.project, "@selected", withSpeed(2), selecting({e.a, e.b}))),
              "The selected clips are on locked tracks, so nothing was changed.");
}

TEST(LocalPointedSelectionTest, RefusesToPartAClipFromItsSoundOnALockedTrack) {
    Edit e;
    e.s.lock(e.s.a(1));
    // Only the picture of A is selected, but its link brings in the sound on locked A1. Changing
    // the speed or deleting would leave the two out of step, so both are refused without a plan.
    const std::pair<const char*, LocalRecipe> cases[] = {{"@selected", withSpeed(2)}, {"delete the selection", {}}};
    for (const auto& [request, recipe] : cases) {
        const auto outcome = pointed(e.s.project, request, recipe, selecting({e.a}));
        EXPECT_EQ(said(outcome), "Part of a linked clip is on a locked track, so nothing was changed.") << request;
        EXPECT_FALSE(outcome->plan);
    }
    // A look moves nothing: it goes on.
    EXPECT_EQ(said(pointed(e.s.project, "@selected", withLook("Warm"), selecting({e.a}))),
              "Gave the 1 selected clip the Warm look.");
}

}  // namespace
}  // namespace lumivane
