// Project changes behind the editing commands.
#include <gtest/gtest.h>

#include "model/ClipOperations.h"
#include "TimelineSketch.h"

namespace lumivane::testing {
namespace {

// The track must hold a clip, since the search result is dereferenced. The reference points into
// p, so copy the clip before changing p.
const Clip& firstOn(const Project& p, const std::string& track) {
    const Uuid id = trackNamed(p, track);
    return *p.clips.find([&](const Clip& c) { return c.trackID == id; });
}

TEST(FreezeFrameTest, EveryTrackAMovedPartnerLandsOnMovesAlong) {
    // W on A2 is linked to nothing; it moves because Z, the partner of Y, moves onto A2.
    Project p = sketch("V1: 0-4x; A1: 0-4x 4-6y; A2: 4-6y 6-8");
    const Clip x = firstOn(p, "V1");
    // Two seconds go in at 2 s, so x splits into 0-2 and 4-6. The right half would meet y on A1,
    // so the y pair goes to 6-8, which pushes the clip on A2 from 6-8 to 8-10.
    const Uuid f = freezeFrame(p, x, 2, 2, 1.5);
    EXPECT_EQ(layout(p), "V1: 0-2a 2-4 4-6b; A1: 0-2a 4-6b 6-8c; A2: 6-8c 8-10");
    const Clip* freeze = clip(p, f);
    ASSERT_TRUE(freeze);
    EXPECT_TRUE(freeze->isFreeze());
    EXPECT_EQ(freeze->sourceStart, 1.5);
    EXPECT_FALSE(freeze->linkID);
}

TEST(FreezeFrameTest, AtTheClipsStartTheWholeClipMovesBehindIt) {
    Project p = sketch("V1: 0-2 2-4x; A1: 2-4x; V2: 3-5");
    const Clip second = p.clips[1];
    // The freeze falls on the clip's edge, so no left piece remains and the pair at 2-4 moves to
    // 3-5. The unlinked V2 clip stays where it is.
    freezeFrame(p, second, 2, 1, 0);
    EXPECT_EQ(layout(p), "V1: 0-2 2-3 3-5a; V2: 3-5; A1: 3-5a");
}

TEST(FreezeFrameTest, PartnersOnLockedTracksStay) {
    Project p = sketch("V1: 0-4x; A1: 0-4x");
    p.audioTracks.edit(0).locked = true;
    freezeFrame(p, p.clips[0], 2, 1, 0);
    // The left half keeps its link to the whole audio clip; the right half gets a link of its own.
    EXPECT_EQ(layout(p), "V1: 0-2a 2-3 3-5b; A1: 0-4a");
}

TEST(ReverseTest, MirrorsTheSpanAndRampAndIsItsOwnInverse) {
    Project p = sketch("V1: 1-4");
    MediaAsset media;
    media.id = Uuid::random();
    media.endSecond = 10;
    p.assets = {media};
    p.clips.editEach([&](Clip& c) {
        c.assetID = media.id;
        c.sourceStart = 2;
        // Ramp points are seconds of the media: in a 10 s asset the span 2 to 5 mirrors to 10 - 5
        // = 5 and 10 - 2 = 8, and the two speeds swap.
        c.ramp = SpeedRamp{2, 2.5, 4, 5, 0.5, 1.5};
    });
    const Project before = p;
    const UuidSet ids{p.clips[0].id};
    reverse(p, ids, true);
    const Clip& r = p.clips[0];
    EXPECT_TRUE(r.reversed.value_or(false));
    EXPECT_NEAR(r.sourceStart, 10 - (2 + before.clips[0].sourceSpan()), 1e-9);
    EXPECT_EQ(r.ramp->inFrom, 5);
    EXPECT_EQ(r.ramp->outTo, 8);
    EXPECT_EQ(r.ramp->startSpeed, 1.5);
    EXPECT_EQ(r.start, 1);
    reverse(p, ids, false);
    // Reversing back leaves the optional flag empty rather than set to false.
    EXPECT_FALSE(p.clips[0].reversed);
    EXPECT_NEAR(p.clips[0].sourceStart, 2, 1e-9);
    EXPECT_EQ(p.clips[0].ramp, before.clips[0].ramp);
}

TEST(ReverseTest, LeavesClipsItCannotMirror) {
    Project p = sketch("V1: 0-2 2-4; A1: 0-2");
    p.clips.edit(0).freeze = true;
    p.clips.edit(1).reversedFrom = ReverseSource{Uuid::random(), 3};
    const Project before = p;  // the third has no asset in the project
    UuidSet all;
    for (const Clip& c : p.clips) all.insert(c.id);
    reverse(p, all, true);
    EXPECT_EQ(p, before);
    // The asset and the start of 3 come out of the stored source, which is then cleared, so the
    // asset id is compared with the copy in before.
    restoreReversedSource(p, all);
    EXPECT_FALSE(p.clips[1].reversedFrom);
    EXPECT_EQ(p.clips[1].sourceStart, 3);
    EXPECT_EQ(p.clips[1].assetID, before.clips[1].reversedFrom->assetID);
}

TEST(ZoomMoveEditTest, DefaultMoveAndRemovalKeepTheRestOfTheTransform) {
    Project p = sketch("V1: 0-10 10-13");
    const Uuid first = p.clips[0].id, second = p.clips[1].id;
    // This clip's own scale and offset must survive both edits, while the first clip gets scale 2
    // from the default move.
    p.clips.edit(1).transform = ClipTransform{3, 0.1, 0, std::nullopt};
    addDefaultZoomMove(p, first, ZoomMove::Mode::zoomIn);
    addDefaultZoomMove(p, second, ZoomMove::Mode::inOut);
    EXPECT_EQ(p.clips[0].transform->scale, 2);
    EXPECT_EQ(p.clips[0].transform->zoom->p2, 2);    // 10 s: a 2 s ramp
    EXPECT_EQ(p.clips[1].transform->scale, 3);
    EXPECT_EQ(p.clips[1].transform->zoom->p3, 2.25);  // 3 s: a 0.75 s ramp
    removeZoomMove(p, first);
    removeZoomMove(p, second);
    EXPECT_EQ(p.clips[0].transform, (ClipTransform{2, 0, 0, std::nullopt}));
    EXPECT_EQ(p.clips[1].transform, (ClipTransform{3, 0.1, 0, std::nullopt}));
    // Without its move this transform is the identity, so removal drops it altogether instead of
    // leaving a neutral one.
    p.clips.edit(0).transform = ClipTransform{1, 0, 0, ZoomMove{}};
    removeZoomMove(p, first);
    EXPECT_FALSE(p.clips[0].transform);
}

}  // namespace
}  // namespace lumivane::testing
