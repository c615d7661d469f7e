#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "platform/av/Composition.h"
#include "platform/av/CompositionFrameSource.h"
#include "platform/av/VideoComposition.h"

namespace lumivane::av {

// What a Player plays: a built composition with its video composition, composed ahead into a small
// ring of frames on the frame source's queue ("lumivane.compositor"), and the video output the viewer
// pulls frames from. Frame n shows from n × frame duration until frame n + 1. Its frames are composed
// for live playback (CompositionFrameSource::Options::live, whatever the options given say), from
// decoders of paced threads (StreamDecoder::paced) unless the options give a number.
//
// Threads: main thread only, except that composed frames arrive on the compositor's queue and are
// announced on the main thread (onFrame). Nothing here waits for decoding: a frame that is not composed
// yet is simply not there.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
public:
    struct Frame {
        VideoFrame picture;
        double displayTime = 0;  // item seconds at which it starts showing
    };

    static std::shared_ptr<PlayerItem> make(std::shared_ptr<const Composition> composition,
                                            VideoComposition videoComposition,
                                            CompositionFrameSource::Options options = {});
    ~PlayerItem();
    PlayerItem(const PlayerItem&) = delete;
    PlayerItem& operator=(const PlayerItem&) = delete;

    const std::shared_ptr<const Composition>& composition() const { return composition_; }
    const VideoComposition& videoComposition() const { return videoComposition_; }
    // What a new look does with the frames made in the old one.
    enum class Composed {
        remake,  // dropped, and those last asked for asked for again: a standing picture shows the look
        drop,    // dropped, nothing asked for: the caller is about to seek
        keep,    // kept, to play out until the first one in the new look follows them; those still being
                 // made are asked for anew. Made again, the frames made already would take the readers
                 // back to pictures they have passed, which they read again from a keyframe meanwhile.
                 // (A new frame rate or size remakes them.)
    };
    // A new look on the same media: frames made from now on use it.
    void setVideoComposition(VideoComposition videoComposition, Composed composed = Composed::remake);

    // Item seconds at which playing forward stops (the loop end); none: the end of the item.
    void setForwardPlaybackEnd(std::optional<double> end) { forwardEnd_ = end; }
    const std::optional<double>& forwardPlaybackEnd() const { return forwardEnd_; }
    double duration() const;      // the composition's length
    double playbackEnd() const;   // forward end or duration
    double frameDuration() const;
    std::int64_t frameIndex(double time) const;

    // Asks for the frames that play from `time` on: the one showing then and, while playing, the ones
    // after it up to the ring's size. Frames before it are let go of.
    void prefetch(double time, bool playing);
    // Drops every frame and request (a seek): frames of earlier requests are ignored when they arrive.
    void restart();
    // Whether the frame showing at `time` has been composed (or could not be).
    bool isComposed(double time) const;

    // --- The video output ------------------------------------------------------------------------
    // Whether a frame for `time` is there that this output has not handed out yet.
    bool hasNewFrame(double time) const;
    // The newest composed frame showing at or before `time`; none when there is none.
    std::optional<Frame> copyFrame(double time);

    // Called on the main thread after each frame arrives.
    std::function<void()> onFrame;

    // Frames composed so far (checks and benchmarks).
    std::int64_t composedCount() const;
    // How many times this item's track readers have opened a file and moved to a time (checks).
    int readerSeeks() const;
    // The most decoding threads any of its track readers' decoders has (checks).
    int readerThreads() const;

    // For an item made anew after an edit: its frames are read with `previous`'s track readers where
    // their files are unchanged (CompositionFrameSource::takeReadersFrom), taken over before its first
    // read, once `previous` has finished the reads it has begun. The frames still queued on `previous`
    // are cancelled: let go of it (it would open readers afresh to read again). Main thread, before this
    // item composes anything.
    void takeReadersFrom(PlayerItem& previous);

private:
    PlayerItem(std::shared_ptr<const Composition> composition, VideoComposition videoComposition,
               CompositionFrameSource::Options options);
    void request(std::int64_t index);
    // Cancels the frames asked for and not made yet; those made stay.
    void dropRequests();
    void releaseSource();

    std::shared_ptr<const Composition> composition_;
    VideoComposition videoComposition_;
    const CompositionFrameSource::Options options_;
    std::shared_ptr<CompositionFrameSource> source_;
    std::optional<double> forwardEnd_;
    std::int64_t frameCount_ = 0;
    std::optional<std::int64_t> lastCopied_;
    std::optional<std::pair<double, bool>> lastPrefetch_;  // (time, playing) of the last prefetch

    // Shared with the compositor's queue.
    struct Ring {
        std::mutex lock;
        std::uint64_t generation = 0;
        std::map<std::int64_t, std::optional<VideoFrame>> frames;  // none: the frame could not be made
        std::set<std::int64_t> requested;
        std::int64_t composed = 0;
    };
    std::shared_ptr<Ring> ring_ = std::make_shared<Ring>();
};

}  // namespace lumivane::av
