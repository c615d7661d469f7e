/*
 * Builds small projects from one-line timeline sketches, changes a few fields, and checks what
 * normalize and the project queries make of them. In a sketch each track lists its clips as
 * start-end in seconds, and clips with the same trailing letter are linked. The normalize tests
 * compare the project before and after, including which list elements the copies still share. The
 * query tests mostly ask, change one flag or point and ask again, so the order of statements
 * within a test matters.
 */
#include <array>

#include <gtest/gtest.h>

#include "TimelineSketch.h"
#include "model/Normalize.h"
#include "model/ProjectQueries.h"
#include "model/SourceBounds.h"

namespace lumivane {
namespace {

using namespace testing;

TEST(Normalize, DropsClipsWithoutTrackOrLengthAndFitsTheRest) {
    Project p = sketch("V1: 0-4 5-6 7-8 9-10 11-12");
    // Finds a clip by its start, so the starts in the sketch serve as names. They have to stay
    // distinct and unchanged until the edits below are done.
    auto at = [&](double start) { return p.clips.editFirst([&](const Clip& c) { return c.start == start; }); };
    // A length of exactly 1e-6 s counts as none and the clip goes; 1.1e-6 s is just over the limit
    // and stays.
    at(5)->duration = 1e-6;
    at(7)->duration = 1.1e-6;
    // The placeholder id for a track yet to be made and an id that matches no track are treated
    // alike: neither names a track of the project, so both clips go.
    at(9)->trackID = newVideoTrackID;
    at(11)->trackID = Uuid::random();
    // Together the fades want 6 s of a 4 s clip. The fade-in takes its 3 s first, which leaves 4 -
    // 3 = 1 s for the fade-out.
    at(0)->fadeIn = 3;
    at(0)->fadeOut = 3;
    Clip early = sketch("V1: 0-2").clips[0];
    early.trackID = trackNamed(p, "V1");
    // Three values out of range at once: the start rises to 0 with the length still 2, the
    // negative fade-in becomes 0, and the 5 s fade-out is cut to the clip's 2 s.
    early.start = -0.5;
    early.fadeIn = -1;
    early.fadeOut = 5;
    p.clips.push_back(early);

    normalize(p);

    // Of six clips, those at 5, 9 and 11 are gone. The rest keep their list order, so the clip
    // pushed last is still last although it now starts at 0.
    ASSERT_EQ(p.clips.size(), 3u);
    EXPECT_EQ(p.clips[0].fadeIn, 3);  // the fade-in keeps its length, the fade-out gives way
    EXPECT_EQ(p.clips[0].fadeOut, 1);
    EXPECT_EQ(p.clips[1].duration, 1.1e-6);
    EXPECT_EQ(p.clips[2].start, 0);
    EXPECT_EQ(p.clips[2].duration, 2);
    EXPECT_EQ(p.clips[2].fadeIn, 0);
    EXPECT_EQ(p.clips[2].fadeOut, 2);
}

TEST(Normalize, ZoomPointsClampToTheClip) {
    Project p = sketch("V1: 0-5");
    // Each point is held between the one before it and the clip's end at 5: 3 stays, 1 rises to 3,
    // 9 falls to 5, and 2 rises to 5. The points thus never run backwards.
    p.clips.edit(0).transform = ClipTransform{2, 0, 0, ZoomMove{ZoomMode::inOut, 3, 1, 9, 2, true}};
    normalize(p);
    const ZoomMove& z = *p.clips[0].transform->zoom;
    EXPECT_EQ((std::array{z.p1, z.p2, z.p3, z.p4}), (std::array{3.0, 3.0, 5.0, 5.0}));
}

TEST(Normalize, WritesOnlyClipsThatChange) {
    Project before = sketch("V1: 0-2 2-4 4-6");
    // A 5 s fade on a 2 s clip is the one thing to correct, so just this element may be copied.
    // Writing the others too would break their sharing with the earlier project, even with equal
    // values.
    before.clips.edit(1).fadeIn = 5;
    Project after = before;
    normalize(after);
    EXPECT_TRUE(after.clips.sharesElementWith(before.clips, 0));
    EXPECT_FALSE(after.clips.sharesElementWith(before.clips, 1));
    EXPECT_TRUE(after.clips.sharesElementWith(before.clips, 2));

    // A second pass finds nothing to correct and must not touch the list at all: the whole storage
    // stays shared, not merely the elements.
    Project again = after;
    normalize(again);
    EXPECT_TRUE(again.clips.sharesStorageWith(after.clips));
}

TEST(Normalize, DropsCaptionsOnlyWhenNoClipIsCaptioned) {
    Project p = sketch("V1: 0-2 2-4");
    p.captions = CaptionTrack{};
    p.captionFixes = CaptionFixMap{};
    Project kept = p;
    kept.clips.edit(1).captioned = true;
    normalize(kept);
    EXPECT_TRUE(kept.captions && kept.captionFixes);

    // A flag set to false counts the same as one never set, so no clip is captioned and both the
    // captions and their fixes go.
    p.clips.edit(0).captioned = false;
    normalize(p);
    EXPECT_FALSE(p.captions || p.captionFixes);

    // Fixes without a caption track are left alone, even though no clip is captioned: the clean-up
    // starts from the captions being there.
    Project noCaptions = sketch("V1: 0-2");
    noCaptions.captionFixes = CaptionFixMap{};
    normalize(noCaptions);
    EXPECT_TRUE(noCaptions.captionFixes);
}

TEST(ProjectQueries, DurationAndInOutRange) {
    EXPECT_EQ(duration(sketch("")), 0);
    // The duration is the latest clip end on any track, here 4 from V1, not the end of the last
    // track listed.
    Project p = sketch("V1: 0-4; V2: 2-3");
    EXPECT_EQ(duration(p), 4);

    struct Case {
        std::optional<double> in, out;
        std::optional<TimeRange> range;
    };
    // A missing in point reads as 0 and a missing out point as the project's end, 4. Points in the
    // wrong order are swapped, and an out point of 10 is not cut back to the end. 5 to 5.02 is
    // 0.02 s, less than 1/30 s, so there is no range.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, 10, TimeRange{0, 10}},
        {8, 3, TimeRange{3, 8}},
        {5, 5.02, std::nullopt},  // shorter than one frame at 30 fps
        {1, std::nullopt, TimeRange{1, 4}},
    };
    for (const Case& c : cases) {
        p.inPoint = c.in;
        p.outPoint = c.out;
        EXPECT_EQ(inOutRange(p), c.range);
    }
    // With no clips the missing out point is 0, which lies before the in point at 2; the swap then
    // gives 0 to 2.
    Project empty = sketch("");
    empty.inPoint = 2;
    EXPECT_EQ(inOutRange(empty), (TimeRange{0, 2}));
}

TEST(ProjectQueries, FrameAlignedRoundsHalvesAwayFromZero) {
    struct Case {
        double fps, t, aligned;
    };
    // Time is multiplied by the rate, rounded and divided back: 1.016 × 30 = 30.48 gives frame 30,
    // 1.017 × 30 = 30.51 gives 31. At 25 fps, 0.02 is half a frame and goes to 1, and -0.02 goes
    // to -1, not 0.
    const Case cases[] = {{30, 1.016, 1.0}, {30, 1.017, 31.0 / 30}, {25, 0.02, 0.04}, {25, -0.02, -0.04}, {1, 2.5, 3}};
    for (const Case& c : cases) {
        Project p;
        p.fps = c.fps;
        EXPECT_DOUBLE_EQ(frameAligned(p, c.t), c.aligned) << c.t << " at " << c.fps;
    }
}

TEST(ProjectQueries, LinkedAndUnlockedClips) {
    Project p = sketch("V1: 0-2a 2-4; A1: 0-2a");
    Uuid video = clipAt(p, "V1", 0), sound = clipAt(p, "A1", 0), plain = clipAt(p, "V1", 2), nobody = Uuid::random();
    EXPECT_EQ(withLinked(p, {video}), (UuidSet{video, sound}));
    // A clip without a link and an id that belongs to no clip both come back as given; nothing is
    // filtered here.
    EXPECT_EQ(withLinked(p, {plain, nobody}), (UuidSet{plain, nobody}));

    EXPECT_EQ(unlockedClips(p, {video, sound, nobody}), (UuidSet{video, sound, nobody}));
    p.audioTracks.edit(0).locked = true;
    // With no track locked the set came back whole, unknown id included. Once one is locked, only
    // clips found on unlocked tracks remain, so the unknown id drops out along with the sound.
    EXPECT_EQ(unlockedClips(p, {video, sound, nobody}), (UuidSet{video}));
}

TEST(ProjectQueries, SoloAudioTracksSilenceTheOthers) {
    Project p;
    EXPECT_TRUE(isAudible(p, p.audioTracks[0]));
    EXPECT_TRUE(isAudible(p, p.videoTracks[0]));
    p.audioTracks.edit(0).muted = true;
    EXPECT_FALSE(isAudible(p, p.audioTracks[0]));
    p.audioTracks.edit(0).muted = false;
    // A solo on one audio track silences the other audio track and the video tracks' sound as
    // well.
    p.audioTracks.edit(1).solo = true;
    EXPECT_FALSE(isAudible(p, p.audioTracks[0]));
    EXPECT_TRUE(isAudible(p, p.audioTracks[1]));
    EXPECT_FALSE(isAudible(p, p.videoTracks[0]));
    // A video track's own solo makes it heard again while the audio solo is still on.
    p.videoTracks.edit(0).solo = true;
    EXPECT_TRUE(isAudible(p, p.videoTracks[0]));
}

// Every audio track by id, each as isAudible answers; video tracks are not in the map.
TEST(ProjectQueries, AudibleTracksMapsEveryAudioTrack) {
    Project p;
    const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
    EXPECT_EQ(audibleTracks(p), (std::map<Uuid, bool>{{a1, true}, {a2, true}}));
    p.audioTracks.edit(0).muted = true;
    EXPECT_EQ(audibleTracks(p), (std::map<Uuid, bool>{{a1, false}, {a2, true}}));
    p.audioTracks.edit(0).muted = false;
    p.audioTracks.edit(1).solo = true;
    EXPECT_EQ(audibleTracks(p), (std::map<Uuid, bool>{{a1, false}, {a2, true}}));
    p.audioTracks.edit(1).muted = true;  // muted wins over solo
    EXPECT_EQ(audibleTracks(p), (std::map<Uuid, bool>{{a1, false}, {a2, false}}));
    p.videoTracks.edit(0).solo = true;   // a video track's solo counts for nothing
    p.audioTracks.edit(1).solo = false;
    p.audioTracks.edit(1).muted = false;
    EXPECT_EQ(audibleTracks(p), (std::map<Uuid, bool>{{a1, true}, {a2, true}}));
}

TEST(ProjectQueries, ClipNames) {
    Project p = sketch("V1: 0-1");
    const Uuid beach = attachMedia(p, 0, 9);
    p.assets.edit(0).name = "beach";
    // A loose copy takes on each case's kind, asset and text; the project is needed only to look
    // up the asset's name.
    Clip c = p.clips[0];
    struct Case {
        ClipKind kind;
        std::optional<Uuid> asset;
        std::string text;
        std::string name;
    };
    // Media clips take the asset's name, or "Missing" when the id is unset or unknown. Line breaks
    // in a text become spaces, and a text of nothing but blanks falls back to the kind's name.
    const Case cases[] = {
        {ClipKind::video, beach, "", "beach"},
        {ClipKind::image, Uuid::random(), "", "Missing"},
        {ClipKind::audio, std::nullopt, "", "Missing"},
        {ClipKind::solid, std::nullopt, "", "Solid"},
        {ClipKind::text, std::nullopt, "Hello\nworld", "Hello world"},
        {ClipKind::text, std::nullopt, "\n", "Text"},
        {ClipKind::text, std::nullopt, " \n \n", "Text"},
        {ClipKind::text, std::nullopt, "", "Text"},
    };
    for (const Case& k : cases) {
        c.kind = k.kind;
        c.assetID = k.asset;
        c.text.string = k.text;
        EXPECT_EQ(clipName(p, c), k.name) << k.text;
    }
}

TEST(ProjectQueries, FreeTrackAndClipBefore) {
    Project p = sketch("V1: 0-2 4-6; V2: 1-3");
    EXPECT_EQ(freeTrack(p, TrackKind::video, 2, 2), trackNamed(p, "V1"));  // touching edges do not overlap
    // 1.5 to 2.5 runs into 0-2 on V1 and 1-3 on V2, so no video track is free.
    EXPECT_EQ(freeTrack(p, TrackKind::video, 1.5, 1), std::nullopt);
    p.videoTracks.edit(0).locked = true;
    // V1 still has the gap from 2 to 4, but a locked track is passed over, and V2 is busy until 3.
    EXPECT_EQ(freeTrack(p, TrackKind::video, 2, 2), std::nullopt);
    EXPECT_EQ(freeTrack(p, TrackKind::audio, 0, 10), trackNamed(p, "A1"));

    // A gap of 0.01 s is under a frame and still counts as touching; the 2 s gap before the clip
    // at 5 does not. The sound on A1 ends exactly at 5 but is on another track, so it is no
    // answer.
    Project q = sketch("V1: 0-2 2.01-3 5-6; A1: 0-5");
    const Clip* before = clipBefore(q, *clip(q, clipAt(q, "V1", 2.01)));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->id, clipAt(q, "V1", 0));
    EXPECT_EQ(clipBefore(q, *clip(q, clipAt(q, "V1", 5))), nullptr);
}

