/*
 * Plans typed zoom requests on small sketched timelines, then checks the sentence given back and
 * the project that results from the plan. The run helper produces the outcome, applied turns its
 * plan into a changed project, and transformOf looks up what happened to one clip. Targets come
 * from the selection or, without one, from the clip under the playhead. The tests also look at
 * clips that should stay untouched, which must end up without a transform.
 */
#include <gtest/gtest.h>

#include "assistant/LocalZoom.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

using testsupport::applied;
using testsupport::TimelineSketch;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

LocalPointed::Outcome run(const Project& project, const char* request, const MagicPointers& pointers) {
    return testsupport::plannedFrom(project, request,
                                    [&] { return runLocalZoom(q(request), pointers, project); });
}

// Null means either that the clip is gone or that it has no transform. The pointer leads into p,
// so the project must outlive it; that is why the tests keep the applied project in a variable
// before reading fields.
const ClipTransform* transformOf(const Project& p, const Uuid& id) {
    const Clip* c = clip(p, id);
    return c && c->transform ? &*c->transform : nullptr;
}

// Puts the four times of a move in one vector, so that a single comparison checks them all and a
// failure prints them together.
std::vector<double> pointsOf(const ZoomMove& m) { return {m.p1, m.p2, m.p3, m.p4}; }

TEST(LocalZoomTest, ReadsZoomRequestsAndNamedFactors) {
    // The words must be adjacent: "push in" asks for a zoom, "push it in" does not. Case and a
    // hyphen make no difference.
    const std::pair<const char*, bool> requests[] = {
        {"zoom in", true},          {"Push in on this shot", true}, {"punch-in here", true},
        {"a Ken Burns look", true}, {"push it in", false},          {"make it brighter", false},
    };
    for (const auto& [request, expected] : requests) EXPECT_EQ(isLocalZoomRequest(q(request)), expected) << request;

    // A factor must be above 1 and no more than 10, written with x, the multiplication sign or a
    // percentage. One out of range is passed over and the next is tried, so "12x or 200%" gives 2.
    const std::pair<const char*, std::optional<double>> factors[] = {
        {"2x zoom", 2.0},        {"zoom 1.5\u00D7", 1.5}, {"push in 150%", 1.5}, {"zoom 3 x", 3.0},
        {"1x zoom", std::nullopt}, {"12x zoom", std::nullopt}, {"zoom 100%", std::nullopt},
        {"zoom 50%", std::nullopt}, {"zoom 1000%", 10.0},  {"zoom in", std::nullopt},
        {"12x or 200%", 2.0},
    };
    for (const auto& [text, expected] : factors) EXPECT_EQ(zoomFactorInRequest(q(text)), expected) << text;
}

TEST(LocalZoomTest, ZoomsTheTopmostClipUnderThePlayheadWhenNothingIsPicked) {
    TimelineSketch s;
    const Uuid shot = s.video("Shot", 60);
    const Uuid low = s.clip(shot, s.v(1), 0, 8).id;
    // This clip covers 2 to 6 seconds and the one below covers 0 to 8, so the playhead at 3 is
    // over both and the track order has to decide.
    const Uuid high = s.clip(shot, s.v(2), 2, 4).id;
    const auto outcome = run(s.project, "zoom in", {3, {}, std::nullopt});
    ASSERT_TRUE(outcome.plan);
    EXPECT_EQ(outcome.said, "Zooms in on the shot. Change it with the zoom button on Scale.");
    const Project after = applied(*outcome.plan);
    EXPECT_EQ(transformOf(after, low), nullptr);
    ASSERT_NE(transformOf(after, high), nullptr);
    // With no factor in the request, an unscaled clip goes to twice its size.
    EXPECT_EQ(transformOf(after, high)->scale, 2);
    EXPECT_EQ(transformOf(after, high)->zoom->mode, ZoomMove::Mode::zoomIn);

    // A locked track under the playhead gives way to the one below; with both locked there is nothing.
    s.lock(s.v(2));
    const auto below = run(s.project, "zoom in", {3, {}, std::nullopt});
    ASSERT_TRUE(below.plan);
    EXPECT_NE(transformOf(applied(*below.plan), low), nullptr);
    s.lock(s.v(1));
    const auto none = run(s.project, "zoom in", {3, {}, std::nullopt});
    EXPECT_FALSE(none.plan);
    EXPECT_EQ(none.said, "Select a clip, or put the playhead on one, to zoom.");
}

