/*
 * Cuts, trims, removes and shifts clips in the project's list. setEnd and cutHead do the length
 * changes, and split and overwrite build their left and right parts with them. split, overwrite
 * and deleteClips first walk the list and note what has to change, and add or remove clips only
 * after that walk, so the positions they noted stay valid. Comparisons of edges allow a small
 * tolerance, so that rounding in start + duration does not count as an overlap.
 */
#include "model/ClipPlacement.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "model/ClipFit.h"
#include "model/ClipIndex.h"
#include "model/PlacementCheck.h"
#include "model/TimeGrid.h"
#include "model/UuidMatch.h"

namespace lumivane {

// Expects t after start, as the difference becomes the duration unchecked. The duration is set
// first because the fades and zoom points are fitted to it.
void Clip::setEnd(double t) {
    duration = t - start;
    fitToDuration(*this);
}

void Clip::cutHead(double t) {
    // Negative when the head is pulled out to the left. With start 10, duration 8, sourceStart 4
    // and speed 2, t = 13 gives d = 3, sourceStart 4 + 6 = 10 and duration 5, so the end stays at
    // 18.
    double d = t - start;
    double newSourceStart = hasRamp() ? ramp->sourceAdvance(sourceStart, d, speed) : speed * d + sourceStart;
    start = t;
    duration = duration - d;
    // Pulling the same head out to t = 7 would give 4 - 6 = -2, which is held at 0. Clips that are
    // not retimable keep their sourceStart; for a freeze frame it is the picture being held.
    if (isRetimable()) sourceStart = newSourceStart < 0 ? 0 : newSourceStart;
    // Only the fades are fitted here, not fitToDuration: the zoom points count from the clip's
    // start and must move by d before they are clamped to the new length.
    fitFades(*this);
    if (transform && transform->zoom) {
        ZoomMove& z = *transform->zoom;  // stays where it was in time
        z.p1 -= d;
        z.p2 -= d;
        z.p3 -= d;
        z.p4 -= d;
        z.clamp(duration);
    }
}

UuidSet split(Project& project, const UuidSet& ids, double t) { return split(project, ids, t, &Uuid::random); }

UuidSet split(Project& project, const UuidSet& ids, double t, const std::function<Uuid()>& newID) {
    UuidSet made;
    if (ids.empty()) return made;
    const double half = halfFrame(project.fps);
    UuidSet seen;  // an id splits only the first clip that carries it
    std::unordered_map<Uuid, Uuid> newLinks;
    std::vector<Clip> rights;
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Clip& c = project.clips[i];
        if (!ids.count(c.id) || !seen.insert(c.id).second) continue;
        // Strictly inside by more than half a frame, so neither part is shorter than that. At 25
        // fps half is 0.02 s: a clip 0...4 splits at 0.03 but not at 0.01.
        if (!(t > c.start + half && t < c.start + c.duration - half)) continue;
        Clip right = c;
        right.id = newID();
        // Cleared before cutHead, because fitting favours the fade-in. For a right part of 2 s
        // with fades of 3 and 4, the fade-in would take all 2 s and leave no fade-out; cleared,
        // the fade-out gets them.
        right.fadeIn = 0;
        right.cutHead(t);
        if (c.linkID) {
            // The first split clip of a link draws the new link and its partners reuse it. The
            // right part's id is drawn before the link, an order a caller that supplies planned
            // ids relies on.
            auto [link, added] = newLinks.try_emplace(*c.linkID);
            if (added) link->second = newID();
            right.linkID = link->second;
        }
        Clip& left = project.clips.edit(i);
        left.fadeOut = 0;
        left.setEnd(t);
        made.insert(right.id);
        rights.push_back(std::move(right));
    }
    // Appended after the loop, so that the loop does not visit the right parts and the list does
    // not grow under it.
    for (Clip& right : rights) project.clips.push_back(std::move(right));
    return made;
}

