#include "platform/av/PictureScaler.h"

#include <algorithm>

#include "platform/av/AvError.h"

namespace lumivane::av {

PictureScaler::PictureScaler(int inputWidth, int inputHeight, int outputWidth, int outputHeight)
    : inputWidth_(inputWidth), inputHeight_(inputHeight), outputWidth_(outputWidth), outputHeight_(outputHeight) {
    if (inputWidth > 0 && inputHeight > 0 && outputWidth > 0 && outputHeight > 0)
        context_.reset(sws_getContext(inputWidth, inputHeight, AV_PIX_FMT_BGRA, outputWidth, outputHeight,
                                      AV_PIX_FMT_BGRA, SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                      nullptr, nullptr));
}

Result<void> PictureScaler::scale(const std::uint8_t* input, int inputBytesPerLine, std::uint8_t* output,
                                  int outputBytesPerLine) {
    if (!context_) return makeError(ErrorKind::unsupported, "Pictures of this size can't be scaled.");
    const std::uint8_t* sources[4] = {input, nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {inputBytesPerLine, 0, 0, 0};
    std::uint8_t* targets[4] = {output, nullptr, nullptr, nullptr};
    const int targetStrides[4] = {outputBytesPerLine, 0, 0, 0};
    const int rows = sws_scale(context_.get(), sources, sourceStrides, 0, inputHeight_, targets, targetStrides);
    if (rows <= 0) return avError(rows < 0 ? rows : AVERROR_BUG, "Couldn't scale a picture");
    for (int y = 0; y < outputHeight_; ++y) {
        std::uint8_t* p = output + static_cast<std::ptrdiff_t>(y) * outputBytesPerLine;
        for (int x = 0; x < outputWidth_; ++x, p += 4)
            for (int c = 0; c < 3; ++c) p[c] = std::min(p[c], p[3]);
    }
    return {};
}

}  // namespace lumivane::av
