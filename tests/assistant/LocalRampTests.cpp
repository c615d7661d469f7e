/*
 * Checks how ramp requests are told apart and what runLocalRamp plans for them. The tests lay out
 * shots on a sketched timeline, pass a request through run, apply the resulting plan to get a new
 * project, and read the ramp back with rampOf. Two kinds of ramp are covered: speeding up into
 * cuts, where the clip keeps its base speed and its ends run fast, and a moment inside a shot,
 * where the base speed changes and the start stays at normal speed. The last test covers requests
 * that get a refusal in place of a plan.
 */
#include <gtest/gtest.h>

#include <array>

#include "assistant/LocalRamp.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

using testsupport::applied;
using testsupport::TimelineSketch;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

LocalPointed::Outcome run(const Project& project, const char* request, const MagicPointers& pointers = {}) {
    return testsupport::plannedFrom(project, request, [&] { return runLocalRamp(q(request), pointers, project); });
}

// The clip's ramp as fractions of the shots' source span (4 s) and the speed at its ends; none without a
// ramp.
struct Ramped {
    std::array<double, 4> fractions;
    double start, base, end;
};
// Reads the ramp relative to sourceStart, so the expected numbers don't depend on where the clip
// sits in its media or on the timeline.
std::optional<Ramped> rampOf(const Project& p, const Uuid& id) {
    const Clip* c = clip(p, id);
    if (!c || !c->ramp) return std::nullopt;
    // Matches the 4 s that shots() gives its clips; a shot of another length would need another
    // span here, or its fractions would come out wrong.
    const double span = 4;
    // Rounding to thousandths lets the tests compare whole arrays exactly. A ramp point 3 s into
    // the source gives 3 / 4 = 0.75.
    auto f = [&](double s) { return std::round((s - c->sourceStart) / span * 1000) / 1000; };
    return Ramped{{f(c->ramp->inFrom), f(c->ramp->inTo), f(c->ramp->outFrom), f(c->ramp->outTo)},
                  c->ramp->startSpeed, c->speed, c->ramp->endSpeed};
}

// Shots of 4 s on the track, abutting unless a gap is given.
std::vector<Uuid> shots(TimelineSketch& s, const Uuid& track, int count, double gap = 0) {
    // The clips share one 600 s medium, so they differ in id and start but not in what they show.
    const Uuid media = s.video("Shot", 600);
    std::vector<Uuid> ids;
    // With a gap of 1/30 s the second shot starts at 4.033 s, not at 4 s where the first one ends.
    for (int i = 0; i < count; ++i) ids.push_back(s.clip(media, track, i * (4 + gap), 4).id);
    return ids;
}

TEST(LocalRampTest, ReadsRampRequests) {
    EXPECT_TRUE(isLocalRampRequest(q("Ramp it")));
    EXPECT_TRUE(isLocalRampRequest(q("a slow-mo moment")));
    EXPECT_FALSE(isLocalRampRequest(q("slow motion")));
    // "shortcuts" still counts as asking for cuts, and so does "whip ramp", which mentions none.
    EXPECT_TRUE(asksRampIntoCuts(q("ramp into the shortcuts")));
    EXPECT_TRUE(asksRampIntoCuts(q("whip ramp")));
    EXPECT_FALSE(asksRampIntoCuts(q("ramp the middle")));
}

