#include "platform/av/PictureBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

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

// Fresh anonymous memory (zeroed by the system) of `length` bytes, a multiple of the page size; of 2 MB or
// more, it starts on a 2 MB boundary and its whole 2 MB stretches are asked for as huge pages.
std::uint8_t* mapFresh(std::size_t length) {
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
    return start;
}

// Never destroyed: its idle workers just wait until the process ends.
DispatchQueue& helpers() {
    static const auto* const queue = new std::shared_ptr<DispatchQueue>(DispatchQueue::concurrent("lumivane.picture-memory", 2));
    return **queue;
}

}  // namespace

// Pictures of one size: those given back (and made ahead) wait in `kept`. Goes with the last of its owner,
// the pictures out and the helper's work; once closed, pictures given back are unmapped.
struct PictureBuffers::Pool {
    Pool(std::size_t bytes, std::size_t mostKept)
        : bytes(bytes), length(roundUp(bytes, pageSize())), mostKept(mostKept) {}
    ~Pool() {
        for (std::uint8_t* data : kept) munmap(data, length);
    }
    const std::size_t bytes, length, mostKept;
    std::mutex lock;
    std::vector<std::uint8_t*> kept;
    bool open = true;
    bool making = false;  // one picture is being made ahead
    std::atomic<int> holders{1};

    void hold() { holders.fetch_add(1); }
    void release() {
        if (holders.fetch_sub(1) == 1) delete this;
    }
    void close() {
        {
            std::lock_guard guard(lock);
            open = false;
            for (std::uint8_t* data : kept) munmap(data, length);
            kept.clear();
        }
        release();
    }
    static void giveBack(void* opaque, std::uint8_t* data) {
        auto* pool = static_cast<Pool*>(opaque);
        {
            std::lock_guard guard(pool->lock);
            if (pool->open && pool->kept.size() < pool->mostKept) pool->kept.push_back(data);
            else munmap(data, pool->length);
        }
        pool->release();
    }
    // A picture's memory: one kept, else a fresh one. When none is left kept, one more is made ahead.
    AVBufferRef* take() {
        std::uint8_t* data = nullptr;
        bool makeAhead = false;
        {
            std::lock_guard guard(lock);
            if (!kept.empty()) {
                data = kept.back();
                kept.pop_back();
            }
            if (kept.empty() && !making) makeAhead = making = true;
        }
        if (makeAhead) {
            hold();
            helpers().async([this] {
                std::uint8_t* made = mapFresh(length);
                // Touched now (with the zero it holds), so that the decoder doesn't wait for the pages.
                if (made)
                    for (std::size_t at = 0; at < length; at += pageSize()) *static_cast<volatile std::uint8_t*>(made + at) = 0;
                {
                    std::lock_guard guard(lock);
                    making = false;
                    if (made && open && kept.size() < mostKept) kept.push_back(made);
                    else if (made) munmap(made, length);
                }
                release();
            });
        }
        if (!data) data = mapFresh(length);
        if (!data) return nullptr;
        hold();
        AVBufferRef* buffer = av_buffer_create(data, bytes, giveBack, this, 0);
        if (!buffer) giveBack(this, data);
        return buffer;
    }
};

PictureBuffers::~PictureBuffers() {
    if (pool_) pool_->close();
}

void PictureBuffers::dropKept() {
    std::lock_guard guard(lock_);
    if (!pool_) return;
    std::vector<std::uint8_t*> dropped;
    {
        std::lock_guard poolGuard(pool_->lock);
        dropped.swap(pool_->kept);
    }
    for (std::uint8_t* data : dropped) munmap(data, pool_->length);
}

std::size_t PictureBuffers::keptCount() {
    std::lock_guard guard(lock_);
    if (!pool_) return 0;
    std::lock_guard poolGuard(pool_->lock);
    return pool_->kept.size();
}

void PictureBuffers::install(AVCodecContext& codec) {
    codec.opaque = this;
    codec.get_buffer2 = getBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
    // Frame threads may call it themselves (else they hand every request to the thread decoding); later
    // versions always do.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    codec.thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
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
    // Decoders without direct rendering take only FFmpeg's own.
    if (!self || codec->codec_type != AVMEDIA_TYPE_VIDEO || !codec->codec || !(codec->codec->capabilities & AV_CODEC_CAP_DR1) ||
        codec->hw_frames_ctx || !layoutOf(*codec, *frame, layout))
        return avcodec_default_get_buffer2(codec, frame, flags);
    Pool* pool;
    {
        // Frame threads ask from several threads at once.
        std::lock_guard guard(self->lock_);
        if (!self->pool_ || self->pool_->bytes != layout.bytes) {
            // Pictures of the old size still out go back to the old pool, which unmaps them.
            if (self->pool_) self->pool_->close();
            self->pool_ = new Pool(layout.bytes, self->mostKept_);
        }
        pool = self->pool_;
        pool->hold();
    }
    AVBufferRef* buffer = pool->take();
    pool->release();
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
