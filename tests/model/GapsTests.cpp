/*
 * Checks how empty stretches of a track are found, closed and filled, and which times the timeline
 * offers for snapping and for stepping between edits. Most tests sketch a project from text, run
 * one function and compare the value returned or the clips left behind. Closing a gap moves linked
 * partners too, so several sketches pair V1 with A1 to see which of the two limits the move.
 */
#include <gtest/gtest.h>

#include "TimelineSketch.h"
#include "model/Gaps.h"

namespace lumivane {
namespace {

using namespace testing;

// A gap includes its start but not its end: on V1, 2 belongs to the gap 2-8 and 8 does not. The
// space before a first clip counts as a gap, the space after the last one does not.
TEST(Gaps, GapAt) {
    Project p = sketch("V1: 0-2 8-10; V2: 3-4; A1: 0-2 2.0000005-4");
    struct Case {
        const char* track;
        double x;
        std::optional<TimeRange> gap;
    };
    const Case cases[] = {
        {"V1", 5, TimeRange{2, 8}},  {"V1", 2, TimeRange{2, 8}}, {"V1", 8, std::nullopt},
        {"V1", 1, std::nullopt},     {"V1", 12, std::nullopt},   {"V2", 1, TimeRange{0, 3}},
        {"A1", 2, std::nullopt},  // shorter than 1e-6
    };
    for (const Case& c : cases) EXPECT_EQ(gapAt(p, trackNamed(p, c.track), c.x), c.gap) << c.track << " " << c.x;
}

// A partial close lands on whole frames when the nearest frame still fits, else stays where it fits.
TEST(Gaps, PartialCloseSnapsToFramesOnlyWhereThatFits) {
    struct Case {
        const char* before;
        double shift;
        double tolerance;
    };
    const Case cases[] = {
        {"V1: 0-2 5-8a; A1: 0-3.99 5-8a", 1.0, 0},       // 1.01 fits; 30 frames it is
        {"V1: 0-2 5-8a; A1: 0-3.98 5-8a", 1.02, 2e-6},   // 1.0333 would overlap
    };
    for (const Case& c : cases) {
        Project p = sketch(c.before);
        double shift = closeGap(p, trackNamed(p, "V1"), 5, 3);
        EXPECT_NEAR(shift, c.shift, c.tolerance) << c.before;
        // Clips stand in sketch order, so 1 is the moved clip on V1 and 3 its partner on A1; both
        // must move by exactly the returned shift or the pair drifts apart.
        EXPECT_EQ(p.clips[1].start, 5 - shift);
        EXPECT_EQ(p.clips[3].start, 5 - shift);
    }
}

TEST(Gaps, ClosingLeavesPartnersOnLockedTracksBehind) {
    Project p = sketch("V1: 0-2 5-8a; A1: 0-4 5-8a");
    p.audioTracks.edit(0).locked = true;
    // Unlocked, the partner would have only 1 s of room behind the clip ending at 4. Locked, it
    // sets no limit, and V1 closes the full 3 s.
    EXPECT_EQ(closeGap(p, trackNamed(p, "V1"), 5, 3), 3);
    EXPECT_EQ(layout(p), "V1: 0-2 2-5a; A1: 0-4 5-8a");
}

TEST(Gaps, FreeVideoSlotNeedsAnUnlockedVideoTrack) {
    Project p = sketch("A1: 0-1");
    EXPECT_EQ(freeVideoSlot(p, 4, 2), (FreeSlot{trackNamed(p, "V1"), 4}));
    p.videoTracks.edit(0).locked = true;
    p.videoTracks.edit(1).locked = true;
    EXPECT_EQ(freeVideoSlot(p, 0, 3), std::nullopt);

    Project busy = sketch("V1: 0-2 2-5 6-9; V2: 0-4.5");  // V1's first room is 9; V2's is 4.5
    EXPECT_EQ(freeVideoSlot(busy, 1, 1.5), (FreeSlot{trackNamed(busy, "V2"), 4.5}));
    EXPECT_EQ(freeVideoSlot(busy, 1, 1), (FreeSlot{trackNamed(busy, "V2"), 4.5}));
    // Both tracks are free at 5, and the tie goes to V1, where 5-6 fits the 1 s clip exactly.
    EXPECT_EQ(freeVideoSlot(busy, 5, 1), (FreeSlot{trackNamed(busy, "V1"), 5}));
}

TEST(Gaps, SnapAndEditTimes) {
    Project p = sketch("V1: 2-5");
    EXPECT_EQ(snapTimes(p, {}), (std::vector<double>{0, 2, 5}));
    EXPECT_EQ(snapTimes(p, {p.clips[0].id}), (std::vector<double>{0}));
    p.markers = SharedList<Marker>{Marker{Uuid::random(), 7, "", {}}, Marker{Uuid::random(), 2, "", {}}};
    p.inPoint = 1;
    p.outPoint = 5;
    // The list is neither sorted nor freed of duplicates: 0, the markers in their own order, the
    // in and out points, then clip edges.
    EXPECT_EQ(snapTimes(p, {}), (std::vector<double>{0, 7, 2, 1, 5, 2, 5}));

    Project q = sketch("V1: 0-2 2-4");
    q.markers = SharedList<Marker>{Marker{Uuid::random(), 3, "", {}}};
    q.inPoint = 1.5;
    // Unlike snapTimes this list is sorted, names 2 once though two clips meet there, and leaves
    // out the in point.
    EXPECT_EQ(editTimes(q), (std::vector<double>{0, 2, 3, 4}));
}

}  // namespace
}  // namespace lumivane