TEST(LocalRampTest, RampsIntoEachCut) {
    TimelineSketch s;
    const std::vector<Uuid> ids = shots(s, s.v(1), 3);
    // The middle shot is selected, yet both cuts are expected to be ramped: the selection doesn't
    // narrow this request. Nor does "0.5x" slow it, as both requests end at 400%.
    for (const char* request : {"ramp into each cut", "ramp into each cut at 0.5x"}) {
        const auto outcome = run(s.project, request, {0, {ids[1]}, std::nullopt});
        ASSERT_TRUE(outcome.plan) << request;
        EXPECT_EQ(outcome.said, "Ramped up to 400% into 2 cuts and back down out of them.") << request;
        const Project after = applied(*outcome.plan);
        // The first shot has no cut before it, so its in part is empty (0, 0) and it speeds up
        // over its last quarter, source seconds 3 to 4. The middle shot ramps at both ends. The
        // last has no cut after it, so its out part is empty (1, 1).
        const std::array<double, 4> expected[] = {{0, 0, 0.75, 1}, {0, 0.25, 0.75, 1}, {0, 0.25, 1, 1}};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto r = rampOf(after, ids[i]);
            ASSERT_TRUE(r) << i;
            EXPECT_EQ(r->fractions, expected[i]) << i;
            EXPECT_EQ(r->base, 1) << i;
        }
        // The speed is 4 on the outgoing side of the first cut and on the incoming side of the
        // last, while the base checked above stays 1.
        EXPECT_EQ(rampOf(after, ids[0])->end, 4);
        EXPECT_EQ(rampOf(after, ids[2])->start, 4);
        // Later clips ripple: no gap opens at the ramped cuts.
        EXPECT_NEAR(clip(after, ids[1])->start, clip(after, ids[0])->end(), 1e-9);
    }

    // A speed above normal does replace the 400% peak, unlike the 0.5x above.
    const auto fast = run(s.project, "ramp between the shots at 250% speed");
    ASSERT_TRUE(fast.plan);
    EXPECT_EQ(fast.said, "Ramped up to 250% into 2 cuts and back down out of them.");
}

TEST(LocalRampTest, CutsAreShotsMeetingWithinHalfAFrame) {
    // At 30 fps the gaps are 1 frame and 0.4 of a frame, one on either side of the half-frame
    // limit.
    const std::pair<double, bool> gaps[] = {{1.0 / 30, false}, {0.4 / 30, true}};
    for (const auto& [gap, cut] : gaps) {
        TimelineSketch s;
        s.project.fps = 30;
        shots(s, s.v(1), 2, gap);
        const auto outcome = run(s.project, "ramp into the cut");
        EXPECT_EQ(outcome.plan.has_value(), cut) << gap;
        EXPECT_EQ(outcome.said, cut ? "Ramped up to 400% into 1 cut and back down out of it."
                                    : "There are no cuts between shots to ramp into.")
            << gap;
    }
}

// The moment spans 0.4 of the shot: 0.1 easing in, 0.2 held and 0.1 easing out.
TEST(LocalRampTest, MakesAMomentAroundThePlayhead) {
    struct Case {
        const char* request;
        double playhead;
        std::array<double, 4> fractions;
        double speed;
        const char* said;
    };
    // Playhead 20 lies outside the 4 s shot, so the moment sits in the middle. At 0.4 s, a
    // fraction of 0.1, a centred moment would begin at -0.1, so it is moved to start at 0; at 3.9
    // s it is moved back to end at 1. A playhead at 0 gives the middle too. "At normal speed"
    // would ramp nothing, and the default 30% stands.
    const Case cases[] = {
        {"ramp", 20, {0.3, 0.4, 0.6, 0.7}, 0.3, "Slowed a moment in the shot to 30%, easing in and out of it."},
        {"ramp", 0.4, {0, 0.1, 0.3, 0.4}, 0.3, "Slowed a moment in the shot to 30%, easing in and out of it."},
        {"ramp", 3.9, {0.6, 0.7, 0.9, 1}, 0.3, "Slowed a moment in the shot to 30%, easing in and out of it."},
        {"ramp", 0, {0.3, 0.4, 0.6, 0.7}, 0.3, "Slowed a moment in the shot to 30%, easing in and out of it."},
        {"ramp at normal speed", 20, {0.3, 0.4, 0.6, 0.7}, 0.3,
         "Slowed a moment in the shot to 30%, easing in and out of it."},
        {"a fast ramp", 20, {0.3, 0.4, 0.6, 0.7}, 3, "Sped up a moment in the shot to 300%, easing in and out of it."},
    };
    for (const Case& c : cases) {
        TimelineSketch s;
        const Uuid id = shots(s, s.v(1), 1)[0];
        const auto outcome = run(s.project, c.request, {c.playhead, {}, std::nullopt});
        ASSERT_TRUE(outcome.plan) << c.request;
        EXPECT_EQ(outcome.said, c.said) << c.request;
        const auto r = rampOf(applied(*outcome.plan), id);
        ASSERT_TRUE(r) << c.request;
        EXPECT_EQ(r->fractions, c.fractions) << c.request << " at " << c.playhead;
        // The held speed is stored as the clip's own speed, with the ramp's start speed at 1; a
        // ramp into cuts stores them the other way round.
        EXPECT_DOUBLE_EQ(r->base, c.speed) << c.request;
        EXPECT_EQ(r->start, 1) << c.request;
        // as returns null when the task holds another kind of edit, so the pointer is checked
        // before the label is read.
        const auto* change = outcome.plan->tasks.front().edit.as<MagicEdit::Change>();
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->label, c.speed < 1 ? "Slow-mo ramp" : "Speed ramp");
    }
}

