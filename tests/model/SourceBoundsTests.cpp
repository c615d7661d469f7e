#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "TimelineSketch.h"
#include "model/Normalize.h"
#include "model/SourceBounds.h"
#include "model/Transitions.h"

namespace lumivane {
namespace {

using namespace testing;

// A file whose tracks both begin 1.4 s in and end at 5.4 s, as the only clip on V1.
Project lateFile(double contentStart = 1.4) {
    Project p = sketch("V1: 2-7.4");
    attachMedia(p, 0, 5.4);
    p.assets.edit(0).contentStart = contentStart;
    return p;
}

// Every commit's clean-up raises a clip that starts before its file's content to it: its place on the
// timeline stays (so it shows what it showed there) and a clip then running past the file's end ends
// with it. Clips within the content, reversed clips and files whose content starts at 0 are left alone.
TEST(KeepClipsInContent, RaisesWhatStartsBeforeTheContentAndEndsItWithTheFile) {
    struct Case {
        std::string name;
        double sourceStart, duration, speed;
        bool reversed, freeze;
        std::optional<double> contentStart;
        double expectedSourceStart, expectedDuration;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"a whole file stored from 0", 0, 5.4, 1, false, false, 1.4, 1.4, 4.0},
        {"a short clip from 0", 0, 2, 1, false, false, 1.4, 1.4, 2},
        {"a clip from just before the content", 1.3, 1, 1, false, false, 1.4, 1.4, 1},
        {"a clip within the content", 2, 3, 1, false, false, 1.4, 2, 3},
        {"at double speed", 0, 2.7, 2, false, false, 1.4, 1.4, 2},
        {"a freeze frame holds the first picture", 0, 3, 1, false, true, 1.4, 1.4, 3},
        {"reversed clips count from the end", 0, 4, 1, true, false, 1.4, 0, 4},
        // A reversed clip's source second r plays the file's second 5.4 − r: past the content's 4 s it played
        // the lead-in, which holds nothing. Stored so, it ends where the content does.
        {"a reversed whole file stored from 0", 0, 5.4, 1, true, false, 1.4, 0, 4},
        {"reversed from a second in", 1, 4.4, 1, true, false, 1.4, 1, 3},
        {"reversed at double speed", 0, 2.7, 2, true, false, 1.4, 0, 2},
        {"a reversed freeze frame holds its second", 3, 3, 1, true, true, 1.4, 3, 3},
        {"content from 0", 0, 5.4, 1, false, false, std::nullopt, 0, 5.4},
        {"a start that isn't a number", 0, 5.4, 1, false, false, nan, 0, 5.4},
        {"a start below 0", 0, 5.4, 1, false, false, -0.02, 0, 5.4},
        {"a start past the end holds at the end", 0, 2, 1, false, false, 9, 5.4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p = lateFile();
        p.assets.edit(0).contentStart = c.contentStart;
        Clip& clip = p.clips.edit(0);
        clip.sourceStart = c.sourceStart;
        clip.duration = c.duration;
        clip.speed = c.speed;
        if (c.reversed) clip.reversed = true;
        if (c.freeze) clip.freeze = true;
        normalize(p);
        ASSERT_EQ(p.clips.size(), 1u);
        EXPECT_EQ(p.clips[0].start, 2) << "the clip keeps its place";
        EXPECT_NEAR(p.clips[0].sourceStart, c.expectedSourceStart, 1e-9);
        EXPECT_NEAR(p.clips[0].duration, c.expectedDuration, 1e-9);
    }
}

// A stored reversed clip that plays only the lead-in showed nothing at all: its seconds of black become a
// gap, and its linked sound goes with it.
TEST(KeepClipsInContent, AReversedClipOfTheLeadInAloneGoes) {
    Project p = sketch("V1: 2-4a; V2: 2-4; A1: 2-4a");
    attachMedia(p, 0, 5.4);
    p.assets.edit(0).contentStart = 1.4;
    for (std::size_t i = 1; i < 3; ++i) p.clips.edit(i).assetID = p.clips[0].assetID;
    for (std::size_t i : {0, 2}) {
        Clip& c = p.clips.edit(i);
        c.sourceStart = 4.2;
        c.reversed = true;
    }
    const Uuid kept = p.clips[1].id;
    normalize(p);
    ASSERT_EQ(p.clips.size(), 1u) << "the picture and its sound go";
    EXPECT_EQ(p.clips[0].id, kept) << "a forward clip of the same file stays";
}

// A ramped clip stored from 0 ends where its media does: going forward at the file's end (the ramp keeps
// the seconds of the file it eases over), reversed where the content starts (the ramp eases over the
// clip's own source seconds).
TEST(KeepClipsInContent, ARampedClipEndsWhereItsMediaDoes) {
    const struct {
        bool reversed;
        SpeedRamp ramp;
        double sourceStart, lastSourceSecond;
    } cases[] = {{false, SpeedRamp{2.5, 3, 3.5, 4, 1, 2}, 1.4, 5.4}, {true, SpeedRamp{1, 1.5, 2, 2.5, 1, 2}, 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reversed ? "reversed" : "forward");
        Project p = lateFile();
        Clip& clip = p.clips.edit(0);
        clip.sourceStart = 0;
        clip.duration = 5.4;
        clip.ramp = c.ramp;
        if (c.reversed) clip.reversed = true;
        normalize(p);
        const Clip& kept = p.clips[0];
        EXPECT_EQ(kept.sourceStart, c.sourceStart);
        EXPECT_NEAR(kept.sourceTime(kept.end()), c.lastSourceSecond, 1e-6) << "it plays to its media's end and no further";
        EXPECT_EQ(kept.ramp, c.ramp);
    }
}

// The seconds a clip's media reaches before its start (for trims and transitions) count from where the
// file's content starts; a reversed clip's from its end.
TEST(SourceBounds, HandlesCountFromTheContentsFirstSecond) {
    Project p = lateFile();
    p.clips.edit(0).sourceStart = 1.6;
    EXPECT_NEAR(headMargin(p, p.clips[0]), 0.2, 1e-12);
    p.clips.edit(0).speed = 2;
    EXPECT_NEAR(headMargin(p, p.clips[0]), 0.1, 1e-12);
    p.clips.edit(0).reversed = true;
    EXPECT_NEAR(headMargin(p, p.clips[0]), 0.8, 1e-12);

    // A dissolve into the clip takes no more media before the cut than the file holds.
    Project q = sketch("V1: 0-4 4-7");
    const Uuid late = attachMedia(q, 1, 5.4);
    q.assets.edit(0).contentStart = 1.4;
    q.clips.edit(1).sourceStart = 1.6;
    q.clips.edit(1).transitionIn = Transition{TransitionKind::dissolve, 1};
    attachMedia(q, 0, 10);
    q.clips.edit(0).sourceStart = 0;
    ASSERT_EQ(q.clips[1].assetID, late);
    const TransitionEdges edges = transitionEdges(q, q.clips[1]);
    EXPECT_LE(edges.headExtension, 0.2 + 1e-9) << "at most the 0.2 s of content before the cut";
}

TEST(SourceBounds, FileSecondsAndFreezeFrames) {
    Project p = lateFile();
    const MediaAsset& media = p.assets[0];
    EXPECT_EQ(media.firstSecond(), 1.4);
    EXPECT_NEAR(media.contentLength(), 4, 1e-12);
    EXPECT_EQ(fileSecond(media, false, 2), 2);
    EXPECT_NEAR(fileSecond(media, true, 1), 4.4, 1e-12);
    Clip& clip = p.clips.edit(0);
    clip.sourceStart = 3.9;  // backwards: the last 0.1 s of content at the clip's start
    clip.reversed = true;
    EXPECT_NEAR(frozenSecond(p, p.clips[0], 2.05), 1.449, 1e-9) << "the second it shows there";
    EXPECT_NEAR(frozenSecond(p, p.clips[0], 2.5), 1.4, 1e-9) << "never before the content";
}

}  // namespace
}  // namespace lumivane