TEST(ProjectQueries, LookupsAndTrackEdits) {
    Project p = sketch("V1: 0-2");
    attachMedia(p, 0, 9);
    EXPECT_EQ(sourceBounds(p, p.clips[0]), (SourceBounds{0, 9}));
    // Content from 2 s of the file on: forward its seconds 2…9, backwards 0…7 counted from its end.
    p.assets.edit(0).contentStart = 2;
    EXPECT_EQ(sourceBounds(p, p.clips[0]), (SourceBounds{2, 9}));
    p.clips.edit(0).reversed = true;
    EXPECT_EQ(sourceBounds(p, p.clips[0]), (SourceBounds{0, 7}));
    // A freeze has no source bounds, even with its media attached and the clip reversed.
    p.clips.edit(0).freeze = true;
    EXPECT_EQ(sourceBounds(p, p.clips[0]), std::nullopt);

    Uuid a2 = trackNamed(p, "A2");
    // The index counts within the list of the given kind, so asking for an audio track among the
    // video tracks finds nothing.
    EXPECT_EQ(trackIndex(p, a2, TrackKind::audio), 1u);
    EXPECT_EQ(trackIndex(p, a2, TrackKind::video), std::nullopt);
    updateTrack(p, a2, [](Track& t) { t.locked = true; });
    EXPECT_TRUE(isTrackLocked(p, a2));
    EXPECT_FALSE(isTrackLocked(p, Uuid::random()));

    Uuid added = addTrack(p, TrackKind::audio);
    EXPECT_EQ(trackIndex(p, added, TrackKind::audio), 2u);
    EXPECT_EQ(track(p, added)->kind, TrackKind::audio);

    // Two markers share the time 3; sorting by time has to keep them in list order, "c" before
    // "d".
    SharedList<Marker> markers{Marker{Uuid::random(), 3, "c", {}}, Marker{Uuid::random(), 1, "a", {}},
                               Marker{Uuid::random(), 3, "d", {}}};
    p.markers = markers;
    std::string order;
    for (const Marker& m : sortedMarkers(p)) order += m.name;
    EXPECT_EQ(order, "acd");
}

}  // namespace
}  // namespace lumivane
