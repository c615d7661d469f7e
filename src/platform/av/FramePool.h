#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/MediaReader.h"

namespace lumivane::av {

// Pixel buffers for pictures made again and again at one size (decoded frames, composed frames): a
// buffer comes back for reuse as soon as no picture holds it any more, so steady playback allocates
// (and the system zeroes) nothing after the first few frames. Reused pixels are not cleared: the
// caller overwrites every row. At most `keep` buffers are kept, and fewer of large pictures: no more than
// the picture budget (PictureBudget.h) allows, one at least.
//
// Any thread; frame() takes the pool's lock briefly.
class FramePool {
public:
    explicit FramePool(std::size_t keep) : keep_(keep) {}

    // A picture of that size with rows starting on 64-byte boundaries, its pixels reused or new.
    VideoFrame frame(int width, int height, double time = 0);

private:
    std::mutex lock_;
    std::size_t keep_;
    std::vector<std::shared_ptr<std::vector<std::uint8_t>>> buffers_;
};

}  // namespace lumivane::av
