#pragma once

#include <cstdint>

#include "model/Result.h"
#include "platform/av/AvHandles.h"
#include "platform/color/HdrToSdr.h"

namespace lumivane::av {

// Turns high-dynamic-range pictures (HLG and PQ) into standard-dynamic-range BT.709 BGRA while they are
// decoded, so that everything after the reader sees BT.709 only; the mapping is HdrToSdr's.
//
// The picture is converted at the size it is drawn, not its own: a 4K frame for a 1080p view is first
// scaled at 16 bits a channel (2×2 averages for exactly half the size of a 10-bit 4:2:0 frame, swscale
// otherwise), then each pixel's Y'CbCr becomes R'G'B' by the frame's own matrix and range and goes
// through the mapping's colour cube (platform/color/CubeKernels.h), in bands of rows on several threads.
// The stream's peak for PQ comes from the mastering display metadata of its frames (kept from the last
// frame that had it), else 1,000 cd/m².
//
// One thread at a time; keeps its scaler between pictures of the same shape.
class HdrConverter {
public:
    // True for pictures tagged with the HLG (ARIB STD-B67) or PQ (SMPTE ST 2084) transfer.
    static bool isHDR(const AVFrame& frame);

    // The frame at width × height into `pixels` (height rows, bytesPerLine apart, at least width × 4):
    // opaque 8-bit BGRA, BT.709.
    Result<void> convert(const AVFrame& frame, int width, int height, std::uint8_t* pixels, int bytesPerLine);

    // The mapping the frame's tags and metadata call for.
    HdrToSdr mappingFor(const AVFrame& frame);

private:
    struct Shape {
        int sourceWidth = 0, sourceHeight = 0, sourceFormat = -1, width = 0, height = 0;
        bool operator==(const Shape&) const = default;
    };

    SwsContextPtr scaler_;
    Shape shape_;
    FramePtr planes_;  // the scaled picture, 4:4:4 at 16 bits
    double masteringPeak_ = 0;
};

}  // namespace lumivane::av
