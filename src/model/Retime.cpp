#include "model/Retime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/ClipFit.h"
#include "model/ClipIndex.h"
#include "model/SourceBounds.h"
#include "model/TimeGrid.h"
#include "model/UuidMatch.h"

namespace lumivane {

double clampSpeed(double x) { return std::min(100.0, std::max(0.05, x)); }

namespace {

// The per-clip step: the change, then the length that keeps the clip's source span, in whole frames.
// The span kept is never more than the media holds after the source start: rounding to frames at a
// high speed may cover a little more, and a later retime must not turn that into media that isn't there.
void retimeClip(Clip& clip, double fps, std::optional<SourceBounds> bounds, const RetimeChange& change) {
    const double s0 = clip.sourceStart;
    double span = clip.sourceSpan();
    if (bounds && bounds->end > s0) span = std::min(span, bounds->end - s0);
    change(clip, span);
    double length = frameAligned(clip.timelineSpan(s0, s0 + span), fps);
    clip.duration = length <= oneFrame(fps) ? oneFrame(fps) : length;
    fitFades(clip);
}

// One flag per clip position, as bytes: read in the tight loops over every clip, where a packed bit
// costs more to reach.
using Flags = std::vector<std::uint8_t>;

// Clip positions grouped by a uuid of the clip (its id or its link), each group in list order: a flat
// table with open addressing over chains of positions, built in one pass over the keys without an
// allocation per clip, for the ripple that runs once per retimed clip over projects of thousands.
class PositionsByUuid {
public:
    using Words = std::pair<std::uint64_t, std::uint64_t>;
    static constexpr std::uint32_t none = static_cast<std::uint32_t>(-1);

    // keys[i] is the uuid of the clip at position i to group by (uuidWords), unless `present` (when given)
    // says the clip is left out. The keys must outlive the table.
    PositionsByUuid(const std::vector<Words>& keys, const Flags* present)
        : keys_(keys), next_(keys.size(), none) {
        std::size_t capacity = 16;
        while (capacity < 2 * keys.size()) capacity *= 2;
        heads_.assign(capacity, none);
        // Latest first, each position put before the chain of its key: the chains run in list order.
        for (std::size_t i = keys.size(); i-- > 0;)
            if (!present || (*present)[i]) {
                std::uint32_t& head = heads_[slotOf(keys[i])];
                next_[i] = head;
                head = static_cast<std::uint32_t>(i);
            }
    }

    // The first position of a clip with that uuid; none when there is none.
    std::uint32_t first(const Words& k) const { return heads_[slotOf(k)]; }
    std::uint32_t first(const Uuid& k) const { return first(uuidWords(k)); }
    // The next position with the same uuid as position p; none after the last.
    std::uint32_t next(std::size_t p) const { return next_[p]; }

private:
    // The slot holding the key, or the empty slot where it would go.
    std::size_t slotOf(const Words& words) const {
        const std::size_t mask = heads_.size() - 1;
        std::size_t at = static_cast<std::size_t>((words.first ^ (words.second * 0x9E3779B97F4A7C15ull)) >> 7) & mask;
        while (heads_[at] != none && keys_[heads_[at]] != words) at = (at + 1) & mask;
        return at;
    }

    const std::vector<Words>& keys_;
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> heads_;
};

// What a rippled retime looks up, gathered in one pass over the list: each clip's id and link (as
// uuidWords), start and track, and where the clips with a wanted id lie.
struct ClipTable {
    std::vector<PositionsByUuid::Words> ids, links;
    Flags linked;
    std::vector<double> starts, durations;
    std::vector<std::pair<Uuid, Positions>> byTrack;  // each track's positions in list order; a few tracks
    std::vector<std::uint32_t> trackAt;               // each clip's entry in byTrack
    Flags wantedAt;
    Positions wanted;  // the positions whose id isWanted says, in list order

