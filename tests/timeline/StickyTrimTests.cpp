/*
 * Checks StickyTrim against a slow reference: for the same clips, edge, project and delta, the
 * resulting clips, the placement verdict and the fitted delta must be equal. Each case in the
 * fixture table fills a project and hands back the clips to trim; one StickyTrim then answers many
 * deltas, while the reference starts afresh for each. Two further tests guard the table itself and
 * cover a project in which two clips share an id.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/ClipPlacement.h"
#include "model/Retime.h"
#include "support/Clips.h"
#include "timeline/StickyTrim.h"
#include "timeline/TimelineTrim.h"

namespace lumivane {
namespace {

using testsupport::addClip;

// The sticky trim computed the straightforward way: trim, ripple the followers, check the placement.
ClipMap straightResult(const std::vector<Clip>& clips, bool left, const Project& project, double d) {
    ClipMap result;
    // If an id occurs twice in clips, the last one wins. All trimmed clips must be in the map
    // before rippleFollowing reads it.
    for (const Clip& c : clips) result.insert_or_assign(c.id, TimelineTrim::trimmed(c, left, d, true));
    // try_emplace keeps the trimmed version if the ripple returns the same clip, so a trim is
    // never overwritten by a move.
    for (auto& [id, moved] : rippleFollowing(result, project)) result.try_emplace(id, std::move(moved));
    return result;
}

// Bisects between 0 and d, which may be negative. Neither end is tested: 0 is taken to fit, and d
// is only approached. For d = 3 the first try is 1.5; if that fits the next is 2.25, otherwise
// 0.75. After 24 halvings the interval is |d| / 2^24 wide, so even where every try fits the answer
// stays just short of d.
double straightFit(const std::vector<Clip>& clips, bool left, const Project& project, double d) {
    double lo = 0, hi = d;
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) * 0.5;
        (canPlace(project, straightResult(clips, left, project, mid)) ? lo : hi) = mid;
    }
    return lo;
}

struct Fixture {
    std::string name;
    bool left;
    std::function<std::vector<Clip>(Project&)> build;  // fills the project, returns the trimmed clips
};

// Small projects that reach each branch of the ripple and the placement check: chains, partners, locked
// tracks, followers within half a frame, gaps that only a grown end overlaps, equal starts, clips before 0.
std::vector<Fixture> fixtures() {
    return {
        {"butting chain, partner on a locked track runs into a clip", false,
         [](Project& p) {
             const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
             const Clip a = addClip(p, v1, ClipKind::solid, 0, 2);
             Clip& b = addClip(p, v1, ClipKind::solid, 2, 1);
             Clip& c = addClip(p, v2, ClipKind::solid, 2, 1);
             b.linkID = c.linkID = Uuid::random();
             addClip(p, v1, ClipKind::solid, 3, 1);
             // The partner c ends at 3, so a shift of more than 0.5 would take it into this clip;
             // the deltas 0.49, 0.5 and 0.51 lie around that limit.
             addClip(p, v2, ClipKind::solid, 3.5, 1);
             p.videoTracks.edit(1).locked = true;
             return std::vector<Clip>{a};
         }},
        {"follower within half a frame, later clip after a gap, partner on an open track", false,
         [](Project& p) {
             const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
             const Clip a = addClip(p, v1, ClipKind::solid, 0, 2);
             // At 25 fps half a frame is 0.02 s, so the 0.01 s gap after a is below it.
             Clip& b = addClip(p, v1, ClipKind::solid, 2.01, 1);
             Clip& sound = addClip(p, a1, ClipKind::audio, 2.01, 1);
             b.linkID = sound.linkID = Uuid::random();
             // b ends at 3.01, which leaves a gap of 0.49 s here. On the audio track the next clip
             // butts at 3.01 and a gap of 0.59 s follows it.
             addClip(p, v1, ClipKind::solid, 3.5, 0.5);
             addClip(p, a1, ClipKind::audio, 3.01, 1);
             addClip(p, a1, ClipKind::audio, 4.6, 1);
             return std::vector<Clip>{a};
         }},
        {"two clips with equal starts after the trimmed one, an overlap left as it was", false,
         [](Project& p) {
             const Uuid v1 = p.videoTracks[0].id;
             const Clip a = addClip(p, v1, ClipKind::solid, 1, 1);
             addClip(p, v1, ClipKind::solid, 2, 1);
             addClip(p, v1, ClipKind::solid, 2, 0.5);
             // Starts inside the clip at 2 to 3, so the project holds an overlap before any trim.
             addClip(p, v1, ClipKind::solid, 2.8, 1);
             return std::vector<Clip>{a};
         }},
        {"left trim of a linked pair, followers on both tracks", true,
         [](Project& p) {
             const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
             addClip(p, v1, ClipKind::solid, 0, 1);
             Clip& b = addClip(p, v1, ClipKind::solid, 1, 2);
             Clip& sound = addClip(p, a1, ClipKind::audio, 1, 2);
             b.linkID = sound.linkID = Uuid::random();
             addClip(p, v1, ClipKind::solid, 3, 1);
             addClip(p, a1, ClipKind::audio, 3, 0.5);
             addClip(p, a1, ClipKind::audio, 3.5, 1);
             addClip(p, p.videoTracks[1].id, ClipKind::solid, 3, 1);
             // Copied from the project only now, so that both clips carry the shared linkID.
             return std::vector<Clip>{p.clips[1], p.clips[2]};
         }},
        {"trimmed clip on a locked track, one not in the project", false,
         [](Project& p) {
             const Uuid v1 = p.videoTracks[0].id;
             const Clip a = addClip(p, v1, ClipKind::solid, 0.5, 1);
             addClip(p, v1, ClipKind::solid, 1.5, 1);
             p.videoTracks.edit(0).locked = true;
             // A copy under a fresh id: the trim gets a clip that no lookup in the project can
             // find.
             Clip gone = a;
             gone.id = Uuid::random();
             gone.start = 4;
             return std::vector<Clip>{a, gone};
         }},
    };
}

TEST(StickyTrim, AgreesWithRipplingAndCheckingEachDelta) {
    for (const Fixture& f : fixtures()) {
        Project project;
        project.fps = 25;
        const std::vector<Clip> clips = f.build(project);
        // Shared by all deltas of the case, so an answer that depends on an earlier query can show
        // up as a mismatch.
        StickyTrim sticky(clips, f.left, project);
        for (double d : {-1.5, -0.9, -0.3, -1e-10, 0.0, 5e-10, 0.01, 0.3, 0.49, 0.5, 0.51, 0.75, 1.0, 1.6, 3.0}) {
            const ClipMap expected = straightResult(clips, f.left, project, d);
            EXPECT_EQ(sticky.result(d), expected) << f.name << " at " << d;
            EXPECT_EQ(sticky.fits(d), canPlace(project, expected)) << f.name << " at " << d;
        }
        // EXPECT_EQ compares doubles exactly: fit has to reach the same value as the bisection,
        // not just a close one.
        for (double d : {-0.9, 0.3, 1.0, 3.0})
            EXPECT_EQ(sticky.fit(d), straightFit(clips, f.left, project, d)) << f.name << " fit of " << d;
    }
}

TEST(StickyTrim, SomeFixtureStopsShortAndSomeFits) {
    // The table above is only worth something if both answers of the placement check occur in it.
    bool stopped = false, fitted = false;
    for (const Fixture& f : fixtures()) {
        Project project;
        project.fps = 25;
        const std::vector<Clip> clips = f.build(project);
        // Only delta 1.0 counts here, so a change to the table must keep both outcomes at that
        // value.
        const bool fits = StickyTrim(clips, f.left, project).fits(1.0);
        stopped = stopped || !fits;
        fitted = fitted || fits;
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(fitted);
}

TEST(StickyTrim, ProjectsWithARepeatedIDGetTheSameAnswers) {
    Project project;
    project.fps = 25;
    const Uuid v1 = project.videoTracks[0].id;
    const Clip a = addClip(project, v1, ClipKind::solid, 0, 1);
    const Clip b = addClip(project, v1, ClipKind::solid, 1, 1);
    Clip twin = b;
    twin.start = 2.5;
    project.clips.push_back(twin);
    StickyTrim sticky({a}, false, project);
    // b ends at 2 and its twin starts at 2.5. Moved by 0.2, b would end at 2.2, clear of it; moved
    // by 1.0, at 3, inside it.
    for (double d : {0.2, 1.0}) {
        const ClipMap expected = straightResult({a}, false, project, d);
        EXPECT_EQ(sticky.result(d), expected) << d;
        EXPECT_EQ(sticky.fits(d), canPlace(project, expected)) << d;
    }
}

}  // namespace
}  // namespace lumivane
