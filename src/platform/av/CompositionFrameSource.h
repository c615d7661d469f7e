#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "model/Result.h"
#include "platform/av/Composition.h"
#include "platform/av/TrackFrameReader.h"
#include "platform/av/VideoComposition.h"

namespace lumivane {
class DispatchQueue;
}

namespace lumivane::av {

// The pictures of a built composition, frame by frame: for an output time it finds the segment of every
// track the instruction needs, reads that segment's picture from the track's own sequential reader, and
// hands the pictures to the video composition's compositor. Playback and export both pull frames from
// one of these; make a new one for each new composition (a frozen snapshot: nothing here changes it).
//
// Reading in play order is cheap: each track's reader decodes forward and seeks only on a
// discontinuity. The tracks of one frame are read at the same time, on the reading queue
// "lumivane.frame-read", and while a frame is composed the next frame's pictures are already read.
//
// HLG and PQ media arrive converted to BT.709 (HdrConverter.h). A track whose picture can't be read
// at some time simply has none in the request (the compositor leaves its layer out); the frame is still
// made.
//
// The pictures read for the last two output times are kept, so that those frames can be composed again
// (under a new look, see withVideoComposition) without moving the readers; fewer when they would take
// more than a picture budget, none without Options::keepPictures.
//
// Threads: frame() may be called from any thread, one call at a time (calls are serialised by a lock);
// it blocks while decoding and composing. Reading is serialised with the sources made by
// withVideoComposition too; composing is not.
// requestFrame() and cancelAllPending() may be called from any thread and return at once.
class CompositionFrameSource {
public:
    struct Options {
        // The largest width or height of decoded source pictures (larger ones are scaled down, keeping
        // their shape); 0 = no limit.
        int sourceLimit = 0;
        // Whether the next frame's pictures are read while a frame is composed (for playing and
        // exporting; a source asked for single stills has no use for them).
        bool readAhead = true;
        // Whether the pictures read for the last output times are kept to compose those frames again
        // (see below). A source whose frames go one by one to the encoder of very large pictures keeps
        // none, so that a picture goes back to its decoder once the encoder is done with it.
        bool keepPictures = true;
        // Decoding threads per track reader, as StreamDecoder::open takes them (0: as many as suit the
        // machine, for exporting; StreamDecoder::paced for playing; a few pictures from a keyframe are
        // read on two, which overlap much of the catching up for little more processor time than one).
        int decoderThreads = 0;
        // Whether large source pictures are converted in bands on several threads (for playing; a
        // source for stills converts a picture per track now and then, and a scaler set up for bands
        // costs more than it saves on one).
        bool convertInBands = true;

        // Source pictures of more pixels than this come as their decoded planes where they can
        // (TrackFrameReader.h): frames composed from them may carry no pixels, only planes, for an
        // encoder to take as they are. 0 = always as pixels.
        std::int64_t planesPast = 0;

        // Frames for live playback (CompositionRequest::live): a picture that takes long may give way to
        // a nearby one. Off for every other use, whose frames are exact.
        bool live = false;

        friend bool operator==(const Options&, const Options&) = default;
    };

    CompositionFrameSource(std::shared_ptr<const Composition> composition, VideoComposition videoComposition,
                           Options options);
    ~CompositionFrameSource();
    CompositionFrameSource(const CompositionFrameSource&) = delete;
    CompositionFrameSource& operator=(const CompositionFrameSource&) = delete;

    // A source of the same composition and options that draws with another video composition: a new look
    // on the same media. It takes over this source's track readers where they stand, its reads ahead and
    // the pictures it kept, so that a frame composed a moment ago comes again under the new look with
    // exactly the pictures a fresh read would give, and without decoding. The two share these from now on
    // (reading for one frame at a time between them): let go of this one. Any thread; it waits for nothing.
    std::unique_ptr<CompositionFrameSource> withVideoComposition(VideoComposition videoComposition) const;