bool canPlace(const Project& project, const ClipMap& proposals) {
    for (const auto& [id, c] : proposals)
        if (c.start < -startSlack) return false;
    if (proposals.empty()) return true;

    const auto& clips = project.clips;
    std::vector<const Clip*> proposalAt(clips.size(), nullptr);
    std::unordered_map<Uuid, std::vector<PlacementSlot>> tracks;  // only tracks a proposal lands on
    for (std::size_t i = 0; i < clips.size(); ++i) {
        auto found = proposals.find(clips[i].id);
        if (found == proposals.end()) continue;
        proposalAt[i] = &found->second;
        // Naming the track creates its empty entry. This takes a pass of its own, since a clip
        // earlier in the list may lie on a track that only a later proposal marks.
        tracks[found->second.trackID];
    }
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // A proposed clip counts at its new place only, so two clips of equal length can swap
        // places in one set of proposals.
        const Clip& c = proposalAt[i] ? *proposalAt[i] : clips[i];
        auto slots = tracks.find(c.trackID);
        if (slots != tracks.end()) slots->second.push_back({c.start, c.duration, i, proposalAt[i] != nullptr});
    }
    for (auto& [track, slots] : tracks) {
        std::sort(slots.begin(), slots.end(), startsBefore);
        if (!neighboursFit(slots)) return false;
    }
    return true;
}

namespace {

// A right part cut off a linked clip, noted with the placed clip that cut it.
struct RightPart {
    Uuid id;
    Uuid oldLink;
    // The span of the placed clip identifies the cut: a placed picture and its placed sound are
    // different clips on different tracks, but share start and end. The values are compared
    // exactly.
    double placedStart;
    double placedEnd;
};

// What placed clip p does to clip x of its track: appends the pieces that take x's place to `out`.
// Returns false when x stays as it is.
bool overwriteOne(const Clip& p, const Clip& x, std::vector<Clip>& out, std::vector<RightPart>& notes) {
    const double pEnd = p.start + p.duration;
    const double xEnd = x.start + x.duration;
    // An overlap of up to shortestLength at either edge counts as touching and leaves x alone.
    if (p.start + shortestLength >= xEnd || x.start >= pEnd - shortestLength) {
        out.push_back(x);
        return false;
    }
    if (x.start < p.start - shortestLength) {
        Clip left = x;
        // With p at 4...6, x at 0...10 becomes 0...4 and 6...10. The left part keeps the id and
        // link; the right part has no link until relinkRightParts finds it a partner.
        if (xEnd > pEnd + shortestLength) {  // runs past p on both sides: split around it
            Clip right = x;
            right.id = Uuid::random();
            right.linkID.reset();
            right.fadeIn = 0;
            right.cutHead(pEnd);
            if (x.linkID) notes.push_back({right.id, *x.linkID, p.start, pEnd});
            left.fadeOut = 0;
            left.setEnd(p.start);
            out.push_back(std::move(left));
            out.push_back(std::move(right));
        } else {
            left.setEnd(p.start);
            out.push_back(std::move(left));
        }
        return true;
    }
    // From here x starts no earlier than p, within the tolerance. With p at 4...6, x at 5...10
    // becomes 6...10 and keeps its id and link, while x at 4.5...6 goes.
    if (xEnd <= pEnd + shortestLength) return true;  // covered: removed
    Clip rest = x;
    rest.cutHead(pEnd);
    out.push_back(std::move(rest));
    return true;
}

struct PlacedOnTrack {
    Positions byStart;
    // Length of the longest placed clip here, which bounds how far before a clip a placed one can
    // start and still reach it.
    double longest = 0;
};

// Right parts cut off a linked picture and its sound by the same placed clip get one new link.
void relinkRightParts(const std::vector<RightPart>& notes, std::vector<std::pair<std::size_t, std::vector<Clip>>>& changes) {
    std::map<std::tuple<Uuid, double, double>, std::vector<Uuid>> groups;
    for (const RightPart& n : notes) groups[{n.oldLink, n.placedStart, n.placedEnd}].push_back(n.id);
    // Points into changes, which must not gain or lose entries while the links are written. A
    // noted part may be absent, because a later placed clip can have covered it.
    std::unordered_map<Uuid, Clip*> pieces;
    for (auto& [position, clips] : changes)
        for (Clip& c : clips) pieces.emplace(c.id, &c);
    for (const auto& [key, ids] : groups) {
        if (ids.size() < 2) continue;
        std::vector<Clip*> present;
        for (const Uuid& id : ids)
            if (auto found = pieces.find(id); found != pieces.end()) present.push_back(found->second);
        // A new link needs at least one sound and one other clip among the parts still present;
        // two pictures cut alike stay unlinked.
        bool sound = std::any_of(present.begin(), present.end(), [](const Clip* c) { return c->kind == ClipKind::audio; });
        bool other = std::any_of(present.begin(), present.end(), [](const Clip* c) { return c->kind != ClipKind::audio; });
        if (!sound || !other) continue;
        Uuid link = Uuid::random();
        for (Clip* c : present) c->linkID = link;
    }
}

}  // namespace

