/*
 * Cuts spans of time out of a project by splitting clips at both ends of the span and then
 * dropping or shifting whole clips. rippleTrim changes the project in place on the unlocked tracks
 * given; cropped works on a copy and covers all clips and the markers. In both, the splits come
 * first, so that the later steps need only test whole clips.
 */
#include "model/RippleTrim.h"

#include <algorithm>

#include "model/ClipPlacement.h"
#include "model/TimeGrid.h"

namespace lumivane {

namespace {

// The ids of the clips that t lies strictly inside, among those that pass the filter.
template <class Filter>
UuidSet clipsAcross(const Project& project, double t, Filter filter) {
    // Ids are gathered before any cut, because split changes the list being walked.
    UuidSet ids;
    for (const Clip& c : project.clips)
        if (filter(c) && c.start < t && t < c.start + c.duration) ids.insert(c.id);
    return ids;
}

}  // namespace

void rippleTrim(Project& project, const UuidSet& tracks, double from, double to) {
    UuidSet open;
    for (const Uuid& id : tracks)
        if (!isTrackLocked(project, id)) open.insert(id);
    // The negated test also turns away a NaN length.
    if (!(to - from > 1e-9) || open.empty()) return;
    auto onOpenTrack = [&](const Clip& c) { return open.count(c.trackID) > 0; };

    split(project, clipsAcross(project, from, onOpenTrack), from);
    // Searched after the first split, so a clip spanning the whole range is found by its new right
    // part.
    split(project, clipsAcross(project, to, onOpenTrack), to);
    const double half = halfFrame(project.fps);
    // Removal comes before the shift: for 2...5, a clip at 5...7 moves to 2...4 and would
    // otherwise be removed too.
    project.clips.removeIf([&](const Clip& c) {
        return onOpenTrack(c) && c.start >= from - half && c.start + c.duration <= to + half;
    });
    const double length = to - from;
    project.clips.editWhere([&](const Clip& c) { return onOpenTrack(c) && c.start >= to - half; },
                            [&](Clip& c) { c.start = std::max(c.start - length, 0.0); });
}

Project cropped(const Project& project, double from, double to) { return cropped(project, from, to, &Uuid::random); }

Project cropped(const Project& project, double from, double to, const std::function<Uuid()>& newID) {
    Project p = project;
    auto allIDs = [&] {
        UuidSet ids;
        for (const Clip& c : p.clips) ids.insert(c.id);
        return ids;
    };
    // Each cut gathers the ids again: cropping 0...10 to 2...5 first makes a new clip 2...10,
    // which the second cut must include.
    split(p, allIDs(), from, newID);
    split(p, allIDs(), to, newID);
    p.clips.removeIf([&](const Clip& c) {
        return c.start + c.duration <= from + shortestLength || c.start >= to - shortestLength;
    });
    p.clips.editEach([&](Clip& c) {
        c.start = c.start - from;
        // A clip left just before `from` by the blade's half-frame rule would start before 0.
        if (c.start < 0) c.cutHead(0);
    });
    if (p.markers) {
        SharedList<Marker> kept;
        for (const Marker& m : *p.markers)
            if (from <= m.time && m.time <= to) {
                Marker moved = m;
                moved.time = m.time - from;
                kept.push_back(std::move(moved));
            }
        p.markers = std::move(kept);
    }
    p.inPoint.reset();
    p.outPoint.reset();
    return p;
}

}  // namespace lumivane
