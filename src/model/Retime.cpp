#include "model/Retime.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "model/ClipFit.h"
#include "model/ClipIndex.h"
#include "model/TimeGrid.h"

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
void retimeAndPush(Project& project, const UuidSet& targets, const RetimeChange& change) {
    auto& clips = project.clips;
    auto byTrack = positionsByTrack(clips);
    auto isRetimedTarget = [&](std::size_t i) { return clips[i].isRetimable() && targets.count(clips[i].id) > 0; };
    auto walk = [&](const Track& track) {
        auto found = byTrack.find(track.id);
        if (found == byTrack.end()) return;
        Positions order = found->second;
        if (std::none_of(order.begin(), order.end(), isRetimedTarget)) return;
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
            double start = targets.count(clips[i].id) ? clips[i].start + shift : clips[i].start;
            start = std::max(start, previousEnd);
            if (start != clips[i].start) clips.edit(i).start = start;
            previousEnd = start + duration;
        }
    };
    for (const Track& t : project.videoTracks) walk(t);
    for (const Track& t : project.audioTracks) walk(t);
}

}  // namespace

void retime(Project& project, const UuidSet& targets, bool ripple, const RetimeChange& change) {
    if (!ripple) {
        retimeAndPush(project, targets, change);
        return;
    }
    Project pushed = project;
    retimeAndPush(pushed, targets, change);
    ClipMap changed;
    for (const Clip& c : pushed.clips)
        if (targets.count(c.id)) changed.emplace(c.id, c);
    ClipMap moved = rippleFollowing(changed, project);
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Clip& c = project.clips[i];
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
    for (const Clip& c : clips) {
        auto found = changed.find(c.id);
        if (found != changed.end() && queued.insert(c.id).second)
            queue.push_back({c.trackID, c.start + c.duration, found->second.start + found->second.duration});
    }
    if (queue.empty()) return moved;

    auto byTrack = positionsByTrack(clips);
    for (auto& [track, order] : byTrack) sortByStart(order, clips);
    const auto byLink = positionsByLink(clips);
    const auto byID = firstPositionByID(clips);
    auto isChanged = [&](std::size_t i) { return changed.count(clips[i].id) > 0; };

    // Moves the clip with that id by shift and queues its own followers.
    auto move = [&](const Uuid& id, double shift) {
        if (changed.count(id) || moved.count(id)) return;
        auto found = byID.find(id);
        if (found == byID.end()) return;
        const Clip& d = clips[found->second];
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
        auto onTrack = byTrack.find(e.track);
        if (onTrack == byTrack.end()) continue;
        const Positions& order = onTrack->second;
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
            if (auto partners = byLink.find(*link); partners != byLink.end())
                for (std::size_t p : partners->second) move(clips[p].id, shift);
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
