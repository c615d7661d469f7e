/*
 * Edits and queries a timeline whose tracks are sorted lists of segments, each mapping a stretch
 * of source media to a stretch of composition time. Edits work in whole ticks, so neighbouring
 * segments meet exactly, while lookups take seconds as doubles. Inserting and scaling first cut
 * the track at their boundaries with splitAt, then move or resize whole segments. A segment list
 * may be shared between track copies, so changes go through writable, which gives the track its
 * own list first.
 */
#include "platform/av/Composition.h"

#include <algorithm>

namespace lumivane::av {

namespace {

std::int64_t ticks(const MediaTime& t) { return t.valueIn(compositionTimescale); }
MediaTime fromTicks(std::int64_t v) { return MediaTime{v, compositionTimescale}; }

// The first segment that starts at or after `tick` (segments are in time order).
template <class Segments>
auto firstFrom(Segments& segments, std::int64_t tick) {
    return std::lower_bound(segments.begin(), segments.end(), tick,
                            [](const CompositionSegment& s, std::int64_t w) { return ticks(s.target.start) < w; });
}

}  // namespace

double CompositionSegment::sourceTime(double t) const {
    const double targetDuration = target.duration.seconds();
    if (targetDuration <= 0) return source.start.seconds();
    // Linear mapping: with target 10 s to 14 s and source 2 s to 4 s, t = 11 gives 2 + 1 × 2 / 4 =
    // 2.5 s.
    return source.start.seconds() + (t - target.start.seconds()) * source.duration.seconds() / targetDuration;
}

std::vector<CompositionSegment>& CompositionTrack::writable() {
    // A count above one means another track holds this list and would see the change. Iterators
    // taken before this call may point into the old list, so take them again afterwards.
    if (segments_.use_count() != 1) segments_ = std::make_shared<Segments>(*segments_);
    return *segments_;
}

MediaTime CompositionTrack::end() const {
    const Segments& segments = *segments_;
    return segments.empty() ? fromTicks(0) : segments.back().target.end();
}

const CompositionSegment* CompositionTrack::segmentAt(double t) const {
    const Segments& segments = *segments_;
    // Finds the first segment starting after t, so the one before it is the only candidate. With
    // segments 0–2 and 5–8, t = 2 picks the first, fails the end test and gives null, while t = 5
    // picks the second.
    auto it = std::upper_bound(segments.begin(), segments.end(), t, [](double time, const CompositionSegment& s) {
        return time < s.target.start.seconds();
    });
    if (it == segments.begin()) return nullptr;
    --it;
    return t < it->target.end().seconds() ? &*it : nullptr;
}

void CompositionTrack::splitAt(std::int64_t tick) {
    // Segments never overlap: only the last one that starts before the tick can span it.
    const Segments& shared = *segments_;
    const auto from = firstFrom(shared, tick);
    if (from == shared.begin()) return;
    const auto i = static_cast<std::size_t>(from - shared.begin()) - 1;
    const std::int64_t a = ticks(shared[i].target.start), b = ticks(shared[i].target.end());
    // A tick on an edge or in a gap needs no cut, and returning here leaves a shared list
    // uncopied.
    if (tick <= a || tick >= b) return;
    Segments& segments = writable();
    CompositionSegment& s = segments[i];
    const std::int64_t sourceLength = ticks(s.source.duration);
    // Cuts the source in the same proportion as the target: 100–200 playing 50 source ticks, cut
    // at 130, gives 30 × 50 / 100 = 15 to the head and 35 to the tail.
    const std::int64_t sourceCut = mulDivRounded(tick - a, sourceLength, b - a);
    CompositionSegment tail = s;
    s.target.duration = fromTicks(tick - a);
    s.source.duration = fromTicks(sourceCut);
    tail.target = {fromTicks(tick), fromTicks(b - tick)};
    tail.source = {fromTicks(ticks(s.source.start) + sourceCut), fromTicks(sourceLength - sourceCut)};
    // The insertion may move the elements, so `s` must not be used after it.
    segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
}

Result<void> CompositionTrack::insertTimeRange(MediaTimeRange sourceRange, const CompositionSource& source,
                                               MediaTime at) {
    const std::int64_t start = ticks(sourceRange.start), length = ticks(sourceRange.duration), where = ticks(at);
    if (!source.file || source.track.type != mediaType_)
        return makeError(ErrorKind::badInput, "The media can't be placed on a track of another kind.");
    if (length <= 0 || where < 0)
        return makeError(ErrorKind::badInput, "An empty stretch of media can't be placed.");
    // The track's own range, on the composition's timescale; a tick of rounding either way is allowed.
    const std::int64_t first = ticks(MediaTime::fromSeconds(source.track.range.start));
    const std::int64_t last = ticks(MediaTime::fromSeconds(source.track.range.end()));
    // For a track of 0 to 1000 ticks, an end of 1001 passes and 1002 fails.
    if (start < first - 1 || start + length > last + 1)
        return makeError(ErrorKind::badInput, "The stretch of media asked for lies outside the file's track.");

    // Inserting 40 ticks at 60 into a segment 0–100 leaves 0–60, the new 60–100 and the old rest
    // at 100–140. Past the track's end, nothing moves and a gap remains.
    splitAt(where);
    // What starts at or after `where` (a run at the end, segments being in time order) moves later; the
    // new segment goes in before it.
    Segments& segments = writable();
    const auto later = firstFrom(segments, where);
    for (auto s = later; s != segments.end(); ++s) s->target.start = fromTicks(ticks(s->target.start) + length);
    CompositionSegment segment{{fromTicks(where), fromTicks(length)}, {fromTicks(start), fromTicks(length)}, source};
    segments.insert(later, std::move(segment));
    return {};
}

void CompositionTrack::scaleTimeRange(MediaTimeRange range, MediaTime duration) {
    const std::int64_t a = ticks(range.start), b = ticks(range.end()), d = ticks(duration);
    if (b <= a || d <= 0) return;
    // After both cuts no segment straddles a or b, so the loop can treat each one as wholly
    // before, inside or after the range.
    splitAt(a);
    splitAt(b);
    const std::int64_t shift = d - (b - a);
    Segments& segments = writable();
    for (CompositionSegment& s : segments) {
        const std::int64_t s0 = ticks(s.target.start), s1 = ticks(s.target.end());
        if (s0 >= b) {
            s.target.start = fromTicks(s0 + shift);
        } else if (s0 >= a) {
            // Scales both edges rather than the length, so pieces that met still meet. Three
            // pieces of 3 ticks squeezed into 4 have inner edges near 1.33 and 2.67; however these
            // round, the lengths add up to 4. The source range stays, which changes the speed.
            const std::int64_t n0 = a + mulDivRounded(s0 - a, d, b - a);
            const std::int64_t n1 = a + mulDivRounded(s1 - a, d, b - a);
            s.target = {fromTicks(n0), fromTicks(n1 - n0)};
        }
    }
    // Pieces scaled down to nothing play no media.
    std::erase_if(segments, [](const CompositionSegment& s) { return ticks(s.target.duration) <= 0; });
}

CompositionTrack CompositionTrack::leading(std::size_t count) const {
    CompositionTrack copy(trackID_, mediaType_);
    if (count >= segments_->size()) {
        // Sharing the list is enough here, since either track detaches before changing it.
        copy.segments_ = segments_;
        return copy;
    }
    copy.segments_ = std::make_shared<Segments>(segments_->begin(), segments_->begin() + static_cast<std::ptrdiff_t>(count));
    return copy;
}

CompositionTrack* Composition::addTrack(TrackType mediaType) {
    if (mediaType == TrackType::other) return nullptr;
    tracks_.emplace_back(nextID_++, mediaType);
    return &tracks_.back();
}

CompositionTrack* Composition::track(std::int32_t trackID) {
    for (CompositionTrack& t : tracks_)
        if (t.trackID() == trackID) return &t;
    return nullptr;
}

const CompositionTrack* Composition::track(std::int32_t trackID) const {
    for (const CompositionTrack& t : tracks_)
        if (t.trackID() == trackID) return &t;
    return nullptr;
}

MediaTime Composition::duration() const {
    // The zero start is also the result when there are no tracks or all are empty.
    MediaTime longest = fromTicks(0);
    for (const CompositionTrack& t : tracks_) longest = std::max(longest, t.end());
    return longest;
}

}  // namespace lumivane::av
