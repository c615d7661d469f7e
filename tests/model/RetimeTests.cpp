#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TimelineSketch.h"
#include "model/Retime.h"

namespace lumivane {
namespace {

using namespace testing;

TEST(Retime, KeepsTheMediaAndRoundsTheLengthToFrames) {
    Project p = sketch("V1: 0-4");
    Clip& c = p.clips.edit(0);
    c.sourceStart = 3;
    c.fadeIn = 1.5;
    c.fadeOut = 1.5;
    const Uuid id = c.id;
    setSpeed(p, {id}, false, 2);
    EXPECT_EQ(p.clips[0].duration, 2);
    EXPECT_EQ(p.clips[0].fadeIn, 1.5);
    EXPECT_EQ(p.clips[0].fadeOut, 0.5);
    EXPECT_EQ(p.clips[0].sourceStart, 3);
    EXPECT_EQ(p.clips[0].sourceSpan(), 4);

    struct Case {
        double media, speed, duration;
    };
    const Case cases[] = {
        {1, 7, 4.0 / 30},      // 4.29 frames
        {0.02, 100, 1.0 / 30},  // under a frame: one frame
        {1, 0.3, 100.0 / 30},
    };
    for (const Case& k : cases) {
        Project q = sketch("V1: 0-1");
        q.clips.edit(0).duration = k.media;
        setSpeed(q, {q.clips[0].id}, false, k.speed);
        EXPECT_DOUBLE_EQ(q.clips[0].duration, k.duration) << k.speed;
    }
}

TEST(Retime, FollowingClipsWithRippleOffAndOn) {
    struct Case {
        const char* before;
        std::vector<double> targets;  // starts of the retimed clips on V1
        bool ripple;
        double speed;
        const char* after;
    };
    const Case cases[] = {
        {"V1: 0-4 4-8 10-12", {0}, false, 0.5, "V1: 0-8 8-12 12-14"},
        {"V1: 0-4 4-8 10-12", {0}, false, 2, "V1: 0-2 4-8 10-12"},
        {"V1: 0-4 4-8 10-12", {0, 4}, false, 2, "V1: 0-2 2-4 10-12"},  // consecutive targets move together
        {"V1: 0-4 4-8 10-12", {0}, true, 2, "V1: 0-2 2-6 10-12"},
        {"V1: 0-4 4-8 10-12", {0}, true, 0.5, "V1: 0-8 8-12 12-14"},
        {"V1: 0-4 4-8a 10-12; A1: 4-8a 8-10", {0}, true, 2, "V1: 0-2 2-6a 10-12; A1: 2-6a 6-8"},
    };
    for (const Case& k : cases) {
        Project p = sketch(k.before);
        UuidSet targets;
        for (double start : k.targets) targets.insert(clipAt(p, "V1", start));
        setSpeed(p, targets, k.ripple, k.speed);
        EXPECT_EQ(layout(p), k.after) << k.before << (k.ripple ? " ripple " : " ") << k.speed;
    }
}

// The followers of every retimed clip are found whether the retimed clips come in time order in the
// list or not (the search for the next followers on a track may have to go back).
TEST(Retime, RippleFindsTheFollowersOfEveryRetimedClipInAnyListOrder) {
    for (const bool reversed : {false, true}) {
        Project p = sketch("V1: 0-4 4-8 10-12 12-16 20-21; A1: 0-4a 4-8 10-12a 12-16");
        if (reversed) {
            std::vector<Clip> clips = p.clips.values();
            std::reverse(clips.begin(), clips.end());
            p.clips.assign(std::move(clips));
        }
        const UuidSet targets{clipAt(p, "V1", 0), clipAt(p, "V1", 10), clipAt(p, "A1", 0), clipAt(p, "A1", 10)};
        setSpeed(p, targets, true, 2);
        EXPECT_EQ(layout(p), "V1: 0-2 2-6 8-9 9-13 20-21; A1: 0-2a 2-6 8-9a 9-13") << reversed;
    }
}

TEST(Retime, RipplePartnersMoveEvenOnLockedTracksButFollowersThereStay) {
    Project p = sketch("V1: 0-4 4-8a; A1: 4-8a 8-10");
    p.audioTracks.edit(0).locked = true;
    setSpeed(p, {clipAt(p, "V1", 0)}, true, 2);
    EXPECT_EQ(layout(p), "V1: 0-2 2-6a; A1: 2-6a 8-10");
}

// A long edit, as the ripple's tables see it: hundreds of linked pairs, and more targets than are matched
// in place. The first twelve pairs play twice as fast, so they close up to 1 s each, and every later pair
// moves left by the 12 s they gave up, its sound still under its picture.
TEST(Retime, ARippleThroughALongEditOfLinkedPairsKeepsEveryPairTogether) {
    std::string video = "V1:", audio = "A1:";
    for (int i = 0; i < 300; ++i) {
        const std::string span = " " + std::to_string(2 * i) + "-" + std::to_string(2 * i + 2);
        video += span;
        audio += span;
    }
    Project p = sketch(video + "; " + audio);
    std::vector<Uuid> links;
    for (int i = 0; i < 300; ++i) links.push_back(Uuid::random());
    p.clips.editEach([&](Clip& c) { c.linkID = links[static_cast<std::size_t>(std::lround(c.start)) / 2]; });
    UuidSet targets;
    for (int i = 0; i < 12; ++i)
        for (const char* track : {"V1", "A1"}) targets.insert(clipAt(p, track, 2.0 * i));
    setSpeed(p, targets, true, 2);

    const Uuid v1 = trackNamed(p, "V1");
    std::map<Uuid, const Clip*> pictures, sounds;
    for (const Clip& c : p.clips) (c.trackID == v1 ? pictures : sounds)[*c.linkID] = &c;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        const Uuid& link = links[static_cast<std::size_t>(i)];
        const double start = i < 12 ? i : 2 * i - 12, length = i < 12 ? 1 : 2;
        for (const Clip* c : {pictures.at(link), sounds.at(link)}) {
            EXPECT_NEAR(c->start, start, 1e-9);
            EXPECT_NEAR(c->duration, length, 1e-9);
        }
    }
}

TEST(Retime, OnlyRetimableClipsChangeLength) {
    Project p = sketch("V1: 0-2 2-4 4-6");
    p.clips.edit(1).kind = ClipKind::image;
    p.clips.edit(2).freeze = true;
    setSpeed(p, {p.clips[0].id, p.clips[1].id, p.clips[2].id}, false, 2);
    EXPECT_EQ(layout(p), "V1: 0-1 1-3 3-5");  // the image and the freeze only move with the shift
    EXPECT_EQ(p.clips[1].speed, 1);
}

TEST(Retime, RampFromFractions) {
    auto ramped = [](const RampSetting& setting) {
        Project p = sketch("V1: 0-10");
        setRamp(p, {p.clips[0].id}, false, setting);
        return p.clips[0];
    };
    // Out-to below out-from: only the ease-in.
    Clip c = ramped({1, 0.2, 0.3, 0.7, 0.6, 0.5, 2});
    ASSERT_TRUE(c.ramp);
    EXPECT_EQ(*c.ramp, (SpeedRamp{2, 3, 10, 10, 0.5, 1}));
    EXPECT_DOUBLE_EQ(c.duration, std::round(c.ramp->timelineSpan(0, 10, 1) * 30) / 30);
    EXPECT_GT(c.duration, 10);

    // Out-from and out-to below in-to are raised to it; speeds are limited.
    c = ramped({0, 0.4, 0.5, 0.1, 0.3, 500, 0.001});
    EXPECT_EQ(c.speed, 0.05);
    EXPECT_EQ(*c.ramp, (SpeedRamp{4, 5, 5, 5, 100, 0.05}));

    // Eases narrower than 0.001 leave no ramp, only the limited base speed.
    c = ramped({500, 0.2, 0.2005, 0.7, 0.7005, 1, 1});
    EXPECT_FALSE(c.ramp);
    EXPECT_EQ(c.speed, 100);
    EXPECT_DOUBLE_EQ(c.duration, 3.0 / 30);
}

TEST(Retime, SpeedLimitsAndReset) {
    EXPECT_EQ(clampSpeed(0), 0.05);
    EXPECT_EQ(clampSpeed(1000), 100);
    EXPECT_EQ(clampSpeed(3), 3);
    Project p = sketch("V1: 0-1 2-3");
    setSpeedClamped(p, {p.clips[0].id}, false, 0);
    setSpeedClamped(p, {p.clips[1].id}, false, 1000);
    EXPECT_EQ(p.clips[0].speed, 0.05);
    EXPECT_EQ(p.clips[1].speed, 100);

    Project r = sketch("V1: 0-3");
    r.clips.edit(0).speed = 2;
    r.clips.edit(0).ramp = SpeedRamp{1, 1.5, 4, 5, 0.5, 3};
    const double media = r.clips[0].sourceSpan();
    resetSpeed(r, {r.clips[0].id}, false);
    EXPECT_EQ(r.clips[0].speed, 1);
    EXPECT_FALSE(r.clips[0].ramp);
    EXPECT_DOUBLE_EQ(r.clips[0].duration, std::round(media * 30) / 30);

    Project q = sketch("V1: 0-3");
    q.clips.edit(0).ramp = SpeedRamp{1, 2, 2, 3, 0.5, 0.5};
    const double rampedMedia = q.clips[0].sourceSpan();
    removeRamp(q, {q.clips[0].id}, false);
    EXPECT_FALSE(q.clips[0].ramp);
    EXPECT_DOUBLE_EQ(q.clips[0].duration, std::round(rampedMedia * 30) / 30);
}

TEST(Retime, ASpeedRoundTripKeepsTheSourceSpanInsideTheMedia) {
    struct Case {
        double media, sourceStart, length, fast, back;
    };
    const Case cases[] = {
        {6, 0, 6, 250, 6},     // held to 100: two frames that cover 6.667 s of source
        {6, 0, 6, 70, 6},      // three frames: 7 s
        {10, 4, 6, 100, 6},
        {6, 1, 4, 33, 4.4},    // four frames cover 4.4 s, still inside the media: kept
        {3, 0, 3, 100, 3},     // one frame covers more than the whole media
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fast);
        Project p = sketch("V1: 0-1");
        p.clips.edit(0).duration = k.length;
        p.clips.edit(0).sourceStart = k.sourceStart;
        attachMedia(p, 0, k.media);
        const Uuid id = p.clips[0].id;
        setSpeedClamped(p, {id}, false, k.fast);
        setSpeed(p, {id}, false, 1);
        EXPECT_NEAR(p.clips[0].duration, k.back, 1e-9);
        EXPECT_LE(p.clips[0].sourceStart + p.clips[0].sourceSpan(), k.media + 1e-9);
        // A ramp made at the high speed gives no more back either.
        setSpeedClamped(p, {id}, false, k.fast);
        setRamp(p, {id}, false, RampSetting{100, 0, 0, 0.5, 0.9, 1, 1});
        resetSpeed(p, {id}, false);
        EXPECT_LE(p.clips[0].sourceStart + p.clips[0].sourceSpan(), k.media + 1e-9);
    }
}

