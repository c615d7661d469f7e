#include "platform/av/FramePool.h"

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
    if (buffers_.size() < keep_) {
        buffers_.push_back(f.pixels);
    } else {
        // Make room by forgetting a free buffer of another size.
        for (auto& buffer : buffers_)
            if (buffer.use_count() == 1) {
                buffer = f.pixels;
                break;
            }
    }
    return f;
}

}  // namespace lumivane::av