TEST(LocalRampTest, PicksTheShotsToRamp) {
    TimelineSketch s;
    const std::vector<Uuid> main = shots(s, s.v(1), 2);
    const std::vector<Uuid> upper = shots(s, s.v(2), 3);
    // The selected shots on V2 are ramped together and V1 is left alone, although the playhead at
    // 0 is over shots on both tracks. "Slow-mo moment" goes to 50%, where a bare "ramp" goes to
    // 30%.
    const auto three = run(s.project, "slow-mo moment", {0, upper, std::nullopt});
    ASSERT_TRUE(three.plan);
    EXPECT_EQ(three.said, "Slowed a moment in 3 shots to 50%, easing in and out of it.");
    const Project after = applied(*three.plan);
    for (const Uuid& id : upper) EXPECT_TRUE(rampOf(after, id));
    for (const Uuid& id : main) EXPECT_FALSE(rampOf(after, id));

    // run takes the project as const, so the sketch still has no ramps here and the second request
    // starts from unramped shots.
    s.lock(s.v(2));
    // With V2 locked its selected shots can't be used, and the choice falls back to the main
    // track. The playhead at 5 s picks main[1], which covers 4 to 8 s, and not main[0].
    const auto locked = run(s.project, "slow-mo moment", {5, upper, std::nullopt});
    ASSERT_TRUE(locked.plan);
    const Project onMain = applied(*locked.plan);
    EXPECT_TRUE(rampOf(onMain, main[1]));
    EXPECT_FALSE(rampOf(onMain, main[0]));
}

TEST(LocalRampTest, RefusesWhatItCannotRamp) {
    TimelineSketch none;
    // A title on the video track doesn't count as a video shot.
    none.title(none.v(1), 0, 3, "Hi");
    EXPECT_EQ(run(none.project, "ramp").said, "There are no video shots on the timeline.");

    TimelineSketch locked;
    shots(locked, locked.v(1), 2);
    locked.lock(locked.v(1));
    EXPECT_EQ(run(locked.project, "ramp").said, "The main video track is locked, so nothing was changed.");

    TimelineSketch frozen;
    shots(frozen, frozen.v(1), 2);
    // Every shot has to be frozen to get this reply, which speaks of the whole track.
    for (std::size_t i = 0; i < frozen.project.clips.size(); ++i) frozen.project.clips.edit(i).freeze = true;
    const auto still = run(frozen.project, "ramp");
    EXPECT_FALSE(still.plan);
    EXPECT_EQ(still.said, "The main video track has only freeze frames, so there's nothing to ramp.");

    TimelineSketch linked;
    linked.linked(linked.video("Talk", 60, true), 0, 4);
    // The picture on V1 stays unlocked; the lock on its linked sound alone is enough to refuse the
    // change.
    linked.lock(linked.a(1));
    for (const char* request : {"ramp", "ramp into the cut"}) {
        // A ramp into cuts needs two shots that meet, so a second one is added at 4 s, where the
        // first ends. The requests must keep this order, as "ramp" is meant to see a single shot.
        if (std::string(request) == "ramp into the cut") linked.linked(linked.project.assets[0].id, 4, 4);
        const auto outcome = run(linked.project, request);
        EXPECT_FALSE(outcome.plan) << request;
        EXPECT_EQ(outcome.said, "Part of a linked clip is on a locked track, so nothing was changed.") << request;
    }
}

}  // namespace
}  // namespace lumivane
