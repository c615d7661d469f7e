#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/MediaRuntime.h"
#include "platform/av/MediaReader.h"
#include "platform/av/PictureScaler.h"

namespace lumivane {

// Enlarges source pictures that must grow to fill the canvas, when the timeline instruction asks for
// it, with a Lanczos filter rather than the compositor's bilinear sampling. One shared instance; it keeps
// a scaler per pair of sizes and a picture buffer ("texture") per slot and size, so steady playback at
// one size allocates nothing after the first frame. The slot keeps pictures of different uses apart
// (the compositor passes the layer's position).
//
// Cache keys: scalers "1920x1080>3840x2160"; textures "2-in-1920x1080" (the upright input) and
// "2-out-3840x2160". A cache holding more than 16 scalers or 24 textures is emptied whole before
// the next entry is stored.
//
// Thread contract: any thread; one upscale at a time (the lock is held from the cache lookups until the
// result is made). A returned picture stays valid while it is held: a texture still held by a caller is
// replaced in the cache, not overwritten.
class Upscaler {
public:
    static constexpr std::size_t maxScalers = 16;
    static constexpr std::size_t maxTextures = 24;

    static Upscaler& shared();

    // Always true: the scaler runs on the processor.
    static bool isSupported() { return true; }

    // The picture, turned upright by `orientation`, enlarged to the target size (rounded half away from
    // zero). None unless both input sides are above 1 and below their targets and the targets are at
    // most 16384.
    std::optional<av::VideoFrame> upscale(const av::VideoFrame& picture, ImageOrientation orientation, int slot,
                                          double targetWidth, double targetHeight);

    // Empties the texture cache, then the scaler cache.
    void clearCaches();

    // What the caches hold, for checks.
    std::vector<std::string> scalerKeys();
    std::vector<std::string> textureKeys();

private:
    using Buffer = std::shared_ptr<std::vector<std::uint8_t>>;
    Buffer texture(const std::string& key, std::size_t bytes);

    std::mutex lock_;
    std::map<std::string, std::unique_ptr<av::PictureScaler>> scalers_;
    std::map<std::string, Buffer> textures_;
};

}  // namespace lumivane
