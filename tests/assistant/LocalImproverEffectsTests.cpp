// Sound effects the improver lays on the cuts or the strong moments of the edit.
#include <gtest/gtest.h>

#include "assistant/LocalImprover.h"
#include "support/FootageSketch.h"
#include "support/Sketch.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

using namespace testsupport;
using LI = LocalImprover;

// Lays shots end to end, runs LI::improve on them with a recipe that asks for sound effects and
// nothing else, plays the resulting plan with applied() and compares where the effects landed with
// times worked out by hand. effects() finds the placed clips by the asset ids a test collected
// while adding its sounds, so the sounds have to be in the sketch before improve runs. The reply
// line or the notes are checked beside the plan, because a run that places nothing still returns
// an outcome and explains itself there.
LocalRecipe effectsOnly() {
    LocalRecipe recipe;
    recipe.soundEffects = true;
    // Keeps the shots at their given lengths. An ordinary run paces them first, a 5 s shot down to
    // 3 s, and the cuts would leave the times the tests expect.
    recipe.onlyAsked = true;
    return recipe;
}

// Shots of the given lengths one after another on V1, at `fps`.
Sketch edit(const std::vector<double>& lengths, double fps = 30) {
    Sketch s(fps);
    double at = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // The running sum in at makes the cuts: {4, 5, 3} gives cuts at 4 and 9 and an end at 12.
        // No linked sound is added, so the audio tracks stay empty until a test fills them.
        s.add(ClipKind::video, s.v(1), at, lengths[i], s.asset(MediaKind::video, 30, "shot" + std::to_string(i)));
        at += lengths[i];
    }
    return s;
}

// The effect clips of a played plan, (start, file name), earliest first.
std::vector<std::pair<double, std::string>> effects(const Project& project, const std::set<Uuid>& files) {
    std::vector<std::pair<double, std::string>> found;
    for (const Clip& c : project.clips)
        if (c.assetID && files.count(*c.assetID)) found.emplace_back(c.start, asset(project, c.assetID)->name);
    // Pairs sort by start and then by name, so clips that share a start still come out in a fixed
    // order.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(LocalImproverEffects, TransitionsSwellIntoTheCutsAndAnImpactOpens) {
    for (bool withImpact : {false, true}) {
        Sketch s = edit({4, 5, 3}, 25);
        std::set<Uuid> files{s.asset(MediaKind::audio, 0.6, "whoosh")};
        if (withImpact) files.insert(s.asset(MediaKind::audio, 1, "hit"));
        auto outcome = LI::improve(s.project, {}, std::nullopt, effectsOnly(), std::nullopt);
        ASSERT_TRUE(outcome);
        const auto placed = effects(applied(outcome->plan), files);
        // The cuts are at 4 and 9. A 0.6 s whoosh starts 0.36 s before each, 60% of its length,
        // which gives 3.64 and 8.64; at 25 fps these are the whole frames 91 and 216.
        std::vector<std::pair<double, std::string>> expected{{3.64, "whoosh"}, {8.64, "whoosh"}};
        if (withImpact) expected.insert(expected.begin(), {0, "hit"});
        ASSERT_EQ(placed.size(), expected.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_NEAR(placed[i].first, expected[i].first, 1e-9);
            EXPECT_EQ(placed[i].second, expected[i].second);
        }
        EXPECT_EQ(LI::replyLine(outcome), withImpact ? "Added 3 sound effects on the cuts."
                                                      : "Added 2 sound effects on the cuts.");
    }
}