TEST(LocalZoomTest, ZoomsSelectedAndMentionedClips) {
    TimelineSketch s;
    const Uuid shot = s.video("Shot", 60);
    std::vector<Uuid> picked;
    // The picked clips fill 0 to 12 seconds without gaps.
    for (int i = 0; i < 3; ++i) picked.push_back(s.clip(shot, s.v(1), i * 4.0, 4).id);
    const Uuid other = s.clip(shot, s.v(1), 20, 4).id;

    // The playhead at 30 lies past the last clip, which ends at 24, so the targets can only come
    // from the selection.
    const auto out = run(s.project, "zoom out of the selected clips at a steady pace", {30, picked, std::nullopt});
    ASSERT_TRUE(out.plan);
    EXPECT_EQ(out.said, "Zooms out of 3 shots at a steady pace. Change it with the zoom button on Scale.");
    // One task for each clip, even though the sentence sums them up as "3 shots".
    EXPECT_EQ(out.plan->tasks.size(), 3u);
    const Project after = applied(*out.plan);
    for (const Uuid& id : picked) {
        ASSERT_NE(transformOf(after, id), nullptr);
        EXPECT_EQ(transformOf(after, id)->zoom->mode, ZoomMove::Mode::zoomOut);
        // "at a steady pace" is what turns the smoothing off; the requests in
        // LaysTheMoveOverTheClip don't say it and stay smooth.
        EXPECT_FALSE(transformOf(after, id)->zoom->smooth);
        // A zoom out holds the enlarged picture first and moves at the end: in this 4 second clip
        // the move runs from 3 to 4.
        EXPECT_EQ(pointsOf(*transformOf(after, id)->zoom), (std::vector<double>{0, 0, 3, 4}));
    }
    EXPECT_EQ(transformOf(after, other), nullptr);

    // A text clip named in the request is no target: the clip under the playhead is zoomed instead.
    s.title(s.v(2), 0, 30, "Hello");
    // The title covers 0 to 30 on the upper track, so it is both named and topmost at 21. The zoom
    // still goes to the video clip at 20 to 24 beneath it.
    const auto text = run(s.project, "zoom in on @clip:Hello", {21, {}, std::nullopt});
    ASSERT_TRUE(text.plan);
    const Project zoomed = applied(*text.plan);
    EXPECT_NE(transformOf(zoomed, other), nullptr);
    for (const Uuid& id : picked) EXPECT_EQ(transformOf(zoomed, id), nullptr);
}

TEST(LocalZoomTest, LaysTheMoveOverTheClip) {
    struct Case {
        double length;
        const char* request;
        // The transform the clip has before the request; std::nullopt is an untouched clip.
        std::optional<ClipTransform> before;
        double scale;
        double x;
        std::vector<double> points;
        ZoomMove::Mode mode;
    };
    // The offset of 0.6 is larger than a picture scaled by 1.8 can move and still fill the frame,
    // so planning has to pull it in.
    const ClipTransform enlarged{1.8, 0.6, -0.1, std::nullopt};
    // The offset is limited to (scale - 1) / 2: 0.6 becomes 0.4 at 1.8 and 0.1 at 1.2, while 0.3
    // fits at 2 and stays. An enlarged clip keeps its scale unless a factor is named, but 1.005 is
    // close enough to 1 to get the default of 2. The single zoom in takes a quarter of the clip,
    // at most 2 seconds: 1.5 of 6, 2 of 10. In and back out splits 1.5 seconds into three equal
    // parts.
    const Case cases[] = {
        {6, "push in 150%", std::nullopt, 1.5, 0, {0, 1.5, 6, 6}, ZoomMove::Mode::zoomIn},
        {1.5, "zoom in and back out", std::nullopt, 2, 0, {0, 0.5, 1.0, 1.5}, ZoomMove::Mode::inOut},
        {10, "zoom in", enlarged, 1.8, 0.4, {0, 2, 10, 10}, ZoomMove::Mode::zoomIn},
        {10, "zoom in 1.2x", enlarged, 1.2, 0.1, {0, 2, 10, 10}, ZoomMove::Mode::zoomIn},
        {10, "zoom in", ClipTransform{1.005, 0.3, 0, std::nullopt}, 2, 0.3, {0, 2, 10, 10}, ZoomMove::Mode::zoomIn},
    };
    for (const Case& c : cases) {
        TimelineSketch s;
        // This has to be a reference: the next line changes the clip inside the sketch's project,
        // which a copy would not do.
        Clip& placed = s.clip(s.video("Shot", 60), s.v(1), 0, c.length);
        placed.transform = c.before;
        const Uuid id = placed.id;
        const auto outcome = run(s.project, c.request, {0, {id}, std::nullopt});
        ASSERT_TRUE(outcome.plan) << c.request;
        const Project result = applied(*outcome.plan);
        const ClipTransform* t = transformOf(result, id);
        ASSERT_NE(t, nullptr) << c.request;
        EXPECT_DOUBLE_EQ(t->scale, c.scale) << c.request;
        EXPECT_DOUBLE_EQ(t->x, c.x) << c.request;
        ASSERT_TRUE(t->zoom) << c.request;
        EXPECT_EQ(t->zoom->mode, c.mode) << c.request;
        EXPECT_TRUE(t->zoom->smooth) << c.request;
        EXPECT_EQ(pointsOf(*t->zoom), c.points) << c.request;
    }
}

