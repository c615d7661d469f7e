#include "platform/av/PictureScaler.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/av/AvError.h"

namespace lumivane::av {

namespace {

// Large pictures are scaled in row slices on up to this many of swscale's own threads.
constexpr unsigned maxScaleThreads = 8;

void keepBuffer(void*, std::uint8_t*) {}

// A frame over the caller's picture; the frame neither copies nor frees it.
FramePtr wrapPicture(const std::uint8_t* pixels, int bytesPerLine, int width, int height) {
    FramePtr frame(av_frame_alloc());
    if (!frame) return frame;
    auto* data = const_cast<std::uint8_t*>(pixels);
    frame->buf[0] = av_buffer_create(data, static_cast<std::size_t>(bytesPerLine) * height, keepBuffer, nullptr, 0);
    if (!frame->buf[0]) return FramePtr();
    frame->data[0] = data;
    frame->linesize[0] = bytesPerLine;
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_BGRA;
    return frame;
}

// No colour channel above its pixel's alpha, a pixel at a time as one word (which the compiler vectorises).
void clampToAlpha(std::uint8_t* row, int width) {
    for (int x = 0; x < width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        const std::uint32_t a = v >> 24;
        const std::uint32_t b = std::min(v & 0xffu, a), g = std::min((v >> 8) & 0xffu, a),
                            r = std::min((v >> 16) & 0xffu, a);
        v = a << 24 | r << 16 | g << 8 | b;
        std::memcpy(row + 4 * x, &v, 4);
    }
}

}  // namespace

PictureScaler::PictureScaler(int inputWidth, int inputHeight, int outputWidth, int outputHeight)
    : inputWidth_(inputWidth), inputHeight_(inputHeight), outputWidth_(outputWidth), outputHeight_(outputHeight) {
    if (inputWidth <= 0 || inputHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return;
    SwsContextPtr context(sws_alloc_context());
    if (!context) return;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, maxScaleThreads);
    SwsContext* c = context.get();
    const bool set = av_opt_set_int(c, "srcw", inputWidth, 0) >= 0 && av_opt_set_int(c, "srch", inputHeight, 0) >= 0 &&
                     av_opt_set_int(c, "src_format", AV_PIX_FMT_BGRA, 0) >= 0 &&
                     av_opt_set_int(c, "dstw", outputWidth, 0) >= 0 && av_opt_set_int(c, "dsth", outputHeight, 0) >= 0 &&
                     av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0) >= 0 &&
                     av_opt_set_int(c, "sws_flags", SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, 0) >= 0 &&
                     av_opt_set_int(c, "threads", threads, 0) >= 0;
    if (set && sws_init_context(c, nullptr, nullptr) >= 0) context_ = std::move(context);
}

Result<void> PictureScaler::scale(const std::uint8_t* input, int inputBytesPerLine, std::uint8_t* output,
                                  int outputBytesPerLine) {
    if (!context_) return makeError(ErrorKind::unsupported, "Pictures of this size can't be scaled.");
    const FramePtr source = wrapPicture(input, inputBytesPerLine, inputWidth_, inputHeight_);
    const FramePtr target = wrapPicture(output, outputBytesPerLine, outputWidth_, outputHeight_);
    if (!source || !target) return makeError(ErrorKind::unsupported, "Couldn't scale a picture: out of memory.");
    const int made = sws_scale_frame(context_.get(), target.get(), source.get());
    if (made < 0) return avError(made, "Couldn't scale a picture");
    for (int y = 0; y < outputHeight_; ++y) clampToAlpha(output + static_cast<std::ptrdiff_t>(y) * outputBytesPerLine, outputWidth_);
    return {};
}

}  // namespace lumivane::av
