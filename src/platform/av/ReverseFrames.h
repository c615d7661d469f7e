#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/av/FramePool.h"
#include "platform/av/MediaFile.h"
#include "platform/av/MediaReader.h"
#include "platform/dispatch/DispatchQueue.h"

struct AVFrame;

namespace lumivane {

namespace av {
class PictureBuffers;
class VideoScaler;
}

// The pictures of one video track decoded in short chunks, for playing it backwards (and for forward
// layers drawn from decoded chunks). Every live instance is listed in a process-wide registry, so that an
// instance idle for more than 2 s gives up its chunks as soon as another one decodes, or an export starts.
//
// Chunks are decoded in passes: one decoder runs from the keyframe before a run of neighbouring chunks
// to the run's end and keeps every chunk of the run, so that a long keyframe interval is decoded once
// for several chunks instead of once for each. Going down, a run never reaches below the keyframe its
// top chunk is decoded from (the chunks below that come in a pass of their own, beside it, for the same
// work). The chunks ahead in the direction of play (below for reverse play, above for forward) are
// decoded ahead, in passes queued nearest first on up to three decoders at once.
//
// Memory: decoded pictures are kept as the decoder gives them (Y'CbCr at the source's size, about 3 MB
// a 1080p picture, 12 MB a 4K one) and turned into BGRA only when asked for, at the size asked for. An
// instance holds at most memoryLimit() bytes of them (512 MB: about 165 pictures of 1080p, 40 of 4K):
// the chunk asked for, the one before it and as many ahead as fit, a pass taking as many of those as
// its keyframe allows (fewer, longer passes decode less); a pass ahead waits until it has room. The least
// recently used chunks that are not wanted (by the last request of a limit still played) are dropped to
// make room. A request that jumps (its chunk is not there) stops the passes whose chunks it doesn't want,
// so that it never waits behind decoding for a place no longer played. The last two pictures handed out
// are kept converted (a picture shown at twice its rate is converted once). The passes' decoders
// share one picture memory: the pictures of chunks dropped and of decoders closed are taken again by the
// next pass (at most memoryLimit() bytes of them are kept for that, given back when the instance idles).
//
// Waiting: a request for live playback waits at most liveWait() (3 s) per chunk and is then answered
// from what is there (a nearby picture, or none), so that playing goes on. Every other request (exports,
// checks, stills) waits until the exact picture is there, or until it is cancelled; a chunk whose pass
// was stopped before it was whole is asked for again.
//
// Thread contract: frame(), forwardFrame() and chunk() may be called from any thread and block while
// they wait (see above); decoding runs on the instance's own concurrent queue. The instance lock is never
// held while waiting or decoding.
class ReverseFrames : public std::enable_shared_from_this<ReverseFrames> {
public:
    // How the source is decoded: 8-bit for standard sources, 10-bit otherwise. Pictures are always
    // delivered as BGRA; HLG and PQ sources come converted to BT.709 by their reader settings.
    enum class PixelFormat { yuv420p8, yuv420p10 };

    struct Key {
        std::int64_t index = 0;  // chunk number
        std::int64_t limit = 0;  // largest pixel dimension asked for
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    // A decoded picture at its presentation time, as the decoder gave it.
    struct Picture {
        double time = 0;
        std::shared_ptr<AVFrame> frame;
    };
    struct Chunk {
        std::shared_future<void> decoded;  // ready when the chunk's pictures are all in
        std::vector<Picture> frames;       // presentation order; guarded by the instance lock
        std::int64_t lastUsed = 0;
        std::size_t bytes = 0;  // of the pictures once decoded (an estimate until then)
        bool stopped = false;   // its pass stopped before the chunk was whole; guarded by the instance lock
    };
    // How a request waits for the chunks it needs.
    struct Waiting {
        // Live playback: at most liveWait() per chunk, then answered from what is there. Otherwise until
        // the exact picture is there.
        bool live = false;
        // Asked now and then while waiting for the exact picture: true gives up, and the answer is none.
        std::function<bool()> cancelled;
    };

