/*
 * Turns one decoded picture at a time into BGRA rows in the caller's memory, with colour
 * premultiplied where the format carries alpha. convert() leads the work: an HDR picture may go to
 * its own converter, while others are optionally halved first, run through a swscale context and,
 * if the destination rows don't suit the scaler, copied over from a padded buffer. The context is
 * kept with the shape and colour settings it was made for and is rebuilt only when the shape
 * changes. The static size functions let a reader choose the output size beforehand by the same
 * halving rule that convert() follows.
 */
#include "platform/av/VideoScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/av/AvError.h"
#include "platform/av/PlaneHalving.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace lumivane::av {

namespace {

// Picks the swscale matrix for a frame. Tags without a case of their own go by height, just as
// untagged frames do.
int swsColorSpaceOf(const AVFrame& frame) {
    switch (frame.colorspace) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return SWS_CS_ITU601;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        default:
            // Untagged: HD and above are BT.709, SD is BT.601.
            return frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// The YUVJ formats mean full range by themselves, whatever color_range says. For other formats an
// unspecified range counts as limited.
bool isFullRange(const AVFrame& frame) {
    switch (frame.format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P:
            return true;
        default:
            return frame.color_range == AVCOL_RANGE_JPEG;
    }
}

// Works in place on straight-alpha pixels. Adding 127 before dividing by 255 rounds to nearest:
// 200 at alpha 128 gives 25727 / 255 = 100. Opaque pixels would come out the same, so they are
// skipped.
void premultiply(std::uint8_t* pixels, int width, int height, int bytesPerLine) {
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * bytesPerLine;
        for (int x = 0; x < width; ++x, p += 4) {
            const unsigned alpha = p[3];
            if (alpha == 255)
                continue;
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<std::uint8_t>((p[i] * alpha + 127) / 255);
        }
    }
}

// Pictures of at least this many pixels (about full HD) are converted in bands on several threads.
constexpr std::int64_t slicedPixels = 2'000'000;
constexpr unsigned maxSliceThreads = 8;

// Passed as the buffer's free function, because with a null one libavutil would release the
// caller's memory with its default.
void keepBuffer(void*, std::uint8_t*) {}

}  // namespace

// Built from options rather than in a single call because the thread count must be set before the
// context is initialised. Returns null when an option or the initialisation fails.
SwsContextPtr VideoScaler::makeContext(const Shape& shape, AVPixelFormat source, int flags, bool banded) {
    SwsContextPtr context(sws_alloc_context());
    if (!context) return nullptr;
    // The larger side decides: 1280×720 alone has 921,600 pixels and stays on one thread, but
    // scaled up to 1920×1080 (2,073,600) it is banded.
    const std::int64_t pixels = std::max(static_cast<std::int64_t>(shape.sourceWidth) * shape.sourceHeight,
                                         static_cast<std::int64_t>(shape.width) * shape.height);
    // hardware_concurrency() may return 0 when it can't tell; the clamp makes that 1.
    const unsigned threads =
        banded && pixels >= slicedPixels ? std::clamp(std::thread::hardware_concurrency(), 1u, maxSliceThreads) : 1u;
    SwsContext* c = context.get();
    const bool set = av_opt_set_int(c, "srcw", shape.sourceWidth, 0) >= 0 &&
                     av_opt_set_int(c, "srch", shape.sourceHeight, 0) >= 0 &&
                     av_opt_set_int(c, "src_format", source, 0) >= 0 && av_opt_set_int(c, "dstw", shape.width, 0) >= 0 &&
                     av_opt_set_int(c, "dsth", shape.height, 0) >= 0 &&
                     av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0) >= 0 &&
                     av_opt_set_int(c, "sws_flags", flags, 0) >= 0 && av_opt_set_int(c, "threads", threads, 0) >= 0;
    if (!set || sws_init_context(c, nullptr, nullptr) < 0) return nullptr;
    return context;
}