    template <class IsWanted>
    ClipTable(const SharedList<Clip>& clips, IsWanted isWanted)
        : ids(clips.size()), links(clips.size()), linked(clips.size(), false), starts(clips.size()),
          durations(clips.size()), trackAt(clips.size()), wantedAt(clips.size(), false) {
        // Each clip is an allocation of its own, seldom in cache: the clips a few places on are fetched
        // ahead while this one is read (their id and, further in, their link).
        constexpr std::size_t ahead = 8;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            if (i + ahead < clips.size()) {
                const Clip& later = clips[i + ahead];
                __builtin_prefetch(&later.id);
                __builtin_prefetch(&later.linkID);
            }
            const Clip& c = clips[i];
            ids[i] = uuidWords(c.id);
            if (c.linkID) {
                links[i] = uuidWords(*c.linkID);
                linked[i] = true;
            }
            starts[i] = c.start;
            durations[i] = c.duration;
            auto onTrack = std::find_if(byTrack.begin(), byTrack.end(), [&](const auto& t) { return sameUuid(t.first, c.trackID); });
            if (onTrack == byTrack.end()) onTrack = byTrack.insert(byTrack.end(), {c.trackID, {}});
            onTrack->second.push_back(i);
            trackAt[i] = static_cast<std::uint32_t>(onTrack - byTrack.begin());
            if (isWanted(c.id)) {
                wantedAt[i] = true;
                wanted.push_back(i);
            }
        }
    }

