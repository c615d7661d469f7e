#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/av/AvHandles.h"

namespace lumivane::av {

// The picture memory of a video decoder of one or two threads (stills, frame grabbers: decoders that
// often start afresh for a few pictures), handed to it through get_buffer2 (install).
//
// Each picture is one piece of fresh anonymous memory holding its planes at the strides FFmpeg's own
// buffers have, and is recycled within the decoder as FFmpeg recycles its own. Fresh memory comes zeroed
// from the system, so, as with FFmpeg's buffers (which it zeroes itself), no picture ever shows memory the
// process used for anything else; the difference is the cost of first use. A large picture's whole 2 MB
// stretches are asked for as huge pages where the system allows: a decoder that starts afresh (a still
// of a clip) then takes a fault per 2 MB instead of one per 4 KB, and nothing clears the memory twice.
//
// Pictures the decoder gives back are kept for it; when it has taken the last one kept, another is made
// and touched on a helper thread ("lumivane.picture-memory") while it decodes, so that a decoder starting
// afresh seldom waits for memory. Decoders without direct rendering, formats this doesn't lay out
// (palettes, hardware frames, bitstreams) and other media go to FFmpeg's own.
//
// One instance may also serve several decoders of the same stream, at once or one after another (the
// passes of a reversed clip): pictures given back by one are taken by the next, which then neither
// faults in nor clears fresh memory. It then keeps at most `mostKept` pictures given back (the rest are
// unmapped), and dropKept() hands those kept back to the system.
class PictureBuffers {
public:
    PictureBuffers() = default;
    explicit PictureBuffers(std::size_t mostKept) : mostKept_(mostKept) {}
    ~PictureBuffers();
    PictureBuffers(const PictureBuffers&) = delete;
    PictureBuffers& operator=(const PictureBuffers&) = delete;

    // Before avcodec_open2; the buffers must outlive the codec context (pictures handed out may outlive both).
    void install(AVCodecContext& codec);
    // Unmaps the pictures kept for reuse (those still out come back as usual). Any thread.
    void dropKept();
    // How many pictures are kept for reuse now.
    std::size_t keptCount();

    // The size and plane offsets of a picture (bytes from the buffer's start), as FFmpeg lays it out for
    // `codec`; false for a format handled by FFmpeg's own.
    struct Layout {
        std::size_t bytes = 0;
        std::size_t offsets[4] = {};
        int linesizes[4] = {};
        int planes = 0;
    };
    static bool layoutOf(const AVCodecContext& codec, const AVFrame& frame, Layout& layout);

private:
    struct Pool;
    static int getBuffer(AVCodecContext* codec, AVFrame* frame, int flags);

    const std::size_t mostKept_ = SIZE_MAX;
    std::mutex lock_;
    Pool* pool_ = nullptr;  // pictures of one size; shared with the pictures out and the helper
};

}  // namespace lumivane::av