// Needs context_ and shape_ to belong together, with room in `target` for shape_.height rows.
// Returns a negative AVERROR on failure.
int VideoScaler::scaleInto(const AVFrame& frame, std::uint8_t* target, int bytesPerLine) {
    // The frame API is the one that spreads the bands over the context's threads; the target stays ours
    // (the buffer reference frees nothing).
    if (!target_) target_ = makeFrame();
    if (!target_) return AVERROR(ENOMEM);
    av_frame_unref(target_.get());
    target_->format = AV_PIX_FMT_BGRA;
    target_->width = shape_.width;
    target_->height = shape_.height;
    // With a buffer attached, sws_scale_frame writes into it; without one it would allocate its
    // own and `target` would stay unwritten.
    target_->buf[0] = av_buffer_create(target, static_cast<std::size_t>(bytesPerLine) * shape_.height, keepBuffer,
                                       nullptr, 0);
    if (!target_->buf[0]) return AVERROR(ENOMEM);
    target_->data[0] = target;
    target_->linesize[0] = bytesPerLine;
    const int rc = sws_scale_frame(context_.get(), target_.get(), &frame);
    // Leaves no pointer to the caller's pixels in target_ once the call is over, also after a
    // failure.
    av_frame_unref(target_.get());
    return rc;
}

bool VideoScaler::hasAlpha(const AVFrame& frame) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
}

// A missing or invalid aspect ratio counts as square pixels. A 720×576 frame with 16:15 pixels
// gives 768×576.
PixelSize VideoScaler::naturalSize(const AVFrame& frame) {
    const AVRational sar = frame.sample_aspect_ratio;
    const double aspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
    return {std::max(1, static_cast<int>(std::lround(frame.width * aspect))), std::max(1, frame.height)};
}

PixelSize VideoScaler::fitWithin(PixelSize size, int maxWidth, int maxHeight) {
    if (size.width <= 0 || size.height <= 0)
        return {1, 1};
    // Starting at 1 keeps the picture from growing; the tighter limit then wins. 1080×1920 within
    // 1280×720 takes 0.375 and becomes 405×720.
    double scale = 1.0;
    if (maxWidth > 0)
        scale = std::min(scale, static_cast<double>(maxWidth) / size.width);
    if (maxHeight > 0)
        scale = std::min(scale, static_cast<double>(maxHeight) / size.height);
    if (scale >= 1.0)
        return size;
    int width = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    int height = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    if (maxWidth > 0)
        width = std::min(width, maxWidth);
    if (maxHeight > 0)
        height = std::min(height, maxHeight);
    return {width, height};
}

// An exact size counts only when both sides are set; with one side alone, the limits decide.
PixelSize VideoScaler::outputSize(const AVFrame& frame, const VideoOutput& out) {
    if (out.width > 0 && out.height > 0)
        return {out.width, out.height};
    return fitWithin(naturalSize(frame), out.maxWidth, out.maxHeight);
}

bool VideoScaler::isLimitedBt709(const AVFrame& frame) {
    return !isFullRange(frame) && swsColorSpaceOf(frame) == SWS_CS_ITU709 && !HdrConverter::isHDR(frame);
}

// For 3840×2160 and a wanted 960×540 this halves twice, to exactly 960×540. For 1000×562 it stops
// at 1920×1080, since 960 would be too narrow. Pictures with non-square pixels get `wanted`,
// because halving alone can't correct their aspect.
PixelSize VideoScaler::halvedCover(const AVFrame& frame, PixelSize wanted) {
    const PixelSize natural = naturalSize(frame);
    if (!halves(frame.format) || natural.width != frame.width || natural.height != frame.height ||
        wanted.width <= 0 || wanted.height <= 0 || wanted.width > frame.width || wanted.height > frame.height)
        return wanted;
    PixelSize size{frame.width, frame.height};
    for (int halvings = 0; halvings < maxHalvings && halvingCovers(size, wanted); ++halvings)
        size = {(size.width + 1) / 2, (size.height + 1) / 2};
    return size;
}

bool VideoScaler::halvingCovers(PixelSize size, PixelSize wanted) {
    return wanted.width > 0 && wanted.height > 0 && (size.width + 1) / 2 >= wanted.width &&
           (size.height + 1) / 2 >= wanted.height;
}

// Each step halves the previous result into its own slot of halved_, so the source of a step is
// never its destination. If a halving fails, the last good picture is returned and the scaler does
// the rest. The result may refer to `frame`, `given` or a slot that the next picture overwrites.
const AVFrame& VideoScaler::halvedFor(const AVFrame& frame, int width, int height, AVFrame* given) {
    const AVFrame* picture = &frame;
    for (FramePtr& kept : halved_) {
        if (!halvingCovers({picture->width, picture->height}, {width, height})) break;
        AVFrame* halved = nullptr;
        // A given half replaces only the first step, and only if its format and rounded-up sides
        // match: a 1919-wide frame needs one 960 wide.
        if (picture == &frame && given && given->format == frame.format && given->width == (frame.width + 1) / 2 &&
            given->height == (frame.height + 1) / 2) {
            halved = given;
        } else {
            if (!kept) kept = makeFrame();
            if (!kept || !halvePicture(*picture, *kept)) break;
            halved = kept.get();
        }
        // An untagged picture's matrix follows its size (swsColorSpaceOf): the halves keep the original's.
        if (halved->colorspace == AVCOL_SPC_UNSPECIFIED)
            halved->colorspace = swsColorSpaceOf(frame) == SWS_CS_ITU709 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        picture = halved;
    }
    return *picture;
}