    // Before its first frame, this source takes over `previous`'s track readers (with their decoders,
    // standing where they are) instead of opening the files again: for a source made anew for a changed
    // project over the same media. A reader whose file changed on disk since it opened it is left behind;
    // nothing is taken from a source of other options. `previous` keeps working but opens readers afresh
    // (let go of it). Any thread; it waits for nothing.
    void takeReadersFrom(const CompositionFrameSource& previous);

    const Composition& composition() const { return *composition_; }
    const VideoComposition& videoComposition() const { return videoComposition_; }
    int renderWidth() const;
    int renderHeight() const;
    // Output frame n starts at n × frame duration; there are as many as start before the composition's
    // (or the instruction's, when longer) end.
    double frameTime(std::int64_t n) const;
    std::int64_t frameCount() const;

    // The composed picture (BGRA, premultiplied, renderWidth × renderHeight; or only planes, see
    // Options::planesPast) at composition second `time`. Fails only when the compositor can't draw at
    // all (no instruction, no output size).
    Result<VideoFrame> frame(double time);
    // The same, given up (failing as cancelled) where the compositor can once `abandoned` says so.
    Result<VideoFrame> frame(double time, std::function<bool()> abandoned);

    // The same, composed later on this source's serial queue "lumivane.compositor"; the completion runs
    // there. Requests still queued when cancelAllPending() is called complete with a cancelled error;
    // one already being composed stops early where the compositor can (then completing cancelled too)
    // or finishes normally.
    void requestFrame(double time, std::function<void(Result<VideoFrame>)> completion);
    void cancelAllPending();

    // How many times the track readers have opened a file and moved to a time (checks and benchmarks).
    // Waits for pictures being read.
    int readerSeeks() const;
    // The most decoding threads any of its track readers' open decoders has (checks and benchmarks).
    // Waits for pictures being read.
    int readerThreads() const;

private:
    std::shared_ptr<const Composition> composition_;
    const VideoComposition videoComposition_;
    const Options options_;

    // The pictures of one output time, being read on the reading queue (one read per track).
    struct Reads {
        double time = 0;
        std::vector<std::int32_t> tracks;  // the tracks the instruction asked for
        std::vector<std::pair<std::int32_t, std::future<std::optional<VideoFrame>>>> pictures;
    };
    // The pictures read for one output time.
    struct Read {
        double time = 0;
        std::vector<std::int32_t> tracks;
        std::vector<std::pair<std::int32_t, VideoFrame>> pictures;
    };
    // The track readers and what they have read, shared by a source and the ones made from it.
    struct Reading {
        std::mutex lock;  // one frame's reading at a time; guards the rest
        std::map<std::int32_t, std::unique_ptr<TrackFrameReader>> readers;
        std::optional<Reads> ahead;  // the next frame's pictures, read while the last one was composed
        std::deque<Read> kept;       // the last output times' pictures, oldest first
        std::shared_ptr<Reading> previous;  // another source's, whose readers this one takes over
        ~Reading();                  // waits for the reads ahead, which use the readers
        void finishReads();
        const Read* recall(double time, const std::vector<std::int32_t>& tracks) const;
        void keep(Read read);
        void takeOverPrevious();
    };
    CompositionFrameSource(std::shared_ptr<const Composition> composition, VideoComposition videoComposition,
                           Options options, std::shared_ptr<Reading> reading);
    Result<VideoFrame> compose(double time, std::function<bool()> abandoned);
    Reads startReads(double time);
    // The pictures of every required track at `time`, from those kept, read ahead or read now; while
    // they are being read, this thread runs `meanwhile` (not when they were kept).
    std::vector<std::pair<std::int32_t, VideoFrame>> pictures(double time, const std::function<void()>& meanwhile);
    static DispatchQueue& readQueue();  // "lumivane.frame-read", shared by every frame source

    std::mutex frameLock_;  // one frame at a time
    std::shared_ptr<Reading> reading_;

    std::mutex generationLock_;
    std::int64_t generation_ = 0;
    std::shared_ptr<DispatchQueue> queue_;  // made on the first request
};

}  // namespace lumivane::av
