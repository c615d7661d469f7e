/*
 * Works out what a trim by some delta does to the clips after it, and searches for the largest
 * delta whose outcome can be placed. The constructor turns clips, tracks and links into positions
 * and indexes; each try then queues the end changes of the trimmed clips, lets them spread, and
 * reads the moved starts from shared scratch vectors. Since result() and fits() both refill that
 * scratch, one object serves one call at a time. Projects with repeated ids take the slower path
 * through maps of clips.
 */
#include "timeline/StickyTrim.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "model/ClipIndex.h"
#include "model/ClipPlacement.h"
#include "model/Retime.h"
#include "model/TimeGrid.h"
#include "timeline/TimelineTrim.h"

namespace lumivane {

StickyTrim::StickyTrim(std::vector<Clip> trimmed, bool left, const Project& project)
    : clips_(std::move(trimmed)), left_(left), project_(project), half_(halfFrame(project.fps)) {
    const std::vector<Clip>& clips = clips_;
    // Sticky trims change durations only, so the starts are checked once here and hold for each
    // delta tried.
    for (const Clip& c : clips) startsFit_ = startsFit_ && !(c.start < -startSlack);
    const auto& all = project.clips;
    const std::size_t n = all.size();
    // A repeated id gives fewer map entries than clips. The tables below need one position per id,
    // so they stay empty then and result() and fits() must test indexed_ first.
    if (firstPositionByID(all).size() != n) {
        indexed_ = false;
        return;
    }

    std::unordered_map<Uuid, std::size_t> passed;  // the last form of each id wins
    for (std::size_t k = 0; k < clips.size(); ++k) passed.insert_or_assign(clips[k].id, k);
    std::unordered_map<Uuid, std::size_t> tracks;
    // Numbers tracks in the order they are first met and grows the three per-track lists together,
    // so one index fits them all. A track known only from a trimmed form gets a number too.
    auto trackIndex = [&](const Uuid& id) {
        const auto [it, added] = tracks.try_emplace(id, tracks.size());
        if (added) {
            byStart_.emplace_back();
            slotOrder_.emplace_back();
            locked_.push_back(isTrackLocked(project, id));
        }
        return it->second;
    };

    trimmedAt_.assign(n, -1);
    rippleTrack_.resize(n);
    slotTrack_.resize(n);
    linkGroup_.assign(n, -1);
    start_.resize(n);
    duration_.resize(n);
    std::unordered_map<Uuid, std::size_t> links;
    for (std::size_t i = 0; i < n; ++i) {
        const Clip& c = all[i];
        start_[i] = c.start;
        duration_[i] = c.duration;
        rippleTrack_[i] = trackIndex(c.trackID);
        // The two tracks differ when the trimmed form names another track than the project does:
        // the ripple runs along the project's track, the placement check along the new one.
        slotTrack_[i] = rippleTrack_[i];
        if (auto found = passed.find(c.id); found != passed.end()) {
            trimmedAt_[i] = static_cast<std::ptrdiff_t>(found->second);
            slotTrack_[i] = trackIndex(clips[found->second].trackID);
            trimmedPositions_.push_back(i);
        }
        if (c.linkID) {
            const auto [it, added] = links.try_emplace(*c.linkID, links_.size());
            if (added) links_.emplace_back();
            links_[it->second].push_back(i);
            linkGroup_[i] = static_cast<std::ptrdiff_t>(it->second);
        }
    }
    trimmedLands_.assign(tracks.size(), 0);
    for (std::size_t i : trimmedPositions_) trimmedLands_[slotTrack_[i]] = 1;

    for (std::size_t i = 0; i < n; ++i) {
        byStart_[rippleTrack_[i]].push_back(i);
        slotOrder_[slotTrack_[i]].push_back(i);
    }
    for (Positions& order : byStart_) sortByStart(order, all);
    auto startBefore = [&](std::size_t i) { return trimmedAt_[i] >= 0 ? clips[trimmedAt_[i]].start : start_[i]; };
    for (Positions& order : slotOrder_)
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return startBefore(a) < startBefore(b); });

    moved_.assign(n, 0);
    newStart_.assign(n, 0);
    landed_.assign(tracks.size(), 0);
}

// What TimelineTrim::stickyTrimResult did before this plan: the reference the plan must match.
ClipMap StickyTrim::straightResult(double d) const {
    ClipMap result;
    for (const Clip& c : clips_) result.insert_or_assign(c.id, TimelineTrim::trimmed(c, left_, d, true));
    for (auto& [id, moved] : rippleFollowing(result, project_)) result.try_emplace(id, std::move(moved));
    return result;
}

