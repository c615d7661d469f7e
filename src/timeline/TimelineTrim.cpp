/*
 * Works out what dragging a clip edge does, without changing the project. bounds gives the range
 * all the clips can share, clamp holds a delta inside it, and trimmed applies the delta to a copy
 * of a clip. The sticky functions each build a StickyTrim for the one call.
 */
#include "timeline/TimelineTrim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/ClipPlacement.h"
#include "model/Retime.h"
#include "model/SourceBounds.h"
#include "timeline/StickyTrim.h"

namespace lumivane {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Timeline seconds that play the clip's source from its source start to `end`.
double timelineToSourceEnd(const Clip& clip, double end) {
    if (clip.hasRamp()) return clip.ramp->timelineSpan(clip.sourceStart, end, clip.speed);
    // From source second 4 to 10 at speed 2 this gives 3 s of timeline.
    return (end - clip.sourceStart) / clip.speed;
}

// A positive delta shortens a left trim but lengthens a right one, so the shortest length sets the
// upper bound on the left and the lower bound on the right. Clips that are not retimable have no
// source limit.
TimeRange stickyBounds(const Project& project, const Clip& clip, bool left) {
    const double shortest = TimelineTrim::minimumDuration(project.fps);
    if (left) return {clip.isRetimable() ? -headMargin(project, clip) : -infinity, clip.duration - shortest};
    double upper = infinity;
    if (clip.isRetimable())
        if (const std::optional<SourceBounds> media = sourceBounds(project, clip))
            upper = timelineToSourceEnd(clip, media->end) - clip.duration;
    return {shortest - clip.duration, upper};
}

}  // namespace

double TimelineTrim::minimumDuration(double fps) { return std::max(1 / fps, 1.0 / 60); }

std::optional<double> TimelineTrim::frameSecond(const Project& project, const Clip& clip, bool left) {
    const MediaAsset* media = asset(project, clip.assetID);
    if (!media || media->kind != MediaKind::video || media->endSecond <= 0) return std::nullopt;
    // The last frame starts one frame before the end: at 25 fps a clip ending at 10 s is read at
    // 9.96. The outer max covers clips shorter than a frame.
    const double t = left ? clip.start : std::max(clip.start, clip.end() - 1 / std::max(project.fps, 1.0));
    const double s = clip.isFreeze() ? clip.sourceStart : clip.sourceTime(t);
    return sourceBounds(*media, false).keep(fileSecond(*media, clip.isReversed(), s));
}

TimeRange TimelineTrim::bounds(const Project& project, const std::vector<Clip>& clips, bool left, bool sticky) {
    UuidSet trimmedIDs;
    for (const Clip& c : clips) trimmedIDs.insert(c.id);
    TimeRange range{-infinity, infinity};
    for (const Clip& c : clips) {
        const TimeRange own = sticky ? stickyBounds(project, c, left) : trimRange(project, c, left, trimmedIDs);
        // Ranges [-2, 3] and [-1, 5] leave [-1, 3]; an empty list leaves the range infinite.
        range.lower = std::max(range.lower, own.lower);
        range.upper = std::min(range.upper, own.upper);
    }
    return range;
}

double TimelineTrim::clamp(const TimeRange& bounds, double delta) {
    // Raising the upper bound to the lower one settles crossed bounds, for which std::clamp is
    // undefined: lower 1, upper -1 gives 1.
    return std::min(std::max(bounds.lower, bounds.upper), std::max(bounds.lower, delta));
}

Clip TimelineTrim::trimmed(const Clip& clip, bool left, double d, bool keepStart) {
    Clip c = clip;
    if (left) {
        // A clip at 10 lasting 4, trimmed by 1, starts at 11 and still ends at 14; with keepStart
        // it stays at 10 and ends at 13.
        if (!keepStart) c.start += d;
        c.duration -= d;
        if (c.isRetimable()) {
            const double source =
                c.hasRamp() ? c.ramp->sourceAdvance(c.sourceStart, d, c.speed) : c.sourceStart + d * c.speed;
            c.sourceStart = std::max(0.0, source);
        }
    } else {
        c.duration += d;
    }
    c.fadeIn = std::min(c.duration, std::max(0.0, c.fadeIn));
    // The fade-in is held first and the fade-out gets what remains: two fades of 2 s in a 3 s clip
    // become 2 and 1.
    c.fadeOut = std::min(c.duration - c.fadeIn, std::max(0.0, c.fadeOut));
    if (c.transform && c.transform->zoom) {
        ZoomMove& z = *c.transform->zoom;
        // The points count from the clip's start, so a left trim shifts them back by d; each is
        // then kept no earlier than the one before.
        const double shift = left ? -d : 0;
        auto hold = [&](double p) { return std::clamp(p + shift, 0.0, std::max(0.0, c.duration)); };
        z.p1 = hold(z.p1);
        z.p2 = std::max(z.p1, hold(z.p2));
        z.p3 = std::max(z.p2, hold(z.p3));
        z.p4 = std::max(z.p3, hold(z.p4));
    }
    return c;
}

ClipMap TimelineTrim::stickyTrimResult(const std::vector<Clip>& clips, bool left, const Project& project, double d) {
    return StickyTrim(clips, left, project).result(d);
}

double TimelineTrim::stickyFit(const std::vector<Clip>& clips, bool left, const Project& project, double d) {
    return StickyTrim(clips, left, project).fit(d);
}

bool TimelineTrim::touchesLeftNeighbour(const std::vector<Clip>& clips, const Project& project) {
    const double tolerance = 0.5 / project.fps;
    UuidSet listed;
    for (const Clip& c : clips) listed.insert(c.id);
    for (const Clip& c : clips) {
        if (c.start <= tolerance) return true;
        // Clips in the list don't count as neighbours, even where they touch each other.
        for (const Clip& other : project.clips)
            if (!listed.count(other.id) && other.trackID == c.trackID &&
                std::abs(other.start + other.duration - c.start) <= tolerance)
                return true;
    }
    return false;
}

}  // namespace lumivane
