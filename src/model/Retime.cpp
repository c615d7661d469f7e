#include "model/Retime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/ClipFit.h"
#include "model/ClipIndex.h"
#include "model/TimeGrid.h"
#include "model/UuidMatch.h"

namespace lumivane {

double clampSpeed(double x) { return std::min(100.0, std::max(0.05, x)); }

namespace {

// The per-clip step: the change, then the length that keeps the clip's source span, in whole frames.
// The span kept is never more than the media holds after the source start: rounding to frames at a
// high speed may cover a little more, and a later retime must not turn that into media that isn't there.
void retimeClip(Clip& clip, double fps, std::optional<double> mediaLength, const RetimeChange& change) {
    const double s0 = clip.sourceStart;
    double span = clip.sourceSpan();
    if (mediaLength && *mediaLength > s0) span = std::min(span, *mediaLength - s0);
    change(clip, span);
    double length = frameAligned(clip.timelineSpan(s0, s0 + span), fps);
    clip.duration = length <= oneFrame(fps) ? oneFrame(fps) : length;
    fitFades(clip);
}

// Retimes the targets, then walks each track that holds one in start order: targets after a retimed
// clip move with its change of length, and every clip starts no earlier than the end of the one before.
// Only the tracks holding a retimed target are gathered.
void retimeAndPush(Project& project, const UuidSet& targets, const RetimeChange& change) {
    auto& clips = project.clips;
    const UuidMatch isTarget(targets);
    auto isRetimedTarget = [&](std::size_t i) { return clips[i].isRetimable() && isTarget(clips[i].id); };
    std::vector<Uuid> retimedTracks;
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (isRetimedTarget(i) && std::none_of(retimedTracks.begin(), retimedTracks.end(),
                                               [&](const Uuid& t) { return sameUuid(t, clips[i].trackID); }))
            retimedTracks.push_back(clips[i].trackID);
    auto walk = [&](const Track& track) {
        if (std::none_of(retimedTracks.begin(), retimedTracks.end(), [&](const Uuid& t) { return sameUuid(t, track.id); }))
            return;
        Positions order;
        for (std::size_t i = 0; i < clips.size(); ++i)
            if (sameUuid(clips[i].trackID, track.id)) order.push_back(i);
        sortByStart(order, clips);
        double shift = 0;
        double previousEnd = 0;
        for (std::size_t i : order) {
            if (isRetimedTarget(i)) {
                Clip& c = clips.edit(i);
                double oldDuration = c.duration;
                retimeClip(c, project.fps, sourceLength(project, c), change);
                c.start += shift;
                shift += c.duration - oldDuration;
                c.start = std::max(c.start, previousEnd);
                previousEnd = c.start + c.duration;
                continue;
            }
            const double duration = clips[i].duration;
            double start = isTarget(clips[i].id) ? clips[i].start + shift : clips[i].start;
            start = std::max(start, previousEnd);
            if (start != clips[i].start) clips.edit(i).start = start;
            previousEnd = start + duration;
        }
    };
    for (const Track& t : project.videoTracks) walk(t);
    for (const Track& t : project.audioTracks) walk(t);
}

// Clip positions grouped by a uuid of the clip (its id or its link), each group in list order: a flat
// table with open addressing, built in two passes over the list without an allocation per clip, for the
// ripple that runs once per retimed clip over projects of thousands.
class PositionsByUuid {
public:
    // key(clip) is the clip's uuid to group by, or null to leave the clip out.
    template <class Key>
    PositionsByUuid(const SharedList<Clip>& clips, Key key) {
        std::vector<std::pair<std::size_t, std::size_t>> grouped;  // (position, group)
        std::size_t capacity = 16;
        while (capacity < 2 * clips.size()) capacity *= 2;
        slots_.assign(capacity, Slot{});
        for (std::size_t i = 0; i < clips.size(); ++i)
            if (const Uuid* k = key(clips[i])) {
                Slot& slot = slots_[slotOf(uuidWords(*k))];
                if (slot.group == none) {
                    slot.words = uuidWords(*k);
                    slot.group = starts_.size();
                    starts_.push_back(0);
                }
                ++starts_[slot.group];
                grouped.emplace_back(i, slot.group);
            }
        // Counts to offsets, then each position into its group's place, in list order.
        std::size_t offset = 0;
        for (std::size_t& start : starts_) offset += std::exchange(start, offset);
        starts_.push_back(offset);
        positions_.resize(offset);
        std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
        for (const auto& [position, group] : grouped) positions_[next[group]++] = position;
    }

    // The positions of the clips with that uuid, in list order; empty when there are none.
    std::pair<const std::size_t*, const std::size_t*> find(const Uuid& k) const {
        const Slot& slot = slots_[slotOf(uuidWords(k))];
        if (slot.group == none) return {nullptr, nullptr};
        return {positions_.data() + starts_[slot.group], positions_.data() + starts_[slot.group + 1]};
    }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    struct Slot {
        std::pair<std::uint64_t, std::uint64_t> words{};
        std::size_t group = none;
    };
    // The slot holding the key, or the empty slot where it would go.
    std::size_t slotOf(const std::pair<std::uint64_t, std::uint64_t>& words) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = static_cast<std::size_t>((words.first ^ (words.second * 0x9E3779B97F4A7C15ull)) >> 7) & mask;
        while (slots_[at].group != none && slots_[at].words != words) at = (at + 1) & mask;
        return at;
    }

    std::vector<Slot> slots_;
    std::vector<std::size_t> starts_;  // group g holds positions_[starts_[g], starts_[g + 1])
    std::vector<std::size_t> positions_;
};

}  // namespace