    // The positions of the track's clips, in list order; null when it has none.
    Positions* track(const Uuid& id) {
        for (auto& [track, positions] : byTrack)
            if (sameUuid(track, id)) return &positions;
        return nullptr;
    }
};

// The clips of a retime that change, worked out on the side of the list: the retimed clips by position,
// and every clip's start.
struct Retimed {
    std::unordered_map<std::size_t, Clip> clips;
    std::vector<double> starts;
};

// Retimes the targets (the table's wanted clips), then walks each track that holds one in start order:
// targets after a retimed clip move with its change of length, and every clip starts no earlier than the
// end of the one before.
Retimed retimeAndPush(const Project& project, ClipTable& table, const RetimeChange& change) {
    const auto& clips = project.clips;
    Retimed out{{}, table.starts};
    std::vector<double>& starts = out.starts;
    auto isRetimedTarget = [&](std::size_t i) { return table.wantedAt[i] && clips[i].isRetimable(); };
    std::vector<Uuid> retimedTracks;
    for (const std::size_t i : table.wanted)
        if (isRetimedTarget(i) && std::none_of(retimedTracks.begin(), retimedTracks.end(),
                                               [&](const Uuid& t) { return sameUuid(t, clips[i].trackID); }))
            retimedTracks.push_back(clips[i].trackID);
    auto walk = [&](const Track& track) {
        if (std::none_of(retimedTracks.begin(), retimedTracks.end(), [&](const Uuid& t) { return sameUuid(t, track.id); }))
            return;
        const Positions* onTrack = table.track(track.id);
        if (!onTrack) return;
        Positions order = *onTrack;
        sortByStart(order, starts);
        double shift = 0;
        double previousEnd = 0;
        for (std::size_t i : order) {
            if (isRetimedTarget(i)) {
                Clip& c = out.clips.try_emplace(i, clips[i]).first->second;
                c.start = starts[i];
                double oldDuration = c.duration;
                retimeClip(c, project.fps, sourceBounds(project, c), change);
                c.start += shift;
                shift += c.duration - oldDuration;
                c.start = std::max(c.start, previousEnd);
                previousEnd = c.start + c.duration;
                starts[i] = c.start;
                continue;
            }
            const double duration = clips[i].duration;
            double start = table.wantedAt[i] ? starts[i] + shift : starts[i];
            start = std::max(start, previousEnd);
            starts[i] = start;
            previousEnd = start + duration;
        }
    };
    for (const Track& t : project.videoTracks) walk(t);
    for (const Track& t : project.audioTracks) walk(t);
    return out;
}

// The new form of each target after retimeAndPush, by id (the first clip with an id counting).
ClipMap retimedTargets(const Project& project, ClipTable& table, const RetimeChange& change) {
    const auto& clips = project.clips;
    const Retimed retimed = retimeAndPush(project, table, change);
    ClipMap changed;
    for (const std::size_t i : table.wanted) {
        if (changed.count(clips[i].id)) continue;
        const auto found = retimed.clips.find(i);
        Clip c = found != retimed.clips.end() ? found->second : clips[i];
        c.start = retimed.starts[i];
        changed.emplace(c.id, std::move(c));
    }
    return changed;
}

// The first of the positions (in start order) whose start is not below t, found from a guess at it by
// steps of 1, 2, 4 … and then halving. Only for starts without a NaN: the order is then sorted, the point
// is the one place where the starts stop being below t, and any search finds the same one.
std::size_t firstStartingNear(const Positions& order, const std::vector<double>& starts, double t, std::size_t guess) {
    const std::size_t n = order.size();
    const auto below = [&](std::size_t k) { return starts[order[k]] < t; };
    std::size_t lo = 0, hi = n;  // every k < lo is below t, no k >= hi is
    if (guess < n && below(guess)) {
        lo = guess + 1;
        for (std::size_t step = 1;; step *= 2) {
            const std::size_t probe = guess + step;
            if (probe >= n) break;
            if (!below(probe)) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    } else {
        hi = std::min(guess, n);
        for (std::size_t step = 1; hi > 0; step *= 2) {
            const std::size_t probe = hi > step ? hi - step : 0;
            if (below(probe)) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
    }
    while (lo < hi) {
        const std::size_t middle = lo + (hi - lo) / 2;
        if (below(middle)) lo = middle + 1;
        else hi = middle;
    }
    return lo;
}

// The clips that follow changed clips (id to new form) along to their new ends, as rippleFollowing
// describes them, worked out over positions in the list: each moved clip is the first clip with its id,
// with its new start. `project` is the project before the change; it must outlive the value.
class Followers {
public:
    struct Moved {
        std::size_t position;  // of the first clip with the id
        double start;          // its new start
    };

    Followers(const Followers&) = delete;
    Followers& operator=(const Followers&) = delete;
    // `table` is of project's clips, wanting the changed ids; the ripple sorts its track lists.
    Followers(const ClipMap& changed, const Project& project, ClipTable& table) {
        struct Entry {
            std::size_t track;  // in table.byTrack
            double oldEnd;
            double newEnd;
        };
        const auto& clips = project.clips;
        const double half = halfFrame(project.fps);
        std::deque<Entry> queue;
        UuidSet queued;
        for (const std::size_t i : table.wanted) {
            const Clip& c = clips[i];
            auto found = changed.find(c.id);
            if (found != changed.end() && queued.insert(c.id).second)
                queue.push_back({table.trackAt[i], c.start + c.duration, found->second.start + found->second.duration});
        }
        if (queue.empty()) return;

        const std::size_t n = clips.size();
        const std::vector<double>& starts = table.starts;
        // Each track's clips in start order, sorted when the ripple first reaches the track; whether none
        // of its starts is a NaN; and where the last search on it ended (the ripple walks a track forward,
        // so the next search starts there).
        std::vector<bool> sorted(table.byTrack.size(), false);
        Flags withoutNaN(table.byTrack.size(), false);
        std::vector<std::size_t> lastFound(table.byTrack.size(), 0);
        auto trackOrder = [&](std::size_t t) -> const Positions& {
            Positions& positions = table.byTrack[t].second;
            if (!sorted[t]) {
                sortByStart(positions, starts);
                sorted[t] = true;
                withoutNaN[t] = std::none_of(positions.begin(), positions.end(), [&](std::size_t p) { return std::isnan(starts[p]); });
            }
            return positions;
        };
        std::vector<bool> locked;
        for (const auto& [track, positions] : table.byTrack) locked.push_back(isTrackLocked(project, track));
        const PositionsByUuid byLink(table.links, &table.linked);
        const PositionsByUuid& byID = byID_.emplace(table.ids, nullptr);
        auto isChanged = [&](std::size_t i) { return table.wantedAt[i]; };
        Flags movedAt(n, false);  // by the position of the first clip with the id

        // Moves the clip with that id by shift and queues its own followers.
        auto move = [&](const PositionsByUuid::Words& id, double shift) {
            const std::uint32_t first = byID.first(id);
            if (first == PositionsByUuid::none || table.wantedAt[first] || movedAt[first]) return;
            const double start = starts[first] + shift;
            queue.push_back({table.trackAt[first], starts[first] + table.durations[first], start + table.durations[first]});
            movedAt[first] = true;
            moved_.push_back({first, start});
        };

        Positions followers;
        while (!queue.empty()) {
            const Entry e = queue.front();
            queue.pop_front();
            const double delta = e.newEnd - e.oldEnd;
            if (std::abs(delta) <= 1e-9) continue;
            if (locked[e.track]) continue;
            const Positions& order = trackOrder(e.track);
            if (order.empty()) continue;
            const double threshold = e.oldEnd - half;
            auto it = order.begin();
            if (withoutNaN[e.track]) {
                lastFound[e.track] = firstStartingNear(order, starts, threshold, lastFound[e.track]);
                it += static_cast<std::ptrdiff_t>(lastFound[e.track]);
            } else {
                it = std::partition_point(order.begin(), order.end(), [&](std::size_t i) { return starts[i] < threshold; });
            }
            while (it != order.end() && isChanged(*it)) ++it;
            if (it == order.end()) continue;
            // The nearest followers: those starting with the first of them.
            const double first = starts[*it];
            followers.clear();
            for (; it != order.end() && starts[*it] <= first + 1e-9; ++it)
                if (!isChanged(*it)) followers.push_back(*it);
            std::sort(followers.begin(), followers.end());
            for (std::size_t f : followers) {
                const std::uint32_t firstWithID = byID.first(table.ids[f]);
                if (firstWithID != PositionsByUuid::none && movedAt[firstWithID]) continue;
                const double start = starts[f];
                bool touched = std::abs(start - e.oldEnd) <= half;
                bool overlapped = delta > 0 && e.newEnd - 1e-9 > start;
                if (!touched && !overlapped) continue;
                const double shift = e.newEnd - start;
                move(table.ids[f], shift);
                if (!table.linked[f]) continue;
                for (std::uint32_t p = byLink.first(table.links[f]); p != PositionsByUuid::none; p = byLink.next(p))
                    move(table.ids[p], shift);
            }
        }
    }

    const std::vector<Moved>& moved() const { return moved_; }
    // The next position after p of a clip with the same id as the clip at p; none after the last.
    std::uint32_t nextWithID(std::size_t p) const { return byID_->next(p); }

private:
    std::optional<PositionsByUuid> byID_;  // made once the ripple reaches a clip
    std::vector<Moved> moved_;
};

}  // namespace

void retime(Project& project, const UuidSet& targets, bool ripple, const RetimeChange& change) {
    ClipTable table(project.clips, UuidMatch(targets));
    if (!ripple) {
        Retimed retimed = retimeAndPush(project, table, change);
        auto& clips = project.clips;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            if (const auto found = retimed.clips.find(i); found != retimed.clips.end()) {
                clips.edit(i) = std::move(found->second);
                clips.edit(i).start = retimed.starts[i];
            } else if (retimed.starts[i] != clips[i].start) {
                clips.edit(i).start = retimed.starts[i];
            }
        }
        return;
    }
    const ClipMap changed = retimedTargets(project, table, change);
    const Followers followers(changed, project, table);
    // The changed clips take their new form; each follower keeps all but its start, so the clip that
    // carries its id first only moves, and a later clip with that id (a damaged list) becomes its copy.
    auto& clips = project.clips;
    for (const std::size_t i : table.wanted) {
        const auto found = changed.find(clips[i].id);
        if (found != changed.end() && !(found->second == clips[i])) clips.edit(i) = found->second;
    }
    for (const Followers::Moved& m : followers.moved()) {
        for (std::size_t p = m.position; p != PositionsByUuid::none; p = followers.nextWithID(p)) {
            const Clip& c = clips[p];
            if (p == m.position) {
                if (!(c.start == m.start)) clips.edit(p).start = m.start;
                continue;
            }
            Clip replacement = clips[m.position];
            replacement.start = m.start;
            if (!(replacement == c)) clips.edit(p) = std::move(replacement);
        }
    }
}

void setSpeed(Project& project, const UuidSet& targets, bool ripple, double speed) {
    retime(project, targets, ripple, [speed](Clip& c, double) { c.speed = speed; });
}

void setSpeedClamped(Project& project, const UuidSet& targets, bool ripple, double speed) {
    setSpeed(project, targets, ripple, clampSpeed(speed));
}

void setRamp(Project& project, const UuidSet& targets, bool ripple, const RampSetting& setting) {
    retime(project, targets, ripple, [&setting](Clip& c, double span) {
        auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
        const double s0 = c.sourceStart;
        c.speed = clampSpeed(setting.baseSpeed);
        const bool easeIn = setting.inTo - setting.inFrom > 0.001;
        const bool easeOut = setting.outTo - setting.outFrom > 0.001;
        if ((!easeIn && !easeOut) || span <= 0) {
            c.ramp.reset();
            return;
        }
        SpeedRamp r;
        if (easeIn) {
            r.inFrom = s0 + span * clamp01(setting.inFrom);
            r.inTo = s0 + span * clamp01(setting.inTo);
            r.startSpeed = clampSpeed(setting.startSpeed);
        } else {
            r.inFrom = r.inTo = s0;
            r.startSpeed = c.speed;
        }
        if (easeOut) {
            r.outFrom = std::max(s0 + span * clamp01(setting.outFrom), r.inTo);
            r.outTo = std::max(s0 + span * clamp01(setting.outTo), r.inTo);
            r.endSpeed = clampSpeed(setting.endSpeed);
        } else {
            r.outFrom = r.outTo = s0 + span;
            r.endSpeed = c.speed;
        }
        c.ramp = r;
    });
}

void removeRamp(Project& project, const UuidSet& targets, bool ripple) {
    retime(project, targets, ripple, [](Clip& c, double) { c.ramp.reset(); });
}

void resetSpeed(Project& project, const UuidSet& targets, bool ripple) {
    retime(project, targets, ripple, [](Clip& c, double) {
        c.speed = 1;
        c.ramp.reset();
    });
}

ClipMap rippleFollowing(const ClipMap& changed, const Project& project) {
    ClipMap moved;
    UuidSet changedIDs;
    for (const auto& [id, clip] : changed) changedIDs.insert(id);
    ClipTable table(project.clips, UuidMatch(changedIDs));
    const Followers followers(changed, project, table);
    for (const Followers::Moved& m : followers.moved()) {
        Clip c = project.clips[m.position];
        c.start = m.start;
        const Uuid id = c.id;
        moved.emplace(id, std::move(c));
    }
    return moved;
}

TimeRange trimRange(const Project& project, const Clip& clip, bool head, const UuidSet& ignored) {
    const double shortest = std::max(oneFrame(project.fps), 1.0 / 60);
    auto isOther = [&](const Clip& o) { return o.trackID == clip.trackID && o.id != clip.id && !ignored.count(o.id); };
    if (head) {
        std::optional<double> previousEnd;
        for (const Clip& o : project.clips)
            if (isOther(o) && o.start + o.duration <= clip.start + shortestLength)
                previousEnd = std::max(previousEnd.value_or(o.start + o.duration), o.start + o.duration);
        double lower = previousEnd.value_or(0) - clip.start;
        if (clip.isRetimable()) lower = std::max(lower, -headMargin(project, clip));
        double upper = clip.duration - shortest;
        return {std::min(lower, upper), upper};
    }
    const double end = clip.start + clip.duration;
    double nextStart = std::numeric_limits<double>::infinity();
    for (const Clip& o : project.clips)
        if (isOther(o) && o.start >= end - shortestLength) nextStart = std::min(nextStart, o.start);
    double upper = nextStart - end;
    if (const std::optional<SourceBounds> bounds = sourceBounds(project, clip)) {
        double media = clip.hasRamp() ? clip.ramp->timelineSpan(clip.sourceStart, bounds->end, clip.speed) - clip.duration
                                      : (bounds->end - clip.sourceStart) / clip.speed - clip.duration;
        upper = std::min(media, upper);
    }
    double lower = shortest - clip.duration;
    return {lower, std::max(lower, upper)};
}

}  // namespace lumivane