void overwrite(Project& project, const UuidSet& placed) {
    auto& clips = project.clips;
    // The tracks with placed clips (a few), and which clips were placed.
    std::vector<std::pair<Uuid, PlacedOnTrack>> placedByTrack;
    std::vector<bool> isPlaced(clips.size(), false);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> trackOf(clips.size());  // each clip's, as words
    const UuidMatch placedID(placed);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        trackOf[i] = uuidWords(clips[i].trackID);
        if (placedID(clips[i].id)) {
            isPlaced[i] = true;
            auto onTrack = std::find_if(placedByTrack.begin(), placedByTrack.end(),
                                        [&](const auto& entry) { return sameUuid(entry.first, clips[i].trackID); });
            if (onTrack == placedByTrack.end()) onTrack = placedByTrack.insert(placedByTrack.end(), {clips[i].trackID, {}});
            onTrack->second.byStart.push_back(i);
            onTrack->second.longest = std::max(onTrack->second.longest, clips[i].duration);
        }
    }
    if (placedByTrack.empty()) return;
    for (auto& [track, onTrack] : placedByTrack) sortByStart(onTrack.byStart, clips);

    // Each clip's pieces depend only on the clip and the placed clips of its track, applied in list
    // order, so every clip is worked out on its own and the list is rebuilt once at the end.
    std::vector<std::pair<std::size_t, std::vector<Clip>>> changes;
    std::vector<RightPart> notes;
    Positions candidates;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (isPlaced[i]) continue;
        auto onTrack = std::find_if(placedByTrack.begin(), placedByTrack.end(),
                                    [&](const auto& entry) { return uuidWords(entry.first) == trackOf[i]; });
        if (onTrack == placedByTrack.end()) continue;
        const Clip& c = clips[i];
        // Placed clips that can reach the clip's span (a wide margin; the rules decide).
        const Positions& byStart = onTrack->second.byStart;
        // For a clip at 10...12 and a longest placed clip of 5 s, only placed clips starting in
        // about 5...12 are looked at. The binary search relies on byStart being sorted above.
        const double from = c.start - onTrack->second.longest - 1e-3;
        const double to = c.start + c.duration + 1e-3;
        auto first = std::partition_point(byStart.begin(), byStart.end(), [&](std::size_t p) { return clips[p].start < from; });
        candidates.clear();
        for (auto it = first; it != byStart.end() && !(clips[*it].start > to); ++it) candidates.push_back(*it);
        if (candidates.empty()) continue;
        // Back from start order to list order, the order in which the cuts are applied.
        std::sort(candidates.begin(), candidates.end());

        std::vector<Clip> pieces{c};
        std::vector<Clip> next;
        bool touched = false;
        // Each placed clip works on the pieces the one before it left: 0...10 under 2...4 and
        // 6...8 becomes 0...2 and 4...10, then 0...2, 4...6 and 8...10.
        for (std::size_t p : candidates) {
            next.clear();
            for (const Clip& x : pieces) touched |= overwriteOne(clips[p], x, next, notes);
            pieces.swap(next);
        }
        if (touched) changes.emplace_back(i, std::move(pieces));
    }
    // Must come before the pieces are moved into the list, as it writes the links into changes.
    relinkRightParts(notes, changes);

    // Entries are in ascending position, so going backwards keeps the positions still to come
    // valid while clips are erased and inserted. The first piece takes the old slot and the others
    // follow it.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        auto& [position, pieces] = *change;
        if (pieces.empty()) {
            clips.erase(position);
            continue;
        }
        clips.edit(position) = std::move(pieces[0]);
        for (std::size_t k = 1; k < pieces.size(); ++k) clips.insert(position + k, std::move(pieces[k]));
    }
}

