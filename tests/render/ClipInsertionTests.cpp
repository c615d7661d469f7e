#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "render/ClipInsertion.h"

namespace lumivane {
namespace {

using av::MediaTime;

// A source track of `seconds` of media from 0; no file is read while placing.
av::CompositionSource sourceOf(double seconds) {
    auto file = std::make_shared<av::MediaFileInfo>();
    file->path = "/nowhere/source.mp4";
    av::TrackInfo track;
    track.streamIndex = 0;
    track.type = av::TrackType::video;
    track.range = {0, seconds};
    return {file, track};
}

Clip clipAt(double start, double duration, double sourceStart = 0, double speed = 1) {
    Clip c;
    c.start = start;
    c.duration = duration;
    c.sourceStart = sourceStart;
    c.speed = speed;
    return c;
}

MediaTime ticks(std::int64_t v) { return {v, av::compositionTimescale}; }

TEST(ClipInsertion, WritePositionRefusesOverlapAndAcceptsTouching) {
    av::CompositionTrack track(1, av::TrackType::video);
    MediaTime write = MediaTime::fromSeconds(2);
    // 1/60000 s before the write position is refused and changes nothing.
    EXPECT_FALSE(insertClip(clipAt(2 - 1.0 / 60000, 1), sourceOf(10), {0, 10}, 0, track, write));
    EXPECT_TRUE(track.segments().empty());
    EXPECT_EQ(write, MediaTime::fromSeconds(2));
    EXPECT_TRUE(insertClip(clipAt(2, 1, 3), sourceOf(10), {0, 10}, 0, track, write));
    ASSERT_EQ(track.segments().size(), 1u);
    EXPECT_EQ(track.segments()[0].target.start, MediaTime::fromSeconds(2));
    EXPECT_EQ(track.segments()[0].source.start, MediaTime::fromSeconds(3));
    EXPECT_EQ(write, MediaTime::fromSeconds(3));
}

TEST(ClipInsertion, ConstantSpeedScalesAndShortensToTheMedia) {
    struct Case {
        const char* name;
        Clip clip;
        double media;
        double sourceLength, timelineLength;  // of the placed segment
    };
    const Case cases[] = {
        {"speed 2 uses twice the source", clipAt(1, 3, 0, 2), 10, 6, 3},
        {"speed 2 with 4 s left", clipAt(1, 3, 6, 2), 10, 4, 2},
        {"speed 1 cut at the media end", clipAt(0, 5, 7, 1), 10, 3, 3},
        {"speed within 1e-9 of 1 is 1", clipAt(0, 2, 0, 1.0000000001), 10, 2, 2},
        {"half speed", clipAt(0, 4, 0, 0.5), 10, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        av::CompositionTrack track(1, av::TrackType::video);
        MediaTime write;
        ASSERT_TRUE(insertClip(c.clip, sourceOf(c.media), {0, c.media}, 0, track, write));
        ASSERT_EQ(track.segments().size(), 1u);
        const auto& s = track.segments()[0];
        EXPECT_EQ(s.source.duration, MediaTime::fromSeconds(c.sourceLength));
        EXPECT_EQ(s.target.duration, MediaTime::fromSeconds(c.timelineLength));
        EXPECT_EQ(write, MediaTime::fromSeconds(c.clip.start + c.timelineLength));
    }
    av::CompositionTrack track(1, av::TrackType::video);
    MediaTime write;
    EXPECT_FALSE(insertClip(clipAt(0, 1, 10), sourceOf(10), {0, 10}, 0, track, write)) << "no media left";
}

TEST(ClipInsertion, FreezeFrameStretchesOneFrameAndHoldsTheLastOne) {
    av::CompositionTrack track(1, av::TrackType::video);
    MediaTime write;
    Clip freeze = clipAt(1, 2, 50);
    freeze.freeze = true;
    ASSERT_TRUE(insertClip(freeze, sourceOf(10), {0, 10}, 0, track, write));
    ASSERT_EQ(track.segments().size(), 1u);
    const auto& s = track.segments()[0];
    EXPECT_EQ(s.source.start, (MediaTime::fromSeconds(10) - MediaTime{1, 60}));
    EXPECT_EQ(s.source.duration, (MediaTime{1, 60}));
    EXPECT_EQ(s.target.start, MediaTime::fromSeconds(1));
    EXPECT_EQ(s.target.duration, MediaTime::fromSeconds(2));
    EXPECT_NEAR(s.sourceTime(2.5), 10 - 1.0 / 60 + 1.0 / 60 * 0.75, 1e-9);

    av::CompositionTrack other(2, av::TrackType::video);
    MediaTime w2;
    EXPECT_FALSE(insertClip(freeze, sourceOf(0.01), {0, 0.01}, 0, other, w2)) << "shorter than a frame";
}

TEST(ClipInsertion, RampSectionsBecomeShortLinearPieces) {
    struct Case {
        double sectionSeconds;  // source length of the ramp-in section at speed 1 throughout
        std::size_t pieces;     // segments placed for it (plus the steady stretch after it)
    };
    for (const Case& c : {Case{0.05, 4}, Case{10, 90}, Case{1, 30}}) {
        SCOPED_TRACE(c.sectionSeconds);
        Clip clip = clipAt(0, c.sectionSeconds + 1, 0, 1);
        clip.ramp = SpeedRamp{0, c.sectionSeconds, 100, 100, 1, 1};
        av::CompositionTrack track(1, av::TrackType::video);
        MediaTime write;
        ASSERT_TRUE(insertClip(clip, sourceOf(100), {0, 100}, 0, track, write));
        EXPECT_EQ(track.segments().size(), c.pieces + 1);
        EXPECT_EQ(write, MediaTime::fromSeconds(c.sectionSeconds + 1));
        // The pieces tile the clip without gaps.
        for (std::size_t i = 1; i < track.segments().size(); ++i)
            EXPECT_EQ(track.segments()[i].target.start, track.segments()[i - 1].target.end());
    }
}

TEST(ClipInsertion, RampedInsertionThatFailsPartWayLeavesNothingBehind) {
    // The range given claims 20 s, but the file's track holds 5: the pieces past 5 s are refused.
    Clip clip = clipAt(0, 10, 0, 1);
    clip.ramp = SpeedRamp{2, 4, 6, 8, 0.5, 2};
    av::CompositionTrack track(1, av::TrackType::video);
    MediaTime write;
    ASSERT_TRUE(insertClip(clipAt(0, 1), sourceOf(5), {0, 5}, 0, track, write));
    const auto before = track.segments().size();
    clip.start = 1;
    EXPECT_FALSE(insertClip(clip, sourceOf(5), {0, 20}, 0, track, write));
    EXPECT_EQ(track.segments().size(), before);
    EXPECT_EQ(write, MediaTime::fromSeconds(1));
}

// A source track whose media lies in `range` of its file's time.
av::CompositionSource sourceWithin(av::TimeRange range) {
    av::CompositionSource source = sourceOf(range.end());
    source.track.range = range;
    return source;
}

TEST(ClipInsertion, TracksOfOneFileKeepTheFileClock) {
    struct Case {
        const char* name;
        Clip clip;
        av::TimeRange range;  // of this track in the file
        double clockStart;    // the file's earliest track start
        double at, from, length;  // where its media lands, the source second there, its timeline length
    };
    Clip frozen = clipAt(1, 2, 0.6);
    frozen.freeze = true;
    const Case cases[] = {
        {"pictures half a second after the sound", clipAt(1, 2.5), {0.5, 2}, 0, 1.5, 0.5, 2},
        {"trimmed into the empty start", clipAt(1, 2.3, 0.2), {0.5, 2}, 0, 1.3, 0.5, 2},
        {"trimmed past the late start", clipAt(1, 1, 1), {0.5, 2}, 0, 1, 1, 1},
        {"the late start played at speed 2", clipAt(0, 2, 0, 2), {0.5, 4}, 0, 0.25, 0.5, 1.75},
        {"both tracks starting at 1.4 s", clipAt(0, 2), {1.4, 3}, 1.4, 0, 1.4, 2},
        {"a freeze frame after the late start", frozen, {0.5, 2}, 0, 1, 0.6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        av::CompositionTrack track(1, av::TrackType::video);
        MediaTime write;
        ASSERT_TRUE(insertClip(c.clip, sourceWithin(c.range), c.range, c.clockStart, track, write));
        ASSERT_EQ(track.segments().size(), 1u);
        const auto& s = track.segments()[0];
        EXPECT_EQ(s.target.start, MediaTime::fromSeconds(c.at));
        EXPECT_EQ(s.source.start, MediaTime::fromSeconds(c.from));
        EXPECT_EQ(s.target.duration, MediaTime::fromSeconds(c.length));
        EXPECT_EQ(write, MediaTime::fromSeconds(c.at + c.length));
    }

    // A track with nothing yet at the clip's source second leaves that part empty: a freeze frame of
    // that second shows nothing, and a clip over before the track begins places nothing.
    Clip early = frozen;
    early.sourceStart = 0.2;
    av::CompositionTrack track(1, av::TrackType::video);
    MediaTime write;
    EXPECT_FALSE(insertClip(early, sourceWithin({0.5, 2}), {0.5, 2}, 0, track, write)) << "a freeze before the pictures";
    EXPECT_FALSE(insertClip(clipAt(0, 2), sourceWithin({2.5, 2}), {2.5, 2}, 0, track, write)) << "over before they begin";
    EXPECT_TRUE(track.segments().empty());
}

TEST(ClipInsertion, RampedTracksOfOneFileKeepTheFileClock) {
    // Speed 1 up to a ramp between 2 s and 3 s of the source: the sound from 0 s, the pictures from
    // 0.5 s of the file. The pictures begin 0.5 s into the clip and every later piece ends where the
    // sound's does.
    Clip clip = clipAt(1, 4);
    clip.ramp = SpeedRamp{2, 3, 100, 100, 1, 2};
    av::CompositionTrack sound(1, av::TrackType::video), pictures(2, av::TrackType::video);
    MediaTime soundWrite, pictureWrite;
    ASSERT_TRUE(insertClip(clip, sourceWithin({0, 10}), {0, 10}, 0, sound, soundWrite));
    ASSERT_TRUE(insertClip(clip, sourceWithin({0.5, 9.5}), {0.5, 9.5}, 0, pictures, pictureWrite));
    ASSERT_EQ(sound.segments().size(), pictures.segments().size());
    EXPECT_EQ(pictures.segments()[0].target.start, MediaTime::fromSeconds(1.5));
    EXPECT_EQ(pictures.segments()[0].source.start, MediaTime::fromSeconds(0.5));
    EXPECT_EQ(pictures.segments()[0].target.end(), sound.segments()[0].target.end());
    for (std::size_t i = 1; i < sound.segments().size(); ++i) {
        EXPECT_EQ(pictures.segments()[i].target, sound.segments()[i].target);
        EXPECT_EQ(pictures.segments()[i].source, sound.segments()[i].source);
    }
    EXPECT_EQ(pictureWrite, soundWrite);
}

TEST(CompositionTrack, InsertingInsideMovesLaterMediaAndScalingStretchesIt) {
    av::CompositionTrack track(1, av::TrackType::video);
    const auto source = sourceOf(100);
    ASSERT_TRUE(track.insertTimeRange({MediaTime::fromSeconds(0), MediaTime::fromSeconds(4)}, source, ticks(0)));
    // Into the middle: the first segment is split and its tail moves 1 s later.
    ASSERT_TRUE(track.insertTimeRange({MediaTime::fromSeconds(50), MediaTime::fromSeconds(1)}, source,
                                      MediaTime::fromSeconds(2)));
    ASSERT_EQ(track.segments().size(), 3u);
    EXPECT_EQ(track.segments()[2].target.start, MediaTime::fromSeconds(3));
    EXPECT_EQ(track.segments()[2].source.start, MediaTime::fromSeconds(2));
    EXPECT_EQ(track.end(), MediaTime::fromSeconds(5));
    // Doubling [2, 3) plays the inserted second over two and moves the rest.
    track.scaleTimeRange({MediaTime::fromSeconds(2), MediaTime::fromSeconds(1)}, MediaTime::fromSeconds(2));
    EXPECT_EQ(track.end(), MediaTime::fromSeconds(6));
    ASSERT_NE(track.segmentAt(3.5), nullptr);
    EXPECT_NEAR(track.segmentAt(3.5)->sourceTime(3.5), 50.75, 1e-9);
    EXPECT_EQ(track.segmentAt(6.0), nullptr);

    EXPECT_FALSE(track.insertTimeRange({MediaTime::fromSeconds(99), MediaTime::fromSeconds(2)}, source, ticks(0)))
        << "past the track's media";
    av::CompositionSource sound = source;
    sound.track.type = av::TrackType::audio;
    EXPECT_FALSE(track.insertTimeRange({ticks(0), MediaTime::fromSeconds(1)}, sound, ticks(0))) << "another kind";
    EXPECT_EQ(track.end(), MediaTime::fromSeconds(6));
}

// On a track of several segments with gaps, an insertion finds the one segment it falls in (or none) and
// moves exactly what starts at or after it.
TEST(CompositionTrack, InsertingAmongManySegmentsSplitsOnlyTheOneItFallsIn) {
    const auto source = sourceOf(100);
    av::CompositionTrack track(1, av::TrackType::video);
    // [0, 2) from 0, [3, 5) from 10, [5, 6) from 20, [8, 9) from 30.
    for (const auto& [from, length, at] : std::vector<std::array<double, 3>>{{0, 2, 0}, {10, 2, 3}, {20, 1, 5}, {30, 1, 8}})
        ASSERT_TRUE(track.insertTimeRange({MediaTime::fromSeconds(from), MediaTime::fromSeconds(length)}, source,
                                          MediaTime::fromSeconds(at)));
    struct Case {
        const char* what;
        double at;
        std::vector<double> starts, sources;  // of the segments afterwards, in order
    };
    const std::vector<Case> cases{
        {"before everything", 0, {0, 1, 4, 6, 9}, {50, 0, 10, 20, 30}},
        {"inside the first", 1, {0, 1, 2, 4, 6, 9}, {0, 50, 1, 10, 20, 30}},
        {"in a gap", 2.5, {0, 2.5, 4, 6, 9}, {0, 50, 10, 20, 30}},
        {"inside one in the middle", 4, {0, 3, 4, 5, 6, 9}, {0, 10, 50, 11, 20, 30}},
        {"where two touch", 5, {0, 3, 5, 6, 9}, {0, 10, 50, 20, 30}},
        {"inside the last", 8.5, {0, 3, 5, 8, 8.5, 9.5}, {0, 10, 20, 30, 50, 30.5}},
        {"past the end", 12, {0, 3, 5, 8, 12}, {0, 10, 20, 30, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        av::CompositionTrack changed = track;
        ASSERT_TRUE(changed.insertTimeRange({MediaTime::fromSeconds(50), MediaTime::fromSeconds(1)}, source,
                                            MediaTime::fromSeconds(c.at)));
        std::vector<double> starts, sources;
        for (const av::CompositionSegment& segment : changed.segments()) {
            starts.push_back(segment.target.start.seconds());
            sources.push_back(segment.source.start.seconds());
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(sources, c.sources);
        EXPECT_EQ(changed.end().seconds(), std::max(c.at + 1, 10.0));
    }
}

}  // namespace
}  // namespace lumivane
