#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "model/Result.h"
#include "platform/av/MediaFile.h"
#include "platform/av/MediaTime.h"

namespace lumivane::av {

// Where a segment's media comes from: one track of one opened file.
struct CompositionSource {
    std::shared_ptr<const MediaFileInfo> file;
    TrackInfo track;
};

// A stretch of a composition track that plays a stretch of source media: the source range is played
// evenly over the target range (slower or faster when their lengths differ). Times are on the
// composition's timescale.
struct CompositionSegment {
    MediaTimeRange target;  // composition time
    MediaTimeRange source;  // the source track's own time
    CompositionSource media;

    // The source second shown at composition second t (t inside target).
    double sourceTime(double t) const;
};

// One track of a composition: segments in time order that never overlap; the time between them is
// empty. A value: copies are independent (they share their segments until one of them changes, so a
// copy costs no more than a pointer; a track is changed on one thread only, while it is being made).
class CompositionTrack {
public:
    CompositionTrack(std::int32_t trackID, TrackType mediaType) : trackID_(trackID), mediaType_(mediaType) {}
    CompositionTrack(const CompositionTrack&) = default;
    CompositionTrack& operator=(const CompositionTrack&) = default;
    // Moves share too: a moved-from track still holds its segments.
    CompositionTrack(CompositionTrack&& other) noexcept
        : trackID_(other.trackID_), mediaType_(other.mediaType_), segments_(other.segments_) {}
    CompositionTrack& operator=(CompositionTrack&& other) noexcept {
        trackID_ = other.trackID_;
        mediaType_ = other.mediaType_;
        segments_ = other.segments_;
        return *this;
    }

    std::int32_t trackID() const { return trackID_; }
    TrackType mediaType() const { return mediaType_; }
    const std::vector<CompositionSegment>& segments() const { return *segments_; }
    // The end of the last segment (0 when empty).
    MediaTime end() const;
    // The segment that plays at composition second t (start ≤ t < end), or null.
    const CompositionSegment* segmentAt(double t) const;

    // Inserts the source range of the source's track at composition time `at`: everything at or after
    // `at` moves later by the range's length (a segment that spans `at` is split). Fails, changing
    // nothing, when the range is empty, reaches outside the source track's own range, the source is of
    // another media type, or `at` is negative.
    Result<void> insertTimeRange(MediaTimeRange sourceRange, const CompositionSource& source, MediaTime at);
    // Plays what lies in `range` over `duration` instead: the media there is slowed down or sped up,
    // and everything after the range moves by the change of length. Nothing for an empty range or a
    // duration that is not positive.
    void scaleTimeRange(MediaTimeRange range, MediaTime duration);
    // A copy (same id and type) holding only the first `count` segments (all of them when it has fewer).
    CompositionTrack leading(std::size_t count) const;

private:
    void splitAt(std::int64_t tick);

    std::int32_t trackID_;
    TrackType mediaType_;
    // The segments, made this track's own before they change.
    std::vector<CompositionSegment>& writable();

    using Segments = std::vector<CompositionSegment>;
    std::shared_ptr<Segments> segments_ = std::make_shared<Segments>();
};

// Tracks of source media laid out on one timeline, the editor's counterpart of a mutable media
// composition. Built on one thread, then shared read-only (any thread) once built.
class Composition {
public:
    // A new empty track of the media type; ids are chosen here, 1 upwards. Video or audio only (null
    // otherwise). The pointer stays valid as long as the composition.
    CompositionTrack* addTrack(TrackType mediaType);
    CompositionTrack* track(std::int32_t trackID);
    const CompositionTrack* track(std::int32_t trackID) const;
    const std::deque<CompositionTrack>& tracks() const { return tracks_; }
    // The end of the longest track.
    MediaTime duration() const;

private:
    std::deque<CompositionTrack> tracks_;  // a deque: tracks handed out stay where they are
    std::int32_t nextID_ = 1;
};

}  // namespace lumivane::av