void deleteClips(Project& project, const UuidSet& ids, bool ripple) {
    struct Removed {
        Uuid track;
        double start;
        double duration;
    };
    auto& clips = project.clips;
    std::vector<Removed> removed;
    Positions at;
    const UuidMatch removedID(ids);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Clip& c = clips[i];
        if (!removedID(c.id)) continue;
        removed.push_back({c.trackID, c.start, c.duration});
        at.push_back(i);
    }
    if (removed.empty()) return;
    // Latest first, so each shift reaches exactly the clips that followed that removed clip.
    std::stable_sort(removed.begin(), removed.end(), [](const Removed& a, const Removed& b) { return a.start > b.start; });
    // A few clips go one by one, from the back; more go in one sweep over the list.
    constexpr std::size_t few = 8;
    if (at.size() <= few) {
        for (auto p = at.rbegin(); p != at.rend(); ++p) clips.erase(*p);
    } else {
        clips.removeIf([&](const Clip& c) { return removedID(c.id); });
    }
    if (!ripple) return;

    // Shifts are worked out on this copy, and only clips whose start really changed are edited at
    // the end.
    std::vector<double> start(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) start[i] = clips[i].start;
    auto byStart = [&](std::size_t a, std::size_t b) { return start[a] < start[b]; };
    auto byTrack = positionsByTrack(clips);
    for (auto& [track, order] : byTrack) std::stable_sort(order.begin(), order.end(), byStart);
    // With A 0...2, B 2...5, C 5...6 and D 6...9, removing A and C handles C first: D goes to 5,
    // then A takes B to 0 and D to 3. With A first, D would be at 4 and miss the shift for C,
    // whose end is 6.
    for (const Removed& r : removed) {
        auto found = byTrack.find(r.track);
        if (found == byTrack.end()) continue;
        Positions& order = found->second;
        // The clips at or after the removed clip's end are the tail of the track in start order.
        const double threshold = r.start + r.duration - shortestLength;
        auto tail = std::partition_point(order.begin(), order.end(), [&](std::size_t p) { return start[p] < threshold; });
        for (auto it = tail; it != order.end(); ++it) start[*it] = std::max(start[*it] - r.duration, 0.0);
        // A shifted tail can start before clips ahead of it, if one began inside the removed span.
        // Both halves are still sorted, so a merge restores the order the next search needs.
        if (tail != order.begin() && tail != order.end() && byStart(*tail, *(tail - 1)))
            std::inplace_merge(order.begin(), tail, order.end(), byStart);
    }
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (start[i] != clips[i].start) clips.edit(i).start = start[i];
}

void unlinkClips(Project& project, const UuidSet& ids) {
    // Gathered before any link is cleared, since partners are found through their links.
    UuidSet all = withLinked(project, ids);
    project.clips.editWhere([&](const Clip& c) { return c.linkID && all.count(c.id); },
                            [](Clip& c) { c.linkID.reset(); });
}

void createPendingTracks(Project& project) {
    std::optional<Uuid> video;
    std::optional<Uuid> audio;
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Uuid placeholder = project.clips[i].trackID;
        if (placeholder == newVideoTrackID) {
            // The track is made when the first clip needs it, and later clips with the same
            // placeholder share it.
            if (!video) video = addTrack(project, TrackKind::video);
            project.clips.edit(i).trackID = *video;
        } else if (placeholder == newAudioTrackID) {
            if (!audio) audio = addTrack(project, TrackKind::audio);
            project.clips.edit(i).trackID = *audio;
        }
    }
}

void deleteTrack(Project& project, const Uuid& id) {
    for (auto* tracks : {&project.videoTracks, &project.audioTracks}) {
        std::ptrdiff_t at = tracks->indexWhere([&](const Track& t) { return t.id == id; });
        if (at < 0) continue;
        // Returns before any clip is touched, so the remaining track keeps its clips too.
        if (tracks->size() < 2) return;  // the last track of its kind stays
        tracks->erase(static_cast<std::size_t>(at));
        project.clips.removeIf([&](const Clip& c) { return c.trackID == id; });
        return;
    }
}

}  // namespace lumivane