void retime(Project& project, const UuidSet& targets, bool ripple, const RetimeChange& change) {
    if (!ripple) {
        retimeAndPush(project, targets, change);
        return;
    }
    Project pushed = project;
    retimeAndPush(pushed, targets, change);
    ClipMap changed;
    const UuidMatch isTarget(targets);
    for (const Clip& c : pushed.clips)
        if (isTarget(c.id)) changed.emplace(c.id, c);
    ClipMap moved = rippleFollowing(changed, project);
    UuidSet replaced;
    for (const auto* map : {&changed, &moved})
        for (const auto& [id, clip] : *map) replaced.insert(id);
    const UuidMatch isReplaced(replaced);
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Clip& c = project.clips[i];
        if (!isReplaced(c.id)) continue;
        const Clip* replacement = nullptr;
        if (auto found = changed.find(c.id); found != changed.end()) replacement = &found->second;
        else if (auto follower = moved.find(c.id); follower != moved.end()) replacement = &follower->second;
        if (replacement && !(*replacement == c)) project.clips.edit(i) = *replacement;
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
    struct Entry {
        Uuid track;
        double oldEnd;
        double newEnd;
    };
    const auto& clips = project.clips;
    const double half = halfFrame(project.fps);
    ClipMap moved;
    std::deque<Entry> queue;
    UuidSet queued;
    UuidSet changedIDs;
    for (const auto& [id, clip] : changed) changedIDs.insert(id);
    const UuidMatch isChangedID(changedIDs);
    for (const Clip& c : clips) {
        if (!isChangedID(c.id)) continue;
        auto found = changed.find(c.id);
        if (found != changed.end() && queued.insert(c.id).second)
            queue.push_back({c.trackID, c.start + c.duration, found->second.start + found->second.duration});
    }
    if (queue.empty()) return moved;

    // Each track's clips in start order, gathered when the ripple first reaches the track.
    std::unordered_map<Uuid, Positions> byTrack;
    auto trackOrder = [&](const Uuid& track) -> const Positions& {
        auto [found, added] = byTrack.try_emplace(track);
        if (added) {
            for (std::size_t i = 0; i < clips.size(); ++i)
                if (sameUuid(clips[i].trackID, track)) found->second.push_back(i);
            sortByStart(found->second, clips);
        }
        return found->second;
    };
    const PositionsByUuid byLink(clips, [](const Clip& c) { return c.linkID ? &*c.linkID : nullptr; });
    const PositionsByUuid byID(clips, [](const Clip& c) { return &c.id; });
    auto isChanged = [&](std::size_t i) { return isChangedID(clips[i].id); };

    // Moves the clip with that id by shift and queues its own followers.
    auto move = [&](const Uuid& id, double shift) {
        if (isChangedID(id) || moved.count(id)) return;
        const auto [first, last] = byID.find(id);
        if (first == last) return;
        const Clip& d = clips[*first];
        Clip m = d;
        m.start += shift;
        queue.push_back({d.trackID, d.start + d.duration, m.start + m.duration});
        moved.emplace(id, std::move(m));
    };

    Positions followers;
    while (!queue.empty()) {
        const Entry e = queue.front();
        queue.pop_front();
        const double delta = e.newEnd - e.oldEnd;
        if (std::abs(delta) <= 1e-9) continue;
        if (isTrackLocked(project, e.track)) continue;
        const Positions& order = trackOrder(e.track);
        if (order.empty()) continue;
        const double threshold = e.oldEnd - half;
        auto it = std::partition_point(order.begin(), order.end(), [&](std::size_t i) { return clips[i].start < threshold; });
        while (it != order.end() && isChanged(*it)) ++it;
        if (it == order.end()) continue;
        // The nearest followers: those starting with the first of them.
        const double first = clips[*it].start;
        followers.clear();
        for (; it != order.end() && clips[*it].start <= first + 1e-9; ++it)
            if (!isChanged(*it)) followers.push_back(*it);
        std::sort(followers.begin(), followers.end());
        for (std::size_t f : followers) {
            const Clip& c = clips[f];
            if (moved.count(c.id)) continue;
            bool touched = std::abs(c.start - e.oldEnd) <= half;
            bool overlapped = delta > 0 && e.newEnd - 1e-9 > c.start;
            if (!touched && !overlapped) continue;
            const double shift = e.newEnd - c.start;
            const Uuid id = c.id;
            const std::optional<Uuid> link = c.linkID;
            move(id, shift);
            if (!link) continue;
            const auto [first, last] = byLink.find(*link);
            for (auto p = first; p != last; ++p) move(clips[*p].id, shift);
        }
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
        if (clip.isRetimable()) lower = std::max(lower, -clip.headMargin());
        double upper = clip.duration - shortest;
        return {std::min(lower, upper), upper};
    }
    const double end = clip.start + clip.duration;
    double nextStart = std::numeric_limits<double>::infinity();
    for (const Clip& o : project.clips)
        if (isOther(o) && o.start >= end - shortestLength) nextStart = std::min(nextStart, o.start);
    double upper = nextStart - end;
    if (std::optional<double> length = sourceLength(project, clip)) {
        double media = clip.hasRamp() ? clip.ramp->timelineSpan(clip.sourceStart, *length, clip.speed) - clip.duration
                                      : (*length - clip.sourceStart) / clip.speed - clip.duration;
        upper = std::min(media, upper);
    }
    double lower = shortest - clip.duration;
    return {lower, std::max(lower, upper)};
}

}  // namespace lumivane