TEST(Retime, TrimRange) {
    Project p = sketch("V1: 3-5 7.5-9; V2: 5-7");
    attachMedia(p, 0, 4);
    p.clips.edit(0).sourceStart = 1;  // 1 s of media before, 1 s after
    const Clip clip3 = p.clips[0];

    const double frame = 1.0 / 30;
    EXPECT_EQ(trimRange(p, clip3, false, {}), (TimeRange{frame - 2, 1}));  // the media ends first
    p.clips.edit(1).start = 5.5;
    EXPECT_EQ(trimRange(p, clip3, false, {}), (TimeRange{frame - 2, 0.5}));  // the next clip comes first
    EXPECT_EQ(trimRange(p, clip3, false, {p.clips[1].id}), (TimeRange{frame - 2, 1}));
    EXPECT_EQ(trimRange(p, clip3, true, {}), (TimeRange{-1, 2 - frame}));

    Clip text = clip3;
    text.kind = ClipKind::text;
    text.assetID.reset();
    EXPECT_EQ(trimRange(p, text, true, {}), (TimeRange{-3, 2 - frame}));
    EXPECT_EQ(trimRange(p, text, false, {}).upper, 0.5);

    Project slow;
    slow.fps = 25;  // the shortest length stays 1/25 s; at 120 fps it would be 1/60 s
    Clip one = text;
    one.trackID = slow.videoTracks[0].id;
    EXPECT_EQ(trimRange(slow, one, true, {}).upper, 2 - 1.0 / 25);
    slow.fps = 120;
    EXPECT_EQ(trimRange(slow, one, true, {}).upper, 2 - 1.0 / 60);
}

}  // namespace
}  // namespace lumivane