// rippleFollowing walked over positions: each changed clip's end change spreads to the clips that touch
// its old end (or that its grown end overlaps), their partners, and on along their tracks.
void StickyTrim::ripple(double d) {
    // Clears only the flags the previous try set, which costs less than wiping the whole list for
    // each of the 24 halvings.
    for (std::size_t p : movedList_) moved_[p] = 0;
    movedList_.clear();
    queue_.clear();
    for (std::size_t i : trimmedPositions_) {
        const Clip& c = clips_[trimmedAt_[i]];
        // A left trim also shows up as a moved end: a 5 s clip at 2 trimmed by 1 keeps its start,
        // so its end goes from 7 to 6.
        queue_.push_back({rippleTrack_[i], start_[i] + duration_[i], c.start + trimmedDuration(c, d)});
    }
    // Walked by index, with the entry copied out, because move() appends to the queue and may
    // reallocate it.
    for (std::size_t head = 0; head < queue_.size(); ++head) {
        const Entry e = queue_[head];
        const double delta = e.newEnd - e.oldEnd;
        if (std::abs(delta) <= 1e-9 || locked_[e.track]) continue;
        const Positions& order = byStart_[e.track];
        // The half frame of tolerance lets a clip that starts slightly before the old end still
        // count as following it.
        const double threshold = e.oldEnd - half_;
        auto it = std::partition_point(order.begin(), order.end(), [&](std::size_t i) { return start_[i] < threshold; });
        while (it != order.end() && trimmedAt_[*it] >= 0) ++it;
        if (it == order.end()) continue;
        const double first = start_[*it];
        followers_.clear();
        // Only the nearest group with practically one start is considered; clips further on are
        // reached through the entries this group queues.
        for (; it != order.end() && start_[*it] <= first + 1e-9; ++it)
            if (trimmedAt_[*it] < 0) followers_.push_back(*it);
        // Back to list order, because the first clip to move also sets the shift of its linked
        // partners.
        std::sort(followers_.begin(), followers_.end());
        for (std::size_t f : followers_) {
            if (moved_[f]) continue;
            const bool touched = std::abs(start_[f] - e.oldEnd) <= half_;
            const bool overlapped = delta > 0 && e.newEnd - 1e-9 > start_[f];
            if (!touched && !overlapped) continue;
            // With an end going from 7 to 9, a clip at 8 is overlapped and shifts by 1 to start at
            // 9, while one at 9.5 stays and its gap shrinks.
            const double shift = e.newEnd - start_[f];
            move(f, shift);
            if (linkGroup_[f] >= 0)
                for (std::size_t p : links_[linkGroup_[f]]) move(p, shift);
        }
    }
}

void StickyTrim::move(std::size_t p, double shift) {
    // Each clip moves at most once per try, which also ends the walk when links lead back to a
    // clip already moved.
    if (trimmedAt_[p] >= 0 || moved_[p]) return;
    const double start = start_[p] + shift;
    queue_.push_back({rippleTrack_[p], start_[p] + duration_[p], start + duration_[p]});
    moved_[p] = 1;
    newStart_[p] = start;
    movedList_.push_back(p);
}

ClipMap StickyTrim::result(double d) {
    if (!indexed_) return straightResult(d);
    ClipMap result;
    for (const Clip& c : clips_) result.insert_or_assign(c.id, TimelineTrim::trimmed(c, left_, d, true));
    ripple(d);
    for (std::size_t p : movedList_) {
        Clip m = project_.clips[p];
        m.start = newStart_[p];
        result.try_emplace(m.id, std::move(m));
    }
    return result;
}

// canPlace on the result, over the tracks a trimmed or moved clip lands on.
bool StickyTrim::fits(double d) {
    if (!indexed_) return canPlace(project_, straightResult(d));
    if (!startsFit_) return false;
    ripple(d);
    for (std::size_t p : movedList_)
        if (newStart_[p] < -startSlack) return false;
    // Tracks with a trimmed clip are checked even when nothing rippled, since the trimmed clip
    // itself may have grown into a neighbour.
    landed_ = trimmedLands_;
    for (std::size_t p : movedList_) landed_[slotTrack_[p]] = 1;
    for (std::size_t t = 0; t < landed_.size(); ++t) {
        if (!landed_[t]) continue;
        slots_.clear();
        for (std::size_t i : slotOrder_[t]) {
            if (trimmedAt_[i] >= 0) {
                const Clip& c = clips_[trimmedAt_[i]];
                slots_.push_back({c.start, trimmedDuration(c, d), i, true});
            } else {
                slots_.push_back({moved_[i] ? newStart_[i] : start_[i], duration_[i], i, moved_[i] != 0});
            }
        }
        // The prepared order goes by the starts before the ripple, and the moves can upset it; the
        // neighbour check needs the order by the new starts.
        restoreOrder(slots_, startsBefore);
        if (!neighboursFit(slots_)) return false;
    }
    return true;
}

// Bisects between 0 and d, which may be negative. lo is either 0, which is not tested, or a delta
// that passed, and d itself is never tried: when everything fits, d = 8 returns about 8 minus
// 0.0000005.
double StickyTrim::fit(double d) {
    double lo = 0, hi = d;
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) * 0.5;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace lumivane