TEST(LocalImproverEffects, EightAtMostAndSoundsTakeTurns) {
    // Twelve shots have eleven cuts between them, more than the limit of eight. The opening boom
    // counts towards it, which leaves seven whooshes.
    Sketch s = edit(std::vector<double>(12, 3));
    std::set<Uuid> files{s.asset(MediaKind::audio, 0.6, "whoosh"), s.asset(MediaKind::audio, 1, "boom")};
    auto outcome = LI::improve(s.project, {}, std::nullopt, effectsOnly(), std::nullopt);
    ASSERT_TRUE(outcome);
    const auto placed = effects(applied(outcome->plan), files);
    ASSERT_EQ(placed.size(), 8u);
    EXPECT_EQ(placed[0].second, "boom");
    for (std::size_t i = 1; i < 8; ++i) EXPECT_EQ(placed[i].second, "whoosh");

    Sketch two = edit({3, 3, 3, 3});
    // A braced list is evaluated left to right, so "whoosh a" enters the Media first. It is also
    // used first, although "swish b" sorts before it by name.
    std::set<Uuid> sweeps{two.asset(MediaKind::audio, 0.6, "whoosh a"), two.asset(MediaKind::audio, 0.6, "swish b")};
    outcome = LI::improve(two.project, {}, std::nullopt, effectsOnly(), std::nullopt);
    ASSERT_TRUE(outcome);
    std::vector<std::string> names;
    for (const auto& p : effects(applied(outcome->plan), sweeps)) names.push_back(p.second);
    EXPECT_EQ(names, (std::vector<std::string>{"whoosh a", "swish b", "whoosh a"}));
}

TEST(LocalImproverEffects, CoveredCutsNeedNoNewTrack) {
    // Both audio tracks are full and every cut already has the effect: nothing to place, no empty track.
    Sketch s = edit({4, 5, 3});
    const Uuid whoosh = s.asset(MediaKind::audio, 0.6, "whoosh");
    s.add(ClipKind::audio, s.a(1), 0, 12);
    // The whooshes run 3.5–4.1 and 8.5–9.1, across the cuts at 4 and 9. They need not start at the
    // improver's own 3.64 and 8.64 to count as covering them.
    s.add(ClipKind::audio, s.a(2), 3.5, 0.6, whoosh);
    s.add(ClipKind::audio, s.a(2), 8.5, 0.6, whoosh);
    auto outcome = LI::improve(s.project, {}, std::nullopt, effectsOnly(), std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->plan.tasks.empty());
    EXPECT_EQ(LI::replyLine(outcome), "Every cut already has a sound effect, so there was nowhere new to put one.");
    EXPECT_EQ(outcome->notes,
              std::vector<std::string>{"every cut already has a sound effect, so there was nowhere new to put one"});

    // With a free spot the track is added before the effect goes on it.
    Sketch open = edit({4, 5});
    open.add(ClipKind::audio, open.a(1), 0, 12);
    open.add(ClipKind::audio, open.a(2), 0, 12);
    const Uuid sweep = open.asset(MediaKind::audio, 0.6, "whoosh");
    outcome = LI::improve(open.project, {}, std::nullopt, effectsOnly(), std::nullopt);
    ASSERT_TRUE(outcome);
    const Project after = applied(outcome->plan);
    // The sketch's two audio tracks are both filled past the 9 s edit, so the one whoosh for the
    // cut at 4 needs a third.
    ASSERT_EQ(after.audioTracks.size(), 3u);
    EXPECT_EQ(effects(after, {sweep}).size(), 1u);
}

TEST(LocalImproverEffects, NoFilesOrNoStrongMomentAreNotices) {
    Sketch s = edit({4, 5});
    auto outcome = LI::improve(s.project, {}, std::nullopt, effectsOnly(), std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(LI::replyLine(outcome), "There are no sound effects in your Media (sound files under 10 seconds).");

    // With a sound in the Media the first notice no longer applies, so the next run gets as far as
    // looking for strong moments. No analyses are passed, so there is no picture change or motion
    // to find.
    s.asset(MediaKind::audio, 0.6, "whoosh");
    LocalRecipe judge = effectsOnly();
    judge.askedJudgement = true;
    outcome = LI::improve(s.project, {}, std::nullopt, judge, std::nullopt);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->notes.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks how the note begins and
    // leaves its ending open.
    EXPECT_EQ(outcome->notes[0].rfind("Local could add your sound effects", 0), 0u);
    EXPECT_TRUE(outcome->plan.tasks.empty());
}

}  // namespace
}  // namespace lumivane