    static constexpr std::size_t defaultMemoryLimit = 512u << 20;
    static constexpr int decoders = 3;

    ReverseFrames(std::shared_ptr<const av::MediaFileInfo> asset, av::TrackInfo track, double naturalWidth,
                  double naturalHeight, PixelFormat pixelFormat, double fps, std::optional<av::VideoOutput> readSettings);
    ~ReverseFrames();

    const std::shared_ptr<const av::MediaFileInfo> asset;
    const av::TrackInfo track;
    const double naturalWidth;
    const double naturalHeight;
    const PixelFormat pixelFormat;
    const double fps;
    const std::optional<av::VideoOutput> readSettings;

    // Chunk length in seconds for a limit: 16 frames within 0.15…0.5 s up to 2000 pixels, 8 frames
    // within 0.1…0.25 s above.
    static double chunkLength(std::int64_t limit, double fps);
    // The same for decoded pictures of `pictureBytes`, and never more pictures than a tenth of the default
    // memory limit holds (4 of 4K, at least 1), however short that makes the chunk: a pass ahead then
    // takes many short chunks where it would take three long ones, fewer passes decoding the same
    // keyframe interval again. Chunks of 1080p pictures and smaller are as above.
    static double chunkLength(std::int64_t limit, double fps, std::size_t pictureBytes);

    // The last picture before t (reverse play), or none. Without `waiting`: the exact one, however long.
    std::optional<av::VideoFrame> frame(std::int64_t limit, double t, const Waiting& waiting);
    std::optional<av::VideoFrame> frame(std::int64_t limit, double t) { return frame(limit, t, Waiting{}); }
    // The last picture at or before t (forward play), or none.
    std::optional<av::VideoFrame> forwardFrame(std::int64_t limit, double t, const Waiting& waiting);
    std::optional<av::VideoFrame> forwardFrame(std::int64_t limit, double t) { return forwardFrame(limit, t, Waiting{}); }
    // The chunk for (index, limit), made and queued for decoding when missing, with the missing chunks
    // just below it in the same pass.
    std::shared_ptr<Chunk> chunk(std::int64_t index, std::int64_t limit, double length);

    // The bytes of decoded pictures an instance keeps at most; for checks, another limit.
    std::size_t memoryLimit() const { return memoryLimit_.load(); }
    void setMemoryLimit(std::size_t bytes) { memoryLimit_.store(bytes); }

    // How long a live request waits for a chunk (3 s); checks set another.
    std::chrono::steady_clock::duration liveWait() const { return liveWait_.load(); }
    void setLiveWait(std::chrono::steady_clock::duration wait) { liveWait_.store(wait); }
    // Checks only: runs on the decoding thread before every pass decodes, to hold or slow decoding.
    void setBeforePass(std::function<void()> hook);

    // For inspection: the chunks held now, how many passes were started in all, and the bytes held.
    std::vector<Key> chunkKeys();
    std::int64_t decodesStarted() const { return decodes_.load(); }
    std::size_t bytesHeld();
    // Moves the last request back in time, as if the instance had been idle.
    void ageLastTouched(std::chrono::steady_clock::duration by);

