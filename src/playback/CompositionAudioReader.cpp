/*
 * Turns a composition's audio tracks into one stream of mixed stereo frames. The constructor cuts
 * the segments to the range and joins them into runs per track. read() hands out frames from
 * block_ and calls mixBlock() when that is used up; mixBlock() has renderTrack() fill the buffers
 * of the sounding tracks concurrently, then sums them itself. Each worker changes only its own
 * track and merely reads mixed_, which moves on once the sum is complete.
 */
#include "playback/CompositionAudioReader.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/ConcurrentFor.h"

namespace lumivane {

namespace {

std::int64_t frameOf(const av::MediaTime& t) { return t.valueIn(CompositionAudioReader::sampleRate); }

std::int64_t framesOf(double seconds) { return std::llround(seconds * CompositionAudioReader::sampleRate); }

// Frames mixed at a time: the tracks are read side by side for this long before their sound is summed.
constexpr std::int64_t blockFrames = 16384;

Error cancelledRead() { return makeError(ErrorKind::cancelled, "Reading the timeline's sound was cancelled."); }

}  // namespace

CompositionAudioReader::CompositionAudioReader(const av::Composition& composition, const av::AudioMix* mix,
                                               std::optional<av::TimeRange> range,
                                               std::optional<std::int32_t> onlyTrack) {
    const av::TimeRange span = range.value_or(av::TimeRange{0, composition.duration().seconds()});
    startFrame_ = framesOf(span.start);
    // Both ends are rounded on the composition's frame grid and then subtracted, so two ranges
    // that share an end neither overlap nor leave a gap. A range that ends before it starts counts
    // as empty.
    frameCount_ = std::max<std::int64_t>(0, framesOf(span.end()) - startFrame_);

    for (const av::CompositionTrack& track : composition.tracks()) {
        if (track.mediaType() != av::TrackType::audio || (onlyTrack && track.trackID() != *onlyTrack)) continue;
        hasAudioTracks_ = true;
        TrackPlan plan;
        if (mix)
            if (const av::AudioMixInputParameters* volume = mix->parameters(track.trackID())) plan.volume = *volume;

        for (const av::CompositionSegment& segment : track.segments()) {
            std::int64_t a = frameOf(segment.target.start) - startFrame_;
            std::int64_t b = frameOf(segment.target.end()) - startFrame_;
            double sa = segment.source.start.seconds();
            double sb = segment.source.end().seconds();
            // Past this test b - a and frameCount_ are positive, which the divisions below rely
            // on.
            if (b <= a || b <= 0 || a >= frameCount_ || !segment.media.file) continue;
            // Only the part inside the range, its source cut in proportion.
            if (a < 0) {
                // With a = -48000, b = 48000 and source 0 to 4 s, half the segment lies before the
                // range, so sa becomes 2 s.
                sa += (sb - sa) * double(-a) / double(b - a);
                a = 0;
            }
            if (b > frameCount_) {
                // Uses the sa and a already trimmed above. Continuing that example with a range of
                // 24000 frames, sb drops by 2 × 24000 / 48000 to 3 s.
                sb -= (sb - sa) * double(b - frameCount_) / double(b - a);
                b = frameCount_;
            }
            const std::string& path = segment.media.file->path;
            const int stream = segment.media.track.streamIndex;
            // A segment that follows the last one without a break in both timeline and source
            // joins its run, so one reader carries on across the cut. The source may differ by
            // less than a microsecond, about 0.05 of a frame.
            const bool continues = !plan.runs.empty() && plan.runs.back().path == path &&
                                   plan.runs.back().streamIndex == stream &&
                                   plan.runs.back().targetStart + plan.runs.back().targetFrames() == a &&
                                   std::abs(plan.runs.back().sourceEnd - sa) < 1e-6;
            if (!continues) plan.runs.push_back(SegmentRun{path, stream, segment.media.track.channels == 1, sa, sa, a, {}});
            SegmentRun& run = plan.runs.back();
            run.sourceEnd = sb;
            // Source lengths are differences of positions rounded from the run's start, so
            // rounding errors don't add up. Three pieces of 10.4 frames end at 10, 21 and 31 and
            // get 10, 11 and 10 frames; rounded singly they would lose one.
            run.pieces.push_back({b - a, framesOf(sb - run.sourceStart) - framesOf(sa - run.sourceStart)});
        }
        if (!plan.runs.empty()) tracks_.push_back(std::move(plan));
    }
}

CompositionAudioReader::~CompositionAudioReader() = default;

void CompositionAudioReader::cancel() {
    cancelled_ = true;
    // The lock keeps renderTrack() from destroying a reader while it is being cancelled here. The
    // flag is set first so that a pull that fails because of this is reported as a cancellation.
    std::lock_guard guard(openLock_);
    for (TrackPlan& track : tracks_)
        if (track.open) track.open->cancel();
}

Result<std::size_t> CompositionAudioReader::read(float* out, std::size_t maxFrames) {
    if (cancelled_) return cancelledRead();
    std::size_t given = 0;
    while (given < maxFrames && position_ < frameCount_) {
        // block_ and blockUsed_ count values, not frames. Both start at 0, so the first read mixes
        // a block as well.
        if (blockUsed_ == block_.size()) {
            if (auto mixed = mixBlock(); !mixed) return mixed.error();
        }
        const std::size_t n = std::min((block_.size() - blockUsed_) / channelCount, maxFrames - given);
        std::copy_n(block_.begin() + std::ptrdiff_t(blockUsed_), n * channelCount, out + given * channelCount);
        blockUsed_ += n * channelCount;
        given += n;
        position_ += std::int64_t(n);
    }
    return given;
}

Result<void> CompositionAudioReader::mixBlock() {
    const std::size_t n = std::size_t(std::min<std::int64_t>(frameCount_ - mixed_, blockFrames));
    block_.assign(n * channelCount, 0.0f);
    blockUsed_ = 0;

    std::vector<TrackPlan*> sounding;
    for (TrackPlan& track : tracks_)
        if (busy(track, n)) sounding.push_back(&track);
    std::vector<Result<void>> results(sounding.size());
    runConcurrently(int(sounding.size()),
                    [&](int i) { results[std::size_t(i)] = renderTrack(*sounding[std::size_t(i)], n); });
    for (std::size_t i = 0; i < sounding.size(); ++i) {
        if (!results[i]) {
            // Drops the partly summed block, so none of it can be given out.
            block_.clear();
            return cancelled_ ? cancelledRead() : results[i].error();
        }
        const float* buffer = sounding[i]->buffer.data();
        for (std::size_t k = 0; k < n * channelCount; ++k) block_[k] += buffer[k];
    }
    mixed_ += std::int64_t(n);
    return {};
}

// Finished runs lie before next, so the next run's start alone decides; a run begun in an earlier
// block passes too.
bool CompositionAudioReader::busy(const TrackPlan& track, std::size_t frames) const {
    return track.next < track.runs.size() && track.runs[track.next].targetStart < mixed_ + std::int64_t(frames);
}

Result<void> CompositionAudioReader::renderTrack(TrackPlan& track, std::size_t frames) {
    const std::int64_t from = mixed_;
    const std::int64_t to = mixed_ + std::int64_t(frames);
    track.buffer.assign(frames * channelCount, 0.0f);
    while (track.next < track.runs.size()) {
        const SegmentRun& run = track.runs[track.next];
        const std::int64_t runEnd = run.targetStart + run.targetFrames();
        if (run.targetStart >= to) break;
        if (!track.open) {
            // Made outside the lock so that cancel() doesn't wait for it; only storing the pointer
            // needs the lock. The pull below holds no lock either, so cancel() can reach a reader
            // at work.
            auto reader = std::make_unique<SegmentRunReader>(run, sampleRate);
            std::lock_guard guard(openLock_);
            track.open = std::move(reader);
        }
        const std::int64_t a = std::max(from, run.targetStart);
        const std::int64_t b = std::min(to, runEnd);
        if (b > a) {
            auto pulled = track.open->pull(track.buffer.data() + (a - from) * channelCount, std::size_t(b - a));
            if (!pulled) return pulled.error();
        }
        // The run goes on into the next block, so its reader stays open and keeps its place.
        if (b < runEnd) break;
        std::lock_guard guard(openLock_);
        track.open.reset();
        ++track.next;
    }

    if (track.volume) {
        track.volumes.resize(frames);
        // Volume automation is in composition time, so the range's start is added back to the
        // frame position.
        track.volume->volumes(double(startFrame_ + from) / sampleRate, sampleRate, track.volumes.data(), frames);
        for (std::size_t i = 0; i < frames; ++i) {
            track.buffer[2 * i] *= track.volumes[i];
            track.buffer[2 * i + 1] *= track.volumes[i];
        }
    }
    return {};
}

}  // namespace lumivane
