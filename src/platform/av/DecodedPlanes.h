#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/Result.h"
#include "platform/av/MediaReader.h"

struct AVFrame;

namespace lumivane::av {

// A decoded picture kept as the decoder made it: 8-bit 4:2:0 Y'CbCr with the BT.709 matrix (tagged, or
// untagged from 720 lines up), limited range, no HDR transfer, shown at its own size. Such a picture is
// what an encoder of BT.709 4:2:0 takes as it is, so a frame that nothing is drawn over can go from the
// decoder to the encoder without being turned into BGRA and back. The planes share the decoder's
// buffers (nothing is copied) and carry nothing else of the decoded frame but its colour tags: no side
// data, no picture type.
//
// A value shared read-only once made; any thread.
class DecodedPlanes {
public:
    // The planes of `frame` when it is such a picture, else null.
    static std::shared_ptr<const DecodedPlanes> of(const AVFrame& frame);
    ~DecodedPlanes();
    DecodedPlanes(const DecodedPlanes&) = delete;
    DecodedPlanes& operator=(const DecodedPlanes&) = delete;

    // A frame holding the planes only (format, size, colour tags and planes set, nothing else).
    const AVFrame& frame() const { return *frame_; }
    int width() const;
    int height() const;
    // The bytes of the picture.
    std::size_t bytes() const;

private:
    DecodedPlanes() = default;
    AVFrame* frame_ = nullptr;
};

// The frame with its BGRA pixels: itself when it has them, else its planes converted as a reader
// converts them. Fails only when the frame has neither or the conversion fails. Any thread.
Result<VideoFrame> withPixels(const VideoFrame& frame);

}  // namespace lumivane::av
