/*
 * Applies single editing commands to clips and tracks, in the main by finding them by id and
 * rewriting a few fields. reverse and restoreReversedSource divide the reversed clips between
 * them: the first skips clips with a reversedFrom, the second touches only those. freezeFrame
 * changes the layout as well: it splits, shifts, adds the held frame and then lets overwrite
 * settle overlaps, and it needs that order.
 */
#include "model/ClipOperations.h"

#include <algorithm>

#include "model/ClipPlacement.h"
#include "model/Retime.h"
#include "model/SourceBounds.h"

namespace lumivane {

void reverse(Project& project, const UuidSet& ids, bool on) {
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Clip& c = project.clips[i];
        if (!ids.count(c.id) || !c.isRetimable() || c.reversedFrom) continue;
        const MediaAsset* media = asset(project, c.assetID);
        if (!media) continue;
        // With D = 10, a span of 3 from source second 2 becomes 10 - (2 + 3) = 5; a second call
        // gives 10 - (5 + 3) = 2 again.
        const double D = media->endSecond;
        const double span = c.sourceSpan();
        Clip& edited = project.clips.edit(i);
        // The same seconds of the file counted from its other end, kept within its content.
        edited.sourceStart = std::max(sourceBounds(*media, on).first, D - (edited.sourceStart + span));
        if (edited.ramp) edited.ramp = edited.ramp->mirrored(D);
        if (on) edited.reversed = true;
        else edited.reversed.reset();
    }
}

void restoreReversedSource(Project& project, const UuidSet& ids) {
    project.clips.editWhere([&](const Clip& c) { return ids.count(c.id) && c.reversedFrom; },
                            [](Clip& c) {
                                c.assetID = c.reversedFrom->assetID;
                                c.sourceStart = c.reversedFrom->sourceStart;
                                c.reversedFrom.reset();
                            });
}

Uuid freezeFrame(Project& project, const Clip& clip, double T, double L, double s) {
    const UuidSet ids = withLinked(project, {clip.id});
    split(project, unlockedClips(project, ids), T);

    UuidSet tracks;
    for (const Clip& c : project.clips)
        if (ids.count(c.id)) tracks.insert(c.trackID);
    // Everything from T on moves on the tracks concerned; a moved partner brings its track in.
    UuidSet moved;
    // Each round gathers the clips from T on, adds their partners and takes in the partners'
    // tracks. It ends because the set of tracks only grows and the clips name finitely many; the
    // round that adds none leaves moved complete. Starts change only after the loop, so the test
    // against T sees the old places and each clip moves once.
    for (;;) {
        UuidSet later;
        for (const Clip& c : project.clips)
            if (tracks.count(c.trackID) && c.start >= T - 1e-6) later.insert(c.id);
        moved = unlockedClips(project, withLinked(project, later));
        bool grew = false;
        // insert stands before || so that it runs even when grew is already true.
        for (const Clip& c : project.clips)
            if (moved.count(c.id)) grew = tracks.insert(c.trackID).second || grew;
        if (!grew) break;
    }
    project.clips.editWhere([&](const Clip& c) { return moved.count(c.id) != 0; }, [&](Clip& c) { c.start += L; });

    Clip f;
    f.id = Uuid::random();
    f.trackID = clip.trackID;
    f.kind = ClipKind::video;
    f.assetID = clip.assetID;
    f.start = T;
    f.duration = L;
    f.sourceStart = s;
    f.freeze = true;
    f.grade = clip.grade;
    f.transform = clip.transform;
    project.clips.push_back(f);

    // Moved clips count as placed, so overwrite leaves them whole. With T = 5 and L = 2, a clip
    // 0...10 is now 0...5 and 7...12, and the frame fills 5...7.
    UuidSet placed = moved;
    placed.insert(f.id);
    overwrite(project, placed);
    return f.id;
}

void setTransitionIn(Project& project, const Uuid& id, TransitionKind kind, double duration) {
    if (Clip* c = project.clips.editFirst([&](const Clip& x) { return x.id == id; }))
        c->transitionIn = Transition{kind, duration};
}

void setGrade(Project& project, const UuidSet& ids, const std::optional<ColorGrade>& grade) {
    project.clips.editWhere([&](const Clip& c) { return ids.count(c.id) && c.grade != grade; },
                            [&](Clip& c) { c.grade = grade; });
}

void addDefaultZoomMove(Project& project, const Uuid& id, ZoomMove::Mode mode) {
    Clip* c = project.clips.editFirst([&](const Clip& x) { return x.id == id; });
    if (!c) return;
    ClipTransform t = c->transform.value_or(ClipTransform{});
    if (!(t.scale > 1.01)) t.scale = 2;
    t.zoom = ZoomMove::make(mode, c->duration);
    c->transform = t;
}

void removeZoomMove(Project& project, const Uuid& id) {
    const std::ptrdiff_t i = project.clips.indexWhere([&](const Clip& x) { return x.id == id; });
    if (i < 0 || !project.clips[static_cast<std::size_t>(i)].transform) return;
    Clip& c = project.clips.edit(static_cast<std::size_t>(i));
    c.transform->zoom.reset();
    // A scale that addDefaultZoomMove raised from 1 to 2 is still 2 here, so that transform stays.
    if (c.transform->scale == 1 && c.transform->x == 0 && c.transform->y == 0) c.transform.reset();
}

void setDucking(Project& project, const Uuid& track, const std::optional<Uuid>& source,
                const std::optional<double>& depth) {
    updateTrack(project, track, [&](Track& t) {
        // The source is written even when it is none; without a depth the track keeps its duckDB.
        t.duckUnder = source;
        if (depth) t.duckDB = *depth;
    });
}

void resetSpeedAndGain(Project& project, const UuidSet& ids, bool ripple, const UuidSet& gainIDs) {
    resetSpeed(project, ids, ripple);
    project.clips.editWhere([&](const Clip& c) { return gainIDs.count(c.id) && c.gainDB != 0; },
                            [](Clip& c) { c.gainDB = 0; });
}

}  // namespace lumivane
