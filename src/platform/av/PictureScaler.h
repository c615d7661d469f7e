#pragma once

#include <cstdint>

#include "model/Result.h"
#include "platform/av/AvHandles.h"

namespace lumivane::av {

// Resizes 8-bit BGRA premultiplied pictures of one size to another with a Lanczos filter (swscale),
// keeping the result premultiplied (no colour channel above its alpha after the filter's overshoot).
// Made for one pair of sizes and kept for reuse. One thread at a time.
class PictureScaler {
public:
    PictureScaler(int inputWidth, int inputHeight, int outputWidth, int outputHeight);
    bool valid() const { return context_ != nullptr; }

    Result<void> scale(const std::uint8_t* input, int inputBytesPerLine, std::uint8_t* output,
                       int outputBytesPerLine);

private:
    int inputWidth_, inputHeight_, outputWidth_, outputHeight_;
    SwsContextPtr context_;
};

}  // namespace lumivane::av
