/*
 * Exercises the edits that change where clips lie: trimming either end, splitting, checking a
 * move, overwriting, unlinking, and adding or deleting tracks. Projects are built from a text
 * sketch such as V1: 0-2a, which gives track, start, end and link letter, and some results are
 * read back in the same notation. The other tests read clips from the list by index, so the order
 * in which an edit leaves them matters as well.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "TimelineSketch.h"
#include "model/ClipPlacement.h"

namespace lumivane {
namespace {

using namespace testing;

TEST(ClipLength, CutHeadMovesTheSourceOnlyOfRetimableClips) {
    Clip video;
    video.start = 2;
    video.duration = 4;
    video.sourceStart = 0.5;
    video.transform = ClipTransform{2, 0, 0, ZoomMove{ZoomMode::inOut, 0, 1, 3, 4, true}};
    Clip longer = video;
    longer.cutHead(1);  // 1 s before its start: the media runs out 0.5 s earlier, kept at 0
    EXPECT_EQ(longer.start, 1);
    EXPECT_EQ(longer.duration, 5);
    EXPECT_EQ(longer.sourceStart, 0);
    // Zoom points count from the clip's start, so a head one second earlier adds 1 to each: 0, 1,
    // 3, 4 become 1, 2, 4, 5.
    const ZoomMove& z = *longer.transform->zoom;  // stays where it was in time
    EXPECT_EQ((std::array{z.p1, z.p2, z.p3, z.p4}), (std::array{1.0, 2.0, 4.0, 5.0}));

    Clip image = video;
    image.kind = ClipKind::image;
    image.cutHead(3);
    EXPECT_EQ(image.start, 3);
    EXPECT_EQ(image.duration, 3);
    EXPECT_EQ(image.sourceStart, 0.5);

    const SpeedRamp ramp{1, 2, 3, 4, 0.5, 2};
    Clip ramped = video;
    ramped.ramp = ramp;
    // The source moves by the ramp's own advance over the second cut off; at plain speed it would
    // land on 0.5 + 1 = 1.5.
    ramped.cutHead(3);
    EXPECT_EQ(ramped.sourceStart, ramp.sourceAdvance(0.5, 1, 1));
    EXPECT_NE(ramped.sourceStart, 1.5);
}

TEST(ClipLength, SetEndRefitsFadesAndZoom) {
    Clip c;
    c.start = 1;
    c.duration = 6;
    c.fadeIn = 2;
    c.fadeOut = 3;
    c.transform = ClipTransform{2, 0, 0, ZoomMove{ZoomMode::inOut, 0, 1, 4, 6, true}};
    // The new length is 4 - 1 = 3. The fade-in keeps its 2, which leaves 1 for the fade-out, and
    // zoom points beyond 3 are pulled back to 3.
    c.setEnd(4);
    EXPECT_EQ(c.duration, 3);
    EXPECT_EQ(c.fadeIn, 2);
    EXPECT_EQ(c.fadeOut, 1);
    EXPECT_EQ(c.transform->zoom->p3, 3);
    EXPECT_EQ(c.transform->zoom->p4, 3);
}

TEST(Split, PartsKeepTheMediaInStepAndTheFadesOnTheirOwnSide) {
    Project p = sketch("V1: 0-4");
    Clip& c = p.clips.edit(0);
    c.speed = 2;
    c.sourceStart = 1;
    c.fadeIn = 0.5;
    c.fadeOut = 3.5;
    c.transitionIn = Transition{TransitionKind::wipe, 0.5};
    // One second at speed 2 uses two seconds of media, so the right part starts at 1 + 1 * 2 = 3
    // in the source.
    UuidSet made = split(p, {c.id}, 1);
    ASSERT_EQ(made.size(), 1u);
    const Clip& left = p.clips[0];
    const Clip& right = p.clips[1];
    EXPECT_EQ(made, UuidSet{right.id});
    EXPECT_EQ(left.duration, 1);
    EXPECT_EQ(left.fadeIn, 0.5);
    EXPECT_EQ(left.fadeOut, 0);
    EXPECT_EQ(right.start, 1);
    EXPECT_EQ(right.duration, 3);
    EXPECT_EQ(right.sourceStart, 3);
    EXPECT_EQ(right.fadeIn, 0);
    EXPECT_EQ(right.fadeOut, 3);  // clamped to its new length
    EXPECT_EQ(right.transitionIn, left.transitionIn);
}

// Right parts are appended in the order their clips stand in the list, whatever order the ids come in.
TEST(Split, AppendsRightPartsInListOrder) {
    Project p = sketch("V1: 0-4; V2: 1-5; A1: 2-6; A2: 3-7");
    std::vector<Uuid> tracks;
    for (const Clip& c : p.clips) tracks.push_back(c.trackID);
    // Fresh random ids each round can change the order in which the set yields them, so a result
    // that followed the set would show up. The cut at 3.5 lies inside all four clips.
    for (int round = 0; round < 8; ++round) {
        Project q = p;
        UuidSet ids;
        for (const Clip& c : q.clips) ids.insert(c.id);
        EXPECT_EQ(split(q, ids, 3.5).size(), 4u);
        for (std::size_t i = 0; i < tracks.size(); ++i) EXPECT_EQ(q.clips[4 + i].trackID, tracks[i]);
        p.clips.editEach([](Clip& c) { c.id = Uuid::random(); });
    }
}

TEST(CanPlace, ToleratesTinyOverlapsAndStartsJustBeforeZero) {
    Project p = sketch("V1: 0-2 4-6 5-7; V2: 0-10");
    auto movedTo = [&](double from, double start, const char* track = "V1") {
        Clip c = *clip(p, clipAt(p, "V1", from));
        c.start = start;
        c.trackID = trackNamed(p, track);
        return ClipMap{{c.id, c}};
    };
    struct Case {
        const char* name;
        ClipMap proposals;
        bool fits;
    };
    // The values bracket two tolerances: between 1e-10 and 1e-8 for a start below zero, and
    // between 0.5e-6 and 2e-6 for an overlap. 4 - 2 is the next clip's start less the moved clip's
    // length. The clips at 4-6 and 5-7 overlap from the outset, which must not block a move
    // elsewhere.
    const Case cases[] = {
        {"start -1e-10", movedTo(0, -1e-10), true},
        {"start -1e-8", movedTo(0, -1e-8), false},
        {"overlap 0.5e-6", movedTo(0, 4 - 2 + 0.5e-6), true},
        {"overlap 2e-6", movedTo(0, 4 - 2 + 2e-6), false},
        {"unchanged clips that overlap", movedTo(0, 1), true},
        {"onto another track", movedTo(0, 1, "V2"), false},
        {"moved off the overlap", movedTo(5, 7), true},
        {"unknown id, start checked only", ClipMap{{Uuid::random(), Clip{}}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(canPlace(p, c.proposals), c.fits) << c.name;
}

TEST(Overwrite, RightPartCarriesOnInTheMedia) {
    Project p = sketch("V1: 0-10 3-5");
    Clip& under = p.clips.edit(0);
    under.speed = 1.5;
    under.sourceStart = 2;
    under.fadeIn = 1;
    under.fadeOut = 1;
    const Uuid underID = under.id;
    overwrite(p, {clipAt(p, "V1", 3)});
    ASSERT_EQ(p.clips.size(), 3u);
    const Clip& left = p.clips[0];
    // The right part stands directly after the left one, not at the end of the list as with split.
    const Clip& right = p.clips[1];
    EXPECT_EQ(left.id, underID);
    EXPECT_EQ(left.fadeIn, 1);
    EXPECT_EQ(left.fadeOut, 0);
    EXPECT_NE(right.id, underID);
    EXPECT_EQ(right.start, 5);
    // The media under the covered two seconds is skipped: five seconds at speed 1.5 from 2 gives
    // 9.5.
    EXPECT_EQ(right.sourceStart, 2 + 5 * 1.5);
    EXPECT_EQ(right.fadeIn, 0);
    EXPECT_EQ(right.fadeOut, 1);
}

TEST(ClipPlacement, UnlinkPendingTracksAndDeleteTrack) {
    Project p = sketch("V1: 0-2a; A1: 0-2a 2-4b; A2: 2-4b");
    unlinkClips(p, {clipAt(p, "V1", 0)});
    // Link letters are given afresh in the layout, so the pair sketched as b reads back as a.
    EXPECT_EQ(layout(p), "V1: 0-2; A1: 0-2 2-4a; A2: 2-4a");

    Project pending = sketch("V1: 0-1 1-2 2-3 3-4");
    for (std::size_t i : {1u, 2u, 3u}) pending.clips.edit(i).trackID = newVideoTrackID;
    pending.clips.edit(0).trackID = newAudioTrackID;
    // The three clips marked for a new video track share one, V3, and the one marked for audio
    // gets A3.
    createPendingTracks(pending);
    ASSERT_EQ(pending.videoTracks.size(), 3u);
    ASSERT_EQ(pending.audioTracks.size(), 3u);
    EXPECT_EQ(layout(pending), "V3: 1-2 2-3 3-4; A3: 0-1");

    Project tracks = sketch("V1: 0-1; V2: 1-2; A1: 0-1");
    // This leaves A1 as the last audio track, and the last one is not deleted.
    tracks.audioTracks.erase(1);
    deleteTrack(tracks, trackNamed(tracks, "A1"));
    EXPECT_EQ(layout(tracks), "V1: 0-1; V2: 1-2; A1: 0-1");
    deleteTrack(tracks, trackNamed(tracks, "V1"));
    EXPECT_EQ(tracks.videoTracks.size(), 1u);
    // Names follow position, so the former V2 reads as V1 once the first track is gone with its
    // clip.
    EXPECT_EQ(layout(tracks), "V1: 1-2; A1: 0-1");
}

}  // namespace
}  // namespace lumivane
