#include "platform/av/PictureBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace lumivane::av {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
// Planes start on this boundary, and each is followed by as much slack as FFmpeg leaves after its own
// (the vector loops of some decoders read a little past a plane).
constexpr std::size_t planeAlign = 64;
constexpr std::size_t planeSlack = 16 + planeAlign - 1;

std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t roundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

void unmap(void* opaque, std::uint8_t* data) { munmap(data, reinterpret_cast<std::uintptr_t>(opaque)); }

// Fresh anonymous memory (zeroed by the system); one of 2 MB or more starts on a 2 MB boundary, its whole
// 2 MB stretches asked for as huge pages.
AVBufferRef* allocate(void*, std::size_t bytes) {
    const std::size_t length = roundUp(bytes, pageSize());
    const bool large = length >= hugePage;
    const std::size_t reserved = large ? length + hugePage : length;
    void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* start = static_cast<std::uint8_t*>(mapped);
    if (large) {
        // Only the aligned stretch stays mapped.
        const auto base = reinterpret_cast<std::uintptr_t>(mapped);
        const std::size_t head = roundUp(base, hugePage) - base;
        if (head > 0) munmap(mapped, head);
        start += head;
        if (const std::size_t tail = reserved - head - length; tail > 0) munmap(start + length, tail);
        madvise(start, length / hugePage * hugePage, MADV_HUGEPAGE);
    }
    AVBufferRef* buffer = av_buffer_create(start, bytes, unmap, reinterpret_cast<void*>(static_cast<std::uintptr_t>(length)), 0);
    if (!buffer) munmap(start, length);
    return buffer;
}

}  // namespace

PictureBuffers::~PictureBuffers() { av_buffer_pool_uninit(&pool_); }

void PictureBuffers::install(AVCodecContext& codec) {
    codec.opaque = this;
    codec.get_buffer2 = getBuffer;
}

bool PictureBuffers::layoutOf(const AVCodecContext& codec, const AVFrame& frame, Layout& layout) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor || descriptor->nb_components < 3 || frame.width <= 0 || frame.height <= 0 ||
        (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return false;
    // The dimensions and strides FFmpeg's own buffers get: the codec's alignment, then the width widened
    // by its lowest set bit until every stride is a multiple of its alignment.
    int width = frame.width, height = frame.height;
    int strideAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(const_cast<AVCodecContext*>(&codec), &width, &height, strideAlign);
    int linesizes[4] = {};
    for (;;) {
        if (av_image_fill_linesizes(linesizes, format, width) < 0) return false;
        bool aligned = true;
        for (int i = 0; i < 4; ++i)
            if (strideAlign[i] > 0 && linesizes[i] % strideAlign[i] != 0) aligned = false;
        if (aligned) break;
        if (width > (1 << 20)) return false;
        width += width & ~(width - 1);
    }
    ptrdiff_t strides[4];
    for (int i = 0; i < 4; ++i) strides[i] = linesizes[i];
    std::size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, height, strides) < 0) return false;

    layout = Layout{};
    for (int i = 0; i < 4 && sizes[i] > 0; ++i) {
        layout.offsets[i] = roundUp(layout.bytes, planeAlign);
        layout.linesizes[i] = linesizes[i];
        layout.bytes = layout.offsets[i] + sizes[i] + planeSlack;
        layout.planes = i + 1;
    }
    return layout.planes > 0;
}

int PictureBuffers::getBuffer(AVCodecContext* codec, AVFrame* frame, int flags) {
    auto* self = static_cast<PictureBuffers*>(codec->opaque);
    Layout layout;
    if (!self || codec->codec_type != AVMEDIA_TYPE_VIDEO || codec->hw_frames_ctx || !layoutOf(*codec, *frame, layout))
        return avcodec_default_get_buffer2(codec, frame, flags);
    if (!self->pool_ || self->poolBytes_ != layout.bytes) {
        // Pictures of the old size still out go back to the old pool, which goes with the last of them.
        av_buffer_pool_uninit(&self->pool_);
        self->pool_ = av_buffer_pool_init2(layout.bytes, nullptr, allocate, nullptr);
        self->poolBytes_ = self->pool_ ? layout.bytes : 0;
    }
    AVBufferRef* buffer = self->pool_ ? av_buffer_pool_get(self->pool_) : nullptr;
    if (!buffer) return avcodec_default_get_buffer2(codec, frame, flags);
    frame->buf[0] = buffer;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        frame->data[i] = i < layout.planes ? buffer->data + layout.offsets[i] : nullptr;
        frame->linesize[i] = i < layout.planes ? layout.linesizes[i] : 0;
    }
    frame->extended_data = frame->data;
    return 0;
}

}  // namespace lumivane::av
