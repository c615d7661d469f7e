#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/av/MediaFile.h"
#include "platform/av/MediaReader.h"
#include "platform/dispatch/DispatchQueue.h"

namespace lumivane {

// The reversed-frame source of one video track: decodes the track backwards in chunks for
// reversed clips. Made lazily by the media store for an opened file; every live source is
// listed in a process-wide registry that playback walks to trim memory.
class ReverseFrames {
public:
    enum class PixelFormat { yuv420p8, yuv420p10 };  // 8-bit for standard sources, 10-bit otherwise

    using Key = std::int64_t;  // chunk index
    struct Chunk {
        std::vector<av::VideoFrame> frames;  // decoded pictures of one chunk
        std::int64_t lastUse = 0;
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
    const std::shared_ptr<DispatchQueue> decodeQueue;  // concurrent, "lumivane.reverse"

    std::mutex lock;  // guards chunks, clock and lastTouched
    std::map<Key, Chunk> chunks;
    std::int64_t clock = 0;
    std::chrono::steady_clock::time_point lastTouched{};  // the distant past until first used

    // Every live source, held weakly. Takes the registry's own lock.
    static void registerSource(const std::shared_ptr<ReverseFrames>& source);
    static std::vector<std::shared_ptr<ReverseFrames>> liveSources();
};

}  // namespace lumivane