TEST(LocalZoomTest, RemovesTheZoomKeepingAnyScale) {
    TimelineSketch s;
    const Uuid shot = s.video("Shot", 60);
    Clip& plain = s.clip(shot, s.v(1), 0, 5);
    // Scale 1 and no offset, so the zoom is the only thing this transform holds.
    plain.transform = ClipTransform{1, 0, 0, ZoomMove::make(ZoomMove::Mode::zoomIn, 5)};
    // The id is taken before the next clip is added, so nothing later depends on the reference
    // staying valid.
    const Uuid plainID = plain.id;
    Clip& scaled = s.clip(shot, s.v(1), 5, 5);
    scaled.transform = ClipTransform{1.8, 0.2, 0, ZoomMove::make(ZoomMove::Mode::zoomIn, 5)};
    const Uuid scaledID = scaled.id;

    const auto outcome = run(s.project, "remove the zoom", {0, {plainID, scaledID}, std::nullopt});
    ASSERT_TRUE(outcome.plan);
    EXPECT_EQ(outcome.said, "Took the zoom off 2 shots.");
    const Project after = applied(*outcome.plan);
    // Without its zoom the transform would change nothing, so it is dropped entirely rather than
    // left behind at scale 1.
    EXPECT_EQ(transformOf(after, plainID), nullptr);
    ASSERT_NE(transformOf(after, scaledID), nullptr);
    // Comparing the whole transform shows that scale and offset survive and only the zoom is gone.
    EXPECT_EQ(*transformOf(after, scaledID), (ClipTransform{1.8, 0.2, 0, std::nullopt}));
    // The next check dereferences the same lookup, so the test must stop here if the task holds
    // another kind of edit.
    ASSERT_NE(outcome.plan->tasks.front().edit.as<MagicEdit::Change>(), nullptr);
    EXPECT_EQ(outcome.plan->tasks.front().edit.as<MagicEdit::Change>()->label, "Zoom off");
}

TEST(LocalZoomTest, AClipGoneBeforeThePlanPlaysIsLeftAlone) {
    TimelineSketch s;
    const Uuid id = s.clip(s.video("Shot", 60), s.v(1), 0, 5).id;
    const auto outcome = run(s.project, "zoom in", {0, {id}, std::nullopt});
    ASSERT_TRUE(outcome.plan);
    // Starts from the project the plan was made for and takes its target away, as if the clip had
    // been deleted between planning and playing.
    Project without = outcome.plan->base;
    without.clips.removeIf([&](const Clip& c) { return c.id == id; });
    const Project expected = without;
    for (const MagicTask& task : outcome.plan->tasks) task.edit.apply(without, 1);
    // The whole project is compared, so a task may neither bring the clip back nor change anything
    // else.
    EXPECT_EQ(without, expected);
}

}  // namespace
}  // namespace lumivane
