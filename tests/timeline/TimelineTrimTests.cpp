#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/ClipPlacement.h"
#include "support/Clips.h"
#include "timeline/TimelineTrim.h"

namespace lumivane {
namespace {

using testsupport::addClip;

constexpr double inf = std::numeric_limits<double>::infinity();

struct TrimTest : ::testing::Test {
    Project project;
    Uuid v1() const { return project.videoTracks[0].id; }
    const Clip& at(std::size_t i) const { return project.clips[i]; }
    TimeRange boundsOf(std::size_t i, bool left, bool sticky = false) const {
        return TimelineTrim::bounds(project, {at(i)}, left, sticky);
    }
    Uuid addAsset(double duration) {
        MediaAsset a;
        a.id = Uuid::random();
        a.path = "/media/a.mov";
        a.kind = MediaKind::video;
        a.endSecond = duration;
        project.assets.push_back(a);
        return a.id;
    }
};

TEST_F(TrimTest, TheShortestLengthIsOneFrameButNeverUnderASixtieth) {
    struct Case {
        double fps;
        double shortest;
    };
    for (const Case& c : {Case{30, 1.0 / 30}, Case{25, 0.04}, Case{60, 1.0 / 60}, Case{120, 1.0 / 60}}) {
        project.fps = c.fps;
        project.clips = {};
        addClip(project, v1(), ClipKind::solid, 0, 2);
        EXPECT_DOUBLE_EQ(TimelineTrim::minimumDuration(c.fps), c.shortest) << c.fps;
        // Neither edge can make the clip shorter than that.
        EXPECT_DOUBLE_EQ(boundsOf(0, false).lower, c.shortest - 2) << c.fps;
        EXPECT_DOUBLE_EQ(boundsOf(0, true).upper, 2 - c.shortest) << c.fps;
    }
}

TEST_F(TrimTest, EdgesStopAtTheMediaAndTheNeighbours) {
    const Uuid media = addAsset(12);
    // A clip from 5 s showing media from 2 s at double speed: 1 s of timeline before its head.
    Clip& fast = addClip(project, v1(), ClipKind::video, 5, 2, media);
    fast.sourceStart = 2;
    fast.speed = 2;
    EXPECT_DOUBLE_EQ(boundsOf(0, true).lower, -1);

    // A 10 s clip cut from the 12 s file at 1 s: 1 s of media left after its end.
    project.clips = {};
    Clip& tenSeconds = addClip(project, v1(), ClipKind::video, 0, 10, media);
    tenSeconds.sourceStart = 1;
    EXPECT_DOUBLE_EQ(boundsOf(0, false).upper, 1);

    // A title grows up to the next clip; a clip with a gap before it down to that neighbour's end.
    project.clips = {};
    addClip(project, v1(), ClipKind::text, 1, 2);
    addClip(project, v1(), ClipKind::solid, 6, 1);
    EXPECT_DOUBLE_EQ(boundsOf(0, false).upper, 3);
    EXPECT_DOUBLE_EQ(boundsOf(1, true).lower, -3);
    // Trimmed together, neighbours do not limit each other; the tighter clip's bound holds for both.
    const TimeRange both = TimelineTrim::bounds(project, {at(0), at(1)}, false, false);
    EXPECT_DOUBLE_EQ(both.upper, inf);
    EXPECT_DOUBLE_EQ(both.lower, 1.0 / 30 - 1);
}

TEST_F(TrimTest, StickyBoundsIgnoreNeighbours) {
    const Uuid media = addAsset(12);
    Clip& c = addClip(project, v1(), ClipKind::video, 2, 4, media);
    c.sourceStart = 3;
    addClip(project, v1(), ClipKind::solid, 6, 1);
    addClip(project, v1(), ClipKind::solid, 0, 2);
    const TimeRange right = boundsOf(0, false, true);
    EXPECT_DOUBLE_EQ(right.upper, 12 - 3 - 4);  // the media, not the next clip
    const TimeRange left = boundsOf(0, true, true);
    EXPECT_DOUBLE_EQ(left.lower, -3);  // the media before its head, not the clip before it
    // An image has no media length: nothing limits it.
    EXPECT_EQ(boundsOf(1, false, true).upper, inf);
    EXPECT_EQ(boundsOf(1, true, true).lower, -inf);
}

TEST_F(TrimTest, ClampHoldsTheDeltaAndPrefersTheLowerBoundWhenTheyCross) {
    EXPECT_DOUBLE_EQ(TimelineTrim::clamp({-1, 2}, 3), 2);
    EXPECT_DOUBLE_EQ(TimelineTrim::clamp({-1, 2}, -5), -1);
    EXPECT_DOUBLE_EQ(TimelineTrim::clamp({-1, 2}, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(TimelineTrim::clamp({1, -2}, 0), 1);
}

TEST_F(TrimTest, TrimmedClipsKeepFadesZoomAndSourceInside) {
    Clip c = testsupport::clipOn(v1(), ClipKind::video, 1, 4);
    c.fadeIn = 2;
    c.fadeOut = 2;
    c.sourceStart = 3;
    c.speed = 2;
    c.transform = ClipTransform{};
    c.transform->zoom = ZoomMove{};
    c.transform->zoom->p1 = 0.5;
    c.transform->zoom->p2 = 1;
    c.transform->zoom->p3 = 3;
    c.transform->zoom->p4 = 3.5;

    const Clip right = TimelineTrim::trimmed(c, false, -1);  // to 3 s
    EXPECT_DOUBLE_EQ(right.duration, 3);
    EXPECT_DOUBLE_EQ(right.fadeIn, 2);
    EXPECT_DOUBLE_EQ(right.fadeOut, 1);
    EXPECT_DOUBLE_EQ(right.transform->zoom->p4, 3);
    EXPECT_DOUBLE_EQ(right.sourceStart, 3);

    const Clip left = TimelineTrim::trimmed(c, true, 1);  // head 1 s later: source 2 s later at speed 2
    EXPECT_DOUBLE_EQ(left.start, 2);
    EXPECT_DOUBLE_EQ(left.duration, 3);
    EXPECT_DOUBLE_EQ(left.sourceStart, 5);
    EXPECT_DOUBLE_EQ(left.transform->zoom->p1, 0);  // shifted by -1, then held at 0
    EXPECT_DOUBLE_EQ(left.transform->zoom->p2, 0);
    EXPECT_DOUBLE_EQ(left.transform->zoom->p3, 2);

    const Clip longer = TimelineTrim::trimmed(c, true, -3);  // past the media's head: source held at 0
    EXPECT_DOUBLE_EQ(longer.sourceStart, 0);
    const Clip sticky = TimelineTrim::trimmed(c, true, 1, true);
    EXPECT_DOUBLE_EQ(sticky.start, 1);  // the sticky form keeps the start
    EXPECT_DOUBLE_EQ(sticky.duration, 3);

    // A title has no source: its source start stays.
    Clip title = testsupport::clipOn(v1(), ClipKind::text, 1, 4);
    EXPECT_DOUBLE_EQ(TimelineTrim::trimmed(title, true, 1).sourceStart, 0);
}

TEST_F(TrimTest, LeftEdgesTouchWithinHalfAFrame) {
    project.fps = 25;
    struct Case {
        const char* name;
        double neighbourEnd;
        double start;
        bool touches;
    };
    for (const Case& c : {Case{"gap of 1 s", 1, 2, false}, Case{"butting", 2, 2, true},
                          Case{"within half a frame", 1.985, 2, true}, Case{"a frame apart", 1.96, 2, false},
                          Case{"at the start of the timeline", 0, 0.01, true}}) {
        project.clips = {};
        if (c.neighbourEnd > 0) addClip(project, v1(), ClipKind::solid, 0, c.neighbourEnd);
        addClip(project, v1(), ClipKind::solid, c.start, 1);
        const Clip& trimmed = project.clips[project.clips.size() - 1];
        EXPECT_EQ(TimelineTrim::touchesLeftNeighbour({trimmed}, project), c.touches) << c.name;
    }
    // A clip on another track does not count.
    project.clips = {};
    addClip(project, project.videoTracks[1].id, ClipKind::solid, 0, 2);
    addClip(project, v1(), ClipKind::solid, 2, 1);
    EXPECT_FALSE(TimelineTrim::touchesLeftNeighbour({at(1)}, project));
}

TEST_F(TrimTest, StickyResultRipplesTheFollowingClips) {
    project.fps = 25;
    addClip(project, v1(), ClipKind::solid, 0, 2);
    addClip(project, v1(), ClipKind::solid, 2, 1);
    addClip(project, v1(), ClipKind::solid, 3, 1);
    // Right edge 0.5 s longer: the two later clips move along.
    const ClipMap longer = TimelineTrim::stickyTrimResult({at(0)}, false, project, 0.5);
    ASSERT_EQ(longer.size(), 3u);
    EXPECT_DOUBLE_EQ(longer.at(at(0).id).duration, 2.5);
    EXPECT_DOUBLE_EQ(longer.at(at(1).id).start, 2.5);
    EXPECT_DOUBLE_EQ(longer.at(at(2).id).start, 3.5);
    // Left edge 0.5 s in: the clip keeps its start, the later clips come 0.5 s earlier.
    const ClipMap head = TimelineTrim::stickyTrimResult({at(1)}, true, project, 0.5);
    EXPECT_DOUBLE_EQ(head.at(at(1).id).start, 2);
    EXPECT_DOUBLE_EQ(head.at(at(1).id).duration, 0.5);
    EXPECT_DOUBLE_EQ(head.at(at(2).id).start, 2.5);
    EXPECT_TRUE(canPlace(project, head));
}

TEST_F(TrimTest, AStickyTrimThatCannotBePlacedStopsShort) {
    project.fps = 25;
    // V1: A 0-2, B 2-3; V2 (locked): C 2-3 linked to B, D from 3.5. Growing A pushes B and its partner C,
    // but nothing after C on the locked track moves: C would run into D.
    addClip(project, v1(), ClipKind::solid, 0, 2);
    Clip& b = addClip(project, v1(), ClipKind::solid, 2, 1);
    const Uuid link = Uuid::random();
    b.linkID = link;
    Clip& c = addClip(project, project.videoTracks[1].id, ClipKind::solid, 2, 1);
    c.linkID = link;
    addClip(project, project.videoTracks[1].id, ClipKind::solid, 3.5, 1);
    project.videoTracks.edit(1).locked = true;
    ASSERT_FALSE(canPlace(project, TimelineTrim::stickyTrimResult({at(0)}, false, project, 1)));
    const double fit = TimelineTrim::stickyFit({at(0)}, false, project, 1);
    EXPECT_NEAR(fit, 0.5, 1e-6);
    EXPECT_LE(fit, 0.5 + 1e-6);
    EXPECT_TRUE(canPlace(project, TimelineTrim::stickyTrimResult({at(0)}, false, project, fit)));
}

}  // namespace
}  // namespace lumivane
