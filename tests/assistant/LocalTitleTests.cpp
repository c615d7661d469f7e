/*
 * Checks which requests are handled as adding a title, where the title goes, and which track takes
 * it. Most tests build an edit with editOf, pass a request through run, apply the plan and look at
 * the title clip in the new project. The placement is read from the request first, then fitted
 * into the edit and rounded to whole frames, so the start can differ from the time that was typed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "assistant/LocalTitle.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

using testsupport::applied;
using testsupport::TimelineSketch;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// An edit of pictures on V1 from 0 for `length` seconds, in 5 s clips.
TimelineSketch editOf(double length) {
    TimelineSketch s;
    const Uuid shot = s.video("Shot", 600);
    // The last clip is cut short to end exactly at length: an edit of 2 s is one clip of 2 s, one
    // of 40 s is eight clips of 5 s.
    for (double at = 0; at < length; at += 5) s.clip(shot, s.v(1), at, std::min(5.0, length - at));
    return s;
}

// The result points into p's clips, so callers keep the applied project in a variable for as long
// as they use the title. It is null when there is no text clip.
const Clip* titleIn(const Project& p) {
    return p.clips.find([](const Clip& c) { return c.kind == ClipKind::text; });
}

LocalPointed::Outcome run(const Project& project, const char* request, double playhead = 0) {
    return testsupport::plannedFrom(project, request, [&] { return runLocalTitle(q(request), project, playhead); });
}

TEST(LocalTitleTest, TellsFreshCutsAndTitleRequestsApart) {
    // Naming a title doesn't settle it: "make a title" adds to the present edit, while "edit a
    // title please" starts a fresh cut.
    const std::pair<const char*, bool> fresh[] = {
        {"make a new video with a title", true}, {"start over", true},        {"use all my clips", true},
        {"create a recap film", true},           {"cut a reel", true},        {"add a title", false},
        {"make a title", false},                 {"edit a title please", true}, {"make it a montage", true},
    };
    for (const auto& [request, expected] : fresh) EXPECT_EQ(isFreshCutRequest(q(request)), expected) << request;

    const TimelineSketch s = editOf(10);
    EXPECT_TRUE(isLocalTitleRequest(q("add a title"), s.project));
    EXPECT_TRUE(isLocalTitleRequest(q("title \"Day one\" at the end"), s.project));
    EXPECT_FALSE(isLocalTitleRequest(q("no title"), s.project));
    // A fresh cut takes precedence, even though the request asks for a title.
    EXPECT_FALSE(isLocalTitleRequest(q("make a new video with a title"), s.project));
    EXPECT_FALSE(isLocalTitleRequest(q("make it brighter"), s.project));
    TimelineSketch sound;
    sound.clip(sound.sound("Song", 30), sound.a(1), 0, 10);
    // The old title sits on a video track but is no picture, so there is still no edit to put a
    // title on.
    sound.title(sound.v(1), 0, 3, "Old");
    EXPECT_FALSE(isLocalTitleRequest(q("add a title"), sound.project));
}

TEST(LocalTitleTest, PlacementFollowsTypedTimesThenWords) {
    using Kind = TitlePlacement::Kind;
    // A time after "at" comes before any word. "For 5s" is a length and "from 0:05 to 0:10" a
    // range, so neither is a place, and the words or the default start decide. With two times,
    // 0:12 is taken and not 5s. At 30 fps, 00:00:01:15 is 1 + 15 / 30 = 1.5 s.
    const std::pair<const char*, TitlePlacement> cases[] = {
        {"title at 0:30", {Kind::at, 30}},
        {"title for 5s at the end", {Kind::end, 0}},
        {"title at 5s and 0:12", {Kind::at, 12}},
        {"an end card", {Kind::end, 0}},
        {"title right here", {Kind::playhead, 0}},
        {"title from 0:05 to 0:10 here", {Kind::playhead, 0}},
        {"title from 0:05 to 0:10", {Kind::start, 0}},
        {"a title", {Kind::start, 0}},
        {"title at 00:00:01:15", {Kind::at, 1.5}},
    };
    for (const auto& [request, expected] : cases) EXPECT_EQ(titlePlacement(q(request), 30), expected) << request;
}

TEST(LocalTitleTest, PutsTheTitleWithinTheEdit) {
    struct Case {
        double edit;
        const char* request;
        double playhead;
        double start;
        double length;
        const char* said;
    };
    // The lengths fit a quarter of the edit held between 1 and 3 s: 10 s gives 2.5, 40 s gives 3
    // and 2 s gives 1. The start is held back so that the title ends within the edit: 0:39 becomes
    // 40 - 3 = 37, and a playhead at 99 becomes 7.5. The reply names the time after this step but
    // before frame rounding: 1.013 × 30 = 30.39 goes to frame 30, so the clip starts at 1 s while
    // the reply says 0:01.01.
    const Case cases[] = {
        {10, "title at the end", 0, 7.5, 2.5, "Added a title, \u201CTitle\u201D, over the last 3 seconds."},
        {40, "title at 0:30", 0, 30, 3, "Added a title, \u201CTitle\u201D, at 0:30."},
        {40, "title at 0:39", 0, 37, 3, "Added a title, \u201CTitle\u201D, at 0:37."},
        {2, "add a title", 0, 0, 1, "Added a title, \u201CTitle\u201D, at the start."},
        {2, "title at the end", 0, 1, 1, "Added a title, \u201CTitle\u201D, over the last 1 seconds."},
        {10, "title \u201CDay one\u201D at the playhead", 4.2, 4.2, 2.5, "Added a title, \u201CDay one\u201D, at the playhead."},
        {10, "title here", 99, 7.5, 2.5, "Added a title, \u201CTitle\u201D, at the playhead."},
        {10, "title from 0:05 to 0:10 here", 1, 1, 2.5, "Added a title, \u201CTitle\u201D, at the playhead."},
        {10, "title at 0:01.013", 0, 1, 2.5, "Added a title, \u201CTitle\u201D, at 0:01.01."},
    };
    for (const Case& c : cases) {
        const TimelineSketch s = editOf(c.edit);
        const auto outcome = run(s.project, c.request, c.playhead);
        ASSERT_TRUE(outcome.plan) << c.request;
        EXPECT_EQ(outcome.said, c.said) << c.request;
        const Project result = applied(*outcome.plan);
        const Clip* title = titleIn(result);
        ASSERT_TRUE(title) << c.request;
        EXPECT_NEAR(title->start, c.start, 1e-9) << c.request;
        EXPECT_NEAR(title->duration, c.length, 1e-9) << c.request;
        // The start must fall on a whole frame at 30 fps; the tolerance allows for floating-point
        // error in the product.
        EXPECT_NEAR(title->start * 30, std::round(title->start * 30), 1e-6) << c.request;
        // The fades don't scale with the length. Together they take 0.9 s, which still fits the
        // shortest title of 1 s.
        EXPECT_EQ(title->fadeIn, 0.4);
        EXPECT_EQ(title->fadeOut, 0.5);
        EXPECT_EQ(title->text.size, 130);
    }
}

TEST(LocalTitleTest, TheTitleTakesTheFirstFreeTrackAboveV1) {
    struct Case {
        const char* what;
        std::size_t videoTracks;
        bool busyV2;
        bool lockV3;
        std::size_t track;  // 1-based, after
        bool added;
    };
    // A busy or locked track is passed over for the next one up, and a track is added when none is
    // left. V1 holds the pictures, so the search starts at V2.
    const Case cases[] = {
        {"V1 only", 1, false, false, 2, true},
        {"V2 free", 2, false, false, 2, false},
        {"V2 busy", 2, true, false, 3, true},
        {"V2 busy, V3 free", 3, true, false, 3, false},
        {"V2 busy, V3 locked", 3, true, true, 4, true},
    };
    for (const Case& c : cases) {
        TimelineSketch s = editOf(10);
        // Called for its effect: asking for a track makes the sketch have that many video tracks.
        // Without it "V2 free" would have no V2 to find.
        s.v(c.videoTracks);
        // The old title covers the whole edit, so V2 has no free stretch wherever the new title
        // might go.
        if (c.busyV2) s.title(s.v(2), 0, 10, "Old");
        if (c.lockV3) s.lock(s.v(3));
        const auto outcome = run(s.project, "add a title \"Day one\"");
        ASSERT_TRUE(outcome.plan) << c.what;
        // A new track has to exist before the title can be put on it, so adding it must be the
        // first task. The null check covers plans that begin with another kind of edit.
        const auto* first = outcome.plan->tasks.front().edit.as<MagicEdit::Change>();
        EXPECT_EQ(first != nullptr && first->label == "Add video track", c.added) << c.what;
        const Project result = applied(*outcome.plan);
        // Stops the test here if the track is missing, as the index below would otherwise run past
        // the end.
        ASSERT_GE(result.videoTracks.size(), c.track) << c.what;
        // Found by its text and not with titleIn, which could return the "Old" title in the cases
        // with a busy V2.
        const Clip* title = result.clips.find([](const Clip& x) { return x.text.string == "Day one"; });
        ASSERT_TRUE(title) << c.what;
        EXPECT_EQ(title->trackID, result.videoTracks[c.track - 1].id) << c.what;
    }
}

TEST(LocalTitleTest, RefusesWithoutPictures) {
    TimelineSketch s;
    s.clip(s.sound("Song", 30), s.a(1), 0, 10);
    // A solid on V1 doesn't count as a picture, so even with something on the video track the
    // request is refused.
    s.solid(s.v(1), 0, 5);
    const auto outcome = run(s.project, "add a title");
    EXPECT_FALSE(outcome.plan);
    EXPECT_EQ(outcome.said, "There's no edit on the timeline to put a title on.");
}

TEST(LocalTitleTest, ALostFrameRateStillRoundsToFrames) {
    TimelineSketch s = editOf(10);
    // Rounding by a rate of 0 would divide by zero, so a usable rate has to stand in for it. The
    // typed 1.013 s must still come out at exactly 1 s, and the length stays at 2.5 s.
    s.project.fps = 0;
    const auto outcome = run(s.project, "title at 0:01.013");
    ASSERT_TRUE(outcome.plan);
    const Project result = applied(*outcome.plan);
    const Clip* title = titleIn(result);
    ASSERT_TRUE(title);
    EXPECT_DOUBLE_EQ(title->start, 1.0);
    EXPECT_DOUBLE_EQ(title->duration, 2.5);
}

}  // namespace
}  // namespace lumivane
