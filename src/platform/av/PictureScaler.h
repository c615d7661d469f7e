#pragma once

#include <cstdint>
#include <vector>

#include "model/Result.h"
#include "platform/av/AvHandles.h"

namespace lumivane::av {

// Resizes 8-bit BGRA premultiplied pictures of one size to another with a Lanczos filter (swscale),
// keeping the result premultiplied (no colour channel above its alpha after the filter's overshoot).
// Made for one pair of sizes and kept for reuse. One thread at a time.
//
// A large output is made in horizontal bands, one swscale context each, spread over the program's
// concurrent workers (platform/dispatch/ConcurrentFor.h); a band is clamped to alpha as soon as it is
// made. Every output row is computed from the same filters whatever the banding, so the picture is the
// same as one context would make. Pictures from 16 rows up are scaled to planar rows first (swscale's
// fast path for them) and woven into BGRA, which gives the same bytes as its packed output.
class PictureScaler {
public:
    PictureScaler(int inputWidth, int inputHeight, int outputWidth, int outputHeight);
    bool valid() const { return !bands_.empty(); }

    Result<void> scale(const std::uint8_t* input, int inputBytesPerLine, std::uint8_t* output,
                       int outputBytesPerLine);

private:
    struct Band {
        SwsContextPtr context;
        int firstRow = 0, rows = 0, chunkRows = 0;
        std::vector<std::uint8_t> planes;  // planar output: G, B, R and A scratch rows, one plane after another
    };
    int scaleRows(SwsContext* c, AVFrame* target, const AVFrame* source, int first, int rows) const;
    int scaleBand(Band& band, const AVFrame* source, AVFrame* packed, std::uint8_t* output, int outputBytesPerLine) const;

    int inputWidth_, inputHeight_, outputWidth_, outputHeight_;
    bool planar_;
    int planeStride_ = 0;
    std::vector<Band> bands_;
};

}  // namespace lumivane::av