    static void registerSource(const std::shared_ptr<ReverseFrames>& source);
    static std::vector<std::shared_ptr<ReverseFrames>> liveSources();
    // Every live instance but `except` that has been idle for more than 2 s gives up its chunks now (as
    // before work that needs the memory: another instance's decoding, an export). Any thread.
    static void dropIdleChunks(const ReverseFrames* except = nullptr);

private:
    struct Pass;
    std::optional<av::VideoFrame> lookup(std::int64_t limit, double t, bool reverse, const Waiting& waiting);
    // The chunk a request asks for, made and queued when missing, with the chunks ahead of it in the
    // direction of play queued as far as they fit; it becomes what that reader wants.
    std::shared_ptr<Chunk> request(std::int64_t index, std::int64_t limit, double length, bool reverse, bool live);
    // Waits for a chunk as the request does (see above).
    enum class Waited { usable, stopped, cancelled };  // stopped: not whole, to be asked for again
    Waited await(const Chunk& chunk, const Waiting& waiting);
    // Under lock_: makes and queues a pass for the missing run of at most `most` chunks that ends (or,
    // going up, starts) at `index`, making room for it; nothing when `index` is held. With onlyIfRoom, a
    // run the memory limit has no room for is not made (false): it waits for a later request.
    bool planLocked(std::int64_t index, std::int64_t limit, double length, bool down, std::int64_t most,
                    std::vector<std::shared_ptr<Pass>>& queued, bool onlyIfRoom = false);
    // Under lock_: drops least recently used chunks that are not wanted until `incoming` more bytes fit;
    // false when they can't. For the chunk a request asks for at `limit` (`asked`), only that limit's
    // wanted chunks are spared: another limit's don't push it past the memory limit.
    bool evictLocked(std::size_t incoming, std::int64_t limit, bool asked);
    // Under lock_: stops the passes of a limit none of whose chunks the last request at that limit wants,
    // and drops their chunks.
    void abandonUnwantedLocked(std::int64_t limit);
    bool wantedLocked(const Key& key) const;
    void decodePass(const Pass& pass);
    std::size_t pictureBytes() const;
    std::size_t naturalPictureBytes() const;
    double trackEnd() const;
    double chunkBytes(double length) const;
    double chunkLengthFor(std::int64_t limit) const;
    std::int64_t chunksAhead(double length) const;
    void readKeyframes();
    double keyframeAtOrBefore(double time) const;
    std::optional<av::VideoFrame> converted(const Picture& picture, std::int64_t limit);
    void dropChunksIfIdle();
    void start(std::vector<std::shared_ptr<Pass>> passes);
    DispatchQueue& decodeQueue();

    // Guards chunks_, clock_, lastTouched_, wanted_, askedAt_, passes_ and every chunk's frames, lastUsed, bytes.
    std::mutex lock_;
    std::map<Key, std::shared_ptr<Chunk>> chunks_;
    // By reader (a limit, and whether played live): what its last request wants, never dropped for room
    // while the reader still plays (asked for within the last few requests: a reader left for another pins
    // nothing). An export and live playback at the same limit are two readers: neither stops the other's
    // passes.
    using Reader = std::pair<std::int64_t, bool>;
    std::map<Reader, std::vector<Key>> wanted_;
    std::map<Reader, std::int64_t> askedAt_;  // by reader: clock_ at its last request
    std::vector<std::weak_ptr<Pass>> passes_;  // those queued or decoding
    std::once_flag keyframesRead_;
    std::vector<double> keyframes_;  // from the file's index, read once
    std::int64_t clock_ = 0;
    std::chrono::steady_clock::time_point lastTouched_{};  // the distant past until first used
    std::atomic<std::int64_t> decodes_{0};
    std::atomic<std::size_t> memoryLimit_{defaultMemoryLimit};
    std::atomic<std::size_t> measuredPictureBytes_{0};
    std::atomic<std::chrono::steady_clock::duration> liveWait_{std::chrono::seconds(3)};
    std::mutex beforePassLock_;
    std::function<void()> beforePass_;
    std::once_flag queueMade_;
    std::shared_ptr<DispatchQueue> decodeQueue_;  // concurrent, "lumivane.reverse"
    const std::shared_ptr<av::PictureBuffers> pictureMemory_;  // the passes' decoders'

    // Pictures turned into BGRA, one at a time, and the last few kept.
    std::mutex convertLock_;
    std::unique_ptr<av::VideoScaler> scaler_;
    struct Converted {
        std::shared_ptr<AVFrame> frame;  // held, so that no other picture can take its place
        std::int64_t limit;
        av::VideoFrame picture;
    };
    std::vector<Converted> convertedLately_;
    av::FramePool convertedPool_;
};

}  // namespace lumivane