Result<void> VideoScaler::convert(const AVFrame& input, int width, int height, std::uint8_t* pixels,
                                  int bytesPerLine, AVFrame* halved) {
    // The HDR converter does the whole job, so neither halving nor the swscale context is
    // involved.
    if (convertHDR_ && HdrConverter::isHDR(input)) {
        if (!hdr_) hdr_ = std::make_unique<HdrConverter>();
        return hdr_->convert(input, width, height, pixels, bytesPerLine);
    }
    const AVFrame& frame = fastScaling_ ? halvedFor(input, width, height, halved) : input;
    if (frame.width <= 0 || frame.height <= 0 || width <= 0 || height <= 0 || bytesPerLine < width * 4)
        return makeError(ErrorKind::badInput, "A picture of the video has no size.");
    const auto source = static_cast<AVPixelFormat>(frame.format);
    const bool scaling = width != frame.width || height != frame.height;
    // Uses the size after halving, so a picture halved exactly to the wanted size needs no
    // scaling.
    const Shape shape{frame.width, frame.height, frame.format, width, height};
    const bool reshaped = !context_ || !(shape == shape_);
    if (reshaped) {
        // The filter and banding aren't part of Shape, which is why those settings must be made
        // before the first picture. After a failure context_ is null, so the next picture tries
        // again.
        context_ = makeContext(shape, source, scaling && !fastScaling_ ? SWS_BICUBIC : SWS_BILINEAR, banded_);
        shape_ = shape;
    }
    if (!context_)
        return makeError(ErrorKind::unsupported, std::string("Pictures in the ") +
                                                     (av_get_pix_fmt_name(source) ? av_get_pix_fmt_name(source) : "?") +
                                                     " format can't be converted.");
    const int colorSpace = swsColorSpaceOf(frame);
    const bool fullRange = isFullRange(frame);
    // A new context starts with default colour settings, so they are set after every rebuild as
    // well as when the matrix or range changes between pictures of one shape. The output is full
    // range; 1 << 16 is 1.0 in fixed point, leaving contrast and saturation alone.
    if (reshaped || colorSpace != colorSpace_ || fullRange != fullRange_) {
        sws_setColorspaceDetails(context_.get(), sws_getCoefficients(colorSpace), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        colorSpace_ = colorSpace;
        fullRange_ = fullRange;
    }

    // Rows of whole cache lines take the scaler's block writes; the start needs only the vector alignment.
    const bool aligned = bytesPerLine % 64 == 0 && reinterpret_cast<std::uintptr_t>(pixels) % 16 == 0;
    const int paddedLine = VideoFrame::alignedBytesPerLine(width);
    std::uint8_t* target = pixels;
    if (!aligned) {
        // One spare row and an alignment's worth of slack past the last row the scaler writes.
        padded_.resize(static_cast<std::size_t>(paddedLine) * (height + 1) + 64);
        const auto base = reinterpret_cast<std::uintptr_t>(padded_.data());
        // Moves up to the next 64-byte boundary: a base 16 past one moves by 48, an aligned base
        // by 0.
        target = padded_.data() + ((64 - base % 64) % 64);
    }
    if (const int rc = scaleInto(frame, target, aligned ? bytesPerLine : paddedLine); rc < 0)
        return avError(rc, "Couldn't convert a picture of the video");
    // Copies only the visible width × 4 bytes of each row, so nothing is written past the caller's
    // rows.
    if (!aligned)
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels + static_cast<std::size_t>(y) * bytesPerLine,
                        target + static_cast<std::size_t>(y) * paddedLine, static_cast<std::size_t>(width) * 4);
    // Comes after the copy because it works on the caller's rows with their own stride.
    if (hasAlpha(frame))
        premultiply(pixels, width, height, bytesPerLine);
    return {};
}

}  // namespace lumivane::av
