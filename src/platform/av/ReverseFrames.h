#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/av/MediaFile.h"
#include "platform/av/MediaReader.h"
#include "platform/dispatch/DispatchQueue.h"

namespace lumivane {

// The pictures of one video track decoded in short chunks, for playing it backwards (and for
// forward layers drawn from decoded chunks). Each instance keeps at most three chunks; the
// neighbouring chunk in the direction of play is always requested ahead. Every live instance is
// listed in a process-wide registry, so that an instance idle for more than 2 s gives up its
// chunks as soon as another one decodes.
//
// Thread contract: frame(), forwardFrame() and chunk() may be called from any thread and block
// for at most 3 s per chunk they wait for; decoding runs on the instance's own concurrent queue.
// The instance lock is never held while waiting or decoding.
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
    using Frame = std::pair<double, av::VideoFrame>;  // presentation time, picture
    struct Chunk {
        std::shared_future<void> decoded;  // ready when the chunk's decoding has finished
        std::vector<Frame> frames;         // presentation order; guarded by the instance lock
        std::int64_t lastUsed = 0;
    };

    ReverseFrames(std::shared_ptr<const av::MediaFileInfo> asset, av::TrackInfo track, double naturalWidth,
                  double naturalHeight, PixelFormat pixelFormat, double fps, std::optional<av::VideoOutput> readSettings);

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

    // The last picture before t (reverse play), or none.
    std::optional<av::VideoFrame> frame(std::int64_t limit, double t);
    // The last picture at or before t (forward play), or none.
    std::optional<av::VideoFrame> forwardFrame(std::int64_t limit, double t);
    // The chunk for (index, limit), made and queued for decoding when missing.
    std::shared_ptr<Chunk> chunk(std::int64_t index, std::int64_t limit, double length);

    // For inspection: the chunks held now, and how many decodings were started in all.
    std::vector<Key> chunkKeys();
    std::int64_t decodesStarted() const { return decodes_.load(); }
    // Moves the last request back in time, as if the instance had been idle.
    void ageLastTouched(std::chrono::steady_clock::duration by);

    static void registerSource(const std::shared_ptr<ReverseFrames>& source);
    static std::vector<std::shared_ptr<ReverseFrames>> liveSources();

private:
    std::optional<av::VideoFrame> lookup(std::int64_t limit, double t, bool reverse);
    std::vector<Frame> decode(std::int64_t limit, double from, double to) const;
    void dropChunksIfIdle();
    DispatchQueue& decodeQueue();

    std::mutex lock_;  // guards chunks_, clock_, lastTouched_ and every chunk's frames and lastUsed
    std::map<Key, std::shared_ptr<Chunk>> chunks_;
    std::int64_t clock_ = 0;
    std::chrono::steady_clock::time_point lastTouched_{};  // the distant past until first used
    std::atomic<std::int64_t> decodes_{0};
    std::once_flag queueMade_;
    std::shared_ptr<DispatchQueue> decodeQueue_;  // concurrent, "lumivane.reverse"
};

}  // namespace lumivane
