#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "model/Result.h"
#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "playback/SegmentRunReader.h"

namespace lumivane {

// The sound of a composition as its audio mix plays it: every audio track's segments read from their
// files, stretched (pitch kept) where a segment plays faster or slower than its media, scaled by the
// track's volume automation and summed, as 32-bit float stereo at 48 kHz (mono media plays in both
// channels at full level). Gaps are silent; sums are not limited. The tracks of each
// block of about a third of a second are read side by side on the program's concurrent workers.
// Export, loudness measurement and playback read the timeline's sound through it.
//
// The reader copies what it needs from the composition and the mix when it is made. Threads: make it
// on any thread; read() may block (it decodes) and is called from one thread at a time; cancel() may
// be called from any thread.
class CompositionAudioReader {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channelCount = 2;

    // Reads `range` of the composition (composition seconds), or all of it (up to the end of its
    // longest track) when none is given. A mix of null plays every track at volume 1. With `onlyTrack`
    // only the audio track of that id is read (through its own levels in the mix); the others are
    // neither decoded nor mixed.
    CompositionAudioReader(const av::Composition& composition, const av::AudioMix* mix,
                           std::optional<av::TimeRange> range = std::nullopt,
                           std::optional<std::int32_t> onlyTrack = std::nullopt);
    ~CompositionAudioReader();
    CompositionAudioReader(const CompositionAudioReader&) = delete;
    CompositionAudioReader& operator=(const CompositionAudioReader&) = delete;

    // Whether the composition has any audio track (the one asked for, with `onlyTrack`).
    bool hasAudioTracks() const { return hasAudioTracks_; }
    // Frames in the range, and frames read so far.
    std::int64_t frameCount() const { return frameCount_; }
    std::int64_t position() const { return position_; }

    // The next frames of the mix (at most maxFrames; interleaved left, right) into out, which holds
    // maxFrames × 2 values; the number written, 0 at the end. Fails when a file's sound can't be read
    // or the read was cancelled.
    Result<std::size_t> read(float* out, std::size_t maxFrames);
    // Stops a read under way; every later read fails. Any thread.
    void cancel();

private:
    struct TrackPlan {
        std::vector<SegmentRun> runs;  // in time order, frames from the range start
        std::optional<av::AudioMixInputParameters> volume;
        std::size_t next = 0;                    // first run not finished
        std::unique_ptr<SegmentRunReader> open;  // reader of runs[next] once it has begun
        std::vector<float> buffer;               // its sound for the frames being read, volume applied
        std::vector<float> volumes;
    };

    // Mixes the next block of frames into block_.
    Result<void> mixBlock();
    // Whether the track sounds anywhere in the next `frames` frames after mixed_.
    bool busy(const TrackPlan& track, std::size_t frames) const;
    // The track's sound for the next `frames` frames after mixed_ into its buffer.
    Result<void> renderTrack(TrackPlan& track, std::size_t frames);

    std::vector<TrackPlan> tracks_;
    bool hasAudioTracks_ = false;
    std::int64_t startFrame_ = 0;  // the range start in frames of composition time
    std::int64_t frameCount_ = 0;
    std::int64_t position_ = 0;    // frames given out
    std::int64_t mixed_ = 0;       // frames mixed (those after position_ wait in block_)
    std::vector<float> block_;     // the last block mixed
    std::size_t blockUsed_ = 0;    // values of block_ already given out
    std::atomic<bool> cancelled_{false};
    std::mutex openLock_;          // guards the tracks' open readers against cancel()
};

}  // namespace lumivane
