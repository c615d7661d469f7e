#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/Result.h"

namespace RubberBand {
class RubberBandStretcher;
}

namespace lumivane {

namespace av {
class MediaReader;
}

// A stretch of one composition track whose segments play one source file without a break: each
// segment follows the previous one both on the track and in the source (a clip at one speed is one
// segment; a speed ramp is many). Frames are at the reader's rate.
struct SegmentRun {
    struct Piece {
        std::int64_t targetFrames = 0;  // frames it fills on the track
        std::int64_t sourceFrames = 0;  // frames of source it plays
    };

    std::string path;
    int streamIndex = -1;
    bool mono = false;       // the track has one channel: it plays in both
    double sourceStart = 0;  // seconds in the file's own time
    double sourceEnd = 0;
    std::int64_t targetStart = 0;  // first frame it fills
    std::vector<Piece> pieces;

    std::int64_t targetFrames() const;
    // True when some piece plays faster or slower than its source (beyond a frame of rounding).
    bool stretched() const;
};

// The sound of one segment run, in order, at `sampleRate` in stereo. Pieces that change speed keep
// their pitch: the run goes through Rubber Band stretchers (one per channel of the source, run side by
// side on the program's concurrent workers) whose time ratio follows the pieces; runs at normal speed
// are copied as they are. Mono sources play in both channels. The output is exactly the run's target
// length (silence where the file's sound ends early).
//
// Threads: pull() may block (it decodes) and is called from one thread at a time; cancel() from any.
class SegmentRunReader {
public:
    SegmentRunReader(SegmentRun run, int sampleRate);
    ~SegmentRunReader();
    SegmentRunReader(const SegmentRunReader&) = delete;
    SegmentRunReader& operator=(const SegmentRunReader&) = delete;

    // Writes the next `frames` frames (interleaved stereo) to out. Fails when the file's sound can't be
    // read; past the run's end it writes silence.
    Result<void> pull(float* out, std::size_t frames);
    std::int64_t remaining() const { return run_.targetFrames() - given_; }
    void cancel();

private:
    Result<void> open();
    // More source into the stretchers, up to the current piece's end.
    Result<void> feed();
    Result<bool> readSource();  // false at the end of the source
    // Takes what every stretcher has ready into output_.
    void retrieve();

    SegmentRun run_;
    int rate_;
    bool stretched_;
    int sourceChannels_;  // 1 or 2: channels read from the file
    std::unique_ptr<av::MediaReader> reader_;
    std::vector<std::unique_ptr<RubberBand::RubberBandStretcher>> stretchers_;  // one per source channel
    bool opened_ = false;
    bool sourceEnded_ = false;
    bool finalSent_ = false;
    std::vector<float> source_;        // decoded, interleaved in the source's channels, not yet used
    std::size_t sourceUsed_ = 0;       // frames of source_ already used
    std::size_t piece_ = 0;            // piece being fed
    std::int64_t pieceFed_ = 0;        // source frames of that piece fed so far
    std::int64_t toDiscard_ = 0;       // stretcher output before the sound's start
    std::vector<float> output_;        // stretched stereo frames ready to give, from outputUsed_ on
    std::size_t outputUsed_ = 0;       // values of output_ already given
    std::vector<float> planes_[2];     // scratch: one channel each, for the stretchers
    std::int64_t given_ = 0;
};

}  // namespace lumivane
