#include "platform/av/FramePool.h"

#include "platform/av/PictureBudget.h"

namespace lumivane::av {

VideoFrame FramePool::frame(int width, int height, double time) {
    VideoFrame f;
    f.time = time;
    f.width = width;
    f.height = height;
    f.bytesPerLine = VideoFrame::alignedBytesPerLine(width);
    const std::size_t bytes = static_cast<std::size_t>(f.bytesPerLine) * static_cast<std::size_t>(height);
    std::lock_guard guard(lock_);
    // A buffer only the pool holds is free.
    for (auto& buffer : buffers_)
        if (buffer.use_count() == 1 && buffer->size() == bytes) {
            f.pixels = buffer;
            return f;
        }
    f.pixels = std::make_shared<std::vector<std::uint8_t>>(bytes);
    // Large pictures are kept for reuse in fewer numbers, so that a pool never holds more than the picture
    // budget's worth of buffers no one uses. Free buffers (of another size, or more than are kept) make room.
    const auto keep = static_cast<std::size_t>(picturesWithinBudget(bytes, static_cast<int>(keep_)));
    for (auto it = buffers_.begin(); it != buffers_.end() && buffers_.size() >= keep;)
        it = it->use_count() == 1 ? buffers_.erase(it) : it + 1;
    if (buffers_.size() < keep) buffers_.push_back(f.pixels);
    return f;
}

}  // namespace lumivane::av
