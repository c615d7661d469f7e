#include "render/ClipInsertion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace lumivane {

namespace {

using av::MediaTime;
using av::MediaTimeRange;

MediaTime mediaTime(double seconds) { return MediaTime::fromSeconds(seconds); }
MediaTime ticks(std::int64_t v) { return MediaTime{v, av::compositionTimescale}; }
std::int64_t valueOf(const MediaTime& t) { return t.valueIn(av::compositionTimescale); }

// A ramp section's pieces: ⌈30 × its timeline length⌉, at least 4 (below 5) and at most 90.
int piecesFor(double timelineLength) {
    int n = static_cast<int>(std::ceil(30 * timelineLength));
    if (n < 5) n = 4;
    if (n >= 90) n = 90;
    return n;
}

// A ramped clip as short linear pieces: about one per 1/30 s of each ramp section (4 to 90 per
// section), single pieces for the steady stretches. All pieces or none: when placing one fails, the
// pieces already placed are taken away again. Only for a clip with a ramp, placed after the write
// position.
bool insertRampedClip(const Clip& clip, const av::CompositionSource& source, const av::TimeRange& sourceRange,
                      double standIn, av::CompositionTrack& track, MediaTime& writePosition) {
    const SpeedRamp& r = *clip.ramp;
    // The file's second at the clip's start, and this track's first second from there: a track that
    // starts later than that begins that much later into the clip.
    const double first = std::max(clip.sourceStart, standIn);
    const double lo = std::max(first, sourceRange.start);
    const MediaTime begin =
        lo > first ? mediaTime(clip.start + clip.timelineSpan(clip.sourceStart, lo) - clip.timelineSpan(clip.sourceStart, first))
                   : mediaTime(clip.start);
    const double reached = r.sourceAdvance(clip.sourceStart, clip.duration, clip.speed);
    const double hi = std::min(reached, sourceRange.end());
    if (hi <= lo) return false;

    std::vector<double> points{lo, hi};
    for (auto [from, to] : {std::pair{r.inFrom, r.inTo}, std::pair{r.outFrom, r.outTo}}) {
        if (!(from < to)) continue;
        const int n = piecesFor(clip.timelineSpan(from, to));
        for (int k = 0; k <= n; ++k) points.push_back(from + (to - from) * k / n);
    }
    std::erase_if(points, [&](double p) { return p < lo || p > hi; });
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    // All or nothing: a failure part-way puts the track back as it was.
    const av::CompositionTrack before = track;
    MediaTime cursor = begin;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double a = points[i], b = points[i + 1];
        if (b - a <= 1e-6) continue;
        const MediaTimeRange piece{mediaTime(a), mediaTime(b) - mediaTime(a)};
        const MediaTime pieceEnd = mediaTime(clip.start + clip.timelineSpan(clip.sourceStart, b));
        if (piece.duration.value <= 0 || !(cursor < pieceEnd)) continue;
        if (!track.insertTimeRange(piece, source, cursor)) {
            track = before;
            return false;
        }
        if (!(piece.duration == pieceEnd - cursor)) track.scaleTimeRange({cursor, piece.duration}, pieceEnd - cursor);
        cursor = pieceEnd;
    }
    if (!(begin < cursor)) return false;
    writePosition = cursor;
    return true;
}

}  // namespace

bool insertClip(const Clip& clip, const av::CompositionSource& source, const av::TimeRange& sourceRange,
                double standIn, av::CompositionTrack& track, MediaTime& writePosition) {
    const MediaTime start = mediaTime(clip.start);
    const MediaTime end = mediaTime(clip.start + clip.duration);
    if (start < writePosition || !(start < end)) return false;
    const MediaTime rangeStart = mediaTime(sourceRange.start);
    const MediaTime rangeEnd = mediaTime(sourceRange.end());
    // The file's second at the clip's start; this track has media from s0 on, `lead` later.
    const MediaTime first = standIn > clip.sourceStart ? mediaTime(standIn) : mediaTime(clip.sourceStart);
    const MediaTime s0 = std::max(first, rangeStart);
    const MediaTime lead = s0 - first;

    if (clip.isFreeze()) {
        // No picture yet at the frozen second: the clip stays empty.
        if (lead.value > 0) return false;
        const MediaTime oneFrame{1, 60};
        MediaTime at = s0;
        if (rangeEnd < at + oneFrame) at = rangeEnd - oneFrame;
        if (at < rangeStart) return false;
        if (!track.insertTimeRange({at, oneFrame}, source, start)) return false;
        track.scaleTimeRange({start, oneFrame}, end - start);
        writePosition = end;
        return true;
    }

    if (clip.hasRamp()) return insertRampedClip(clip, source, sourceRange, standIn, track, writePosition);

    const bool unitSpeed = std::abs(clip.speed - 1) < 1e-9;
    // Where this track's media begins on the timeline: the clip's start, or later by its lead played
    // at the clip's speed.
    const MediaTime at =
        unitSpeed || lead.value == 0
            ? start + lead
            : start + ticks(std::llround(static_cast<double>(valueOf(lead)) * (1 / clip.speed)));
    if (!(at < end)) return false;
    MediaTime timeline = end - at;
    MediaTime sourceLength = unitSpeed ? timeline : mediaTime(clip.duration * clip.speed) - lead;
    const MediaTime available = rangeEnd - s0;
    if (available.value <= 0) return false;
    if (available < sourceLength) {
        if (unitSpeed) {
            sourceLength = timeline = available;
        } else {
            sourceLength = available;
            const MediaTime played = ticks(std::llround(static_cast<double>(valueOf(available)) * (1 / clip.speed)));
            timeline = std::min(timeline, played);
        }
    }
    if (sourceLength.value <= 0 || timeline.value <= 0) return false;
    if (!track.insertTimeRange({s0, sourceLength}, source, at)) return false;
    if (!(sourceLength == timeline)) track.scaleTimeRange({at, sourceLength}, timeline);
    writePosition = at + timeline;
    return true;
}

bool insertClip(const Clip& clip, const av::CompositionSource& source, const av::TimeRange& sourceRange,
                av::CompositionTrack& track, MediaTime& writePosition) {
    return insertClip(clip, source, sourceRange, -std::numeric_limits<double>::infinity(), track, writePosition);
}

}  // namespace lumivane
