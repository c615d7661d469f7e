/*
 * Draws small timelines as text, runs cropped or fitClipsToMedia on them and checks where clips,
 * markers and source positions end up. A crop returns a new project, while fitting changes the
 * given one in place, and only for clips whose asset is in the list passed.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "TimelineSketch.h"
#include "model/RippleTrim.h"
#include "model/SourceBounds.h"

namespace lumivane {
namespace {

using namespace testing;

TEST(Crop, KeepsMarkersInsideAndClearsTheRange) {
    Project p = sketch("V1: 0-10");
    p.markers = SharedList<Marker>{};
    for (double t : {1, 2, 6, 7}) p.markers->push_back(Marker{Uuid::random(), t, "", {}});
    p.inPoint = 2;
    p.outPoint = 6;
    const Project before = p;
    Project out = cropped(p, 2, 6);
    EXPECT_EQ(p, before);
    EXPECT_EQ(layout(out), "V1: 0-4");
    // Both ends of the range count as inside: the markers at 2 and 6 stay and move back by 2 to 0
    // and 4, while those at 1 and 7 go.
    std::vector<double> times;
    for (const Marker& m : *out.markers) times.push_back(m.time);
    EXPECT_EQ(times, (std::vector<double>{0, 4}));
    EXPECT_FALSE(out.inPoint || out.outPoint);

    p.markers.reset();
    EXPECT_FALSE(cropped(p, 2, 6).markers);
    p.markers = SharedList<Marker>{};
    ASSERT_TRUE(cropped(p, 2, 6).markers);
    EXPECT_TRUE(cropped(p, 2, 6).markers->empty());
}

// A clip that begins less than half a frame before the crop is not cut by the blade; its sliver before
// 0 is cut away instead, keeping the rest in sync with its media.
TEST(Crop, CutsTheSliverBeforeZero) {
    Project p = sketch("V1: 1.99-4");
    p.clips.edit(0).sourceStart = 5;
    Project out = cropped(p, 2, 6);
    // With the crop at 2 the clip would start at -0.01, so 0.01 s comes off its front and its
    // source start moves from 5 to 5.01.
    ASSERT_EQ(out.clips.size(), 1u);
    EXPECT_EQ(out.clips[0].start, 0);
    EXPECT_NEAR(out.clips[0].duration, 2, 1e-12);
    EXPECT_NEAR(out.clips[0].sourceStart, 5.01, 1e-12);
}

TEST(FitClipsToMedia, ShortensOrRemovesClipsPastTheMediaEnd) {
    struct Case {
        double sourceStart;
        double speed;
        std::optional<double> duration;  // none: removed
    };
    // The media is 5 s long, so (5 - sourceStart) / speed is left to play: 4.99 leaves 0.01 s,
    // which is kept, and 4.9995 leaves 0.0005 s, which is too short to keep.
    const Case cases[] = {
        {0, 1, 5},          // ends just before 15
        {4.99, 1, 0.01},
        {4.9995, 1, std::nullopt},
        {6, 1, std::nullopt},
        {0, 0.625, 8},      // plays 5.00 s of media: within it
        {0, 0.62501, 8},    // 1e-4 s past: still within the allowance
        {0, 2, 2.5},
    };
    for (const Case& c : cases) {
        Project p = sketch("V1: 10-18; V2: 0-8");
        const Uuid media = attachMedia(p, 0, 5);
        p.clips.editEach([&](Clip& clip) {
            clip.assetID = media;
            clip.sourceStart = c.sourceStart;
            clip.speed = c.speed;
        });
        p.clips.edit(1).kind = ClipKind::image;  // never retimed, never fitted
        fitClipsToMedia(p, {media});
        const Clip& image = p.clips.back();
        EXPECT_EQ(image.duration, 8);
        if (!c.duration) {
            EXPECT_EQ(p.clips.size(), 1u) << c.sourceStart;
            continue;
        }
        ASSERT_EQ(p.clips.size(), 2u);
        EXPECT_EQ(p.clips[0].start, 10);
        EXPECT_NEAR(p.clips[0].duration, *c.duration, 8 * std::ldexp(1.0, -40) + 1e-12) << c.sourceStart << " " << c.speed;
        EXPECT_LE(p.clips[0].sourceStart + p.clips[0].duration * c.speed, 5 + 1e-4);
    }
}

TEST(FitClipsToMedia, FollowsTheRampAndLeavesOtherAssetsAlone) {
    Project p = sketch("V1: 0-8 8-16");
    const Uuid media = attachMedia(p, 0, 5);
    attachMedia(p, 1, 5);
    const SpeedRamp ramp{1, 2, 3, 4, 0.5, 2};
    p.clips.edit(0).ramp = ramp;
    fitClipsToMedia(p, {media});
    // Under a ramp, timeline and source lengths differ, so the test measures the source the
    // shortened clip advances through.
    EXPECT_NEAR(ramp.sourceAdvance(0, p.clips[0].duration, 1), 5, 1e-9);
    // This clip also lasts 8 s on a 5 s file, but its asset is not in the list.
    EXPECT_EQ(p.clips[1].duration, 8);
}

}  // namespace
}  // namespace lumivane
