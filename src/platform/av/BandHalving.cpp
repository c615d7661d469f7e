#include "platform/av/BandHalving.h"

#include <algorithm>

#include "platform/av/PlaneHalving.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/pixdesc.h>
}

namespace lumivane::av {

namespace {

// The band type of a whole picture (1 and 2 are fields).
constexpr int wholePicture = 3;
// Pictures remembered at once: more than a decoder holds (references, reordering); a decoder whose
// pictures move to other memory (a new size) leaves the old ones behind, and the oldest go first.
constexpr std::size_t mostPictures = 32;
// Halved rows are aligned for vector loads, and the picture has a spare block past its last row.
constexpr int rowAlignment = 64;

}  // namespace

struct BandHalving::Picture {
    const std::uint8_t* data[3] = {};
    int linesize[3] = {};
    int width = 0, height = 0, format = -1;
    HalvedPlanes planes;
    FramePtr halved;
    int finished = 0;    // rows final from the top
    int made[3] = {};    // rows of each halved plane made
    bool whole = false;  // every band so far came in order, and the halved picture has memory
};

// FFmpeg's H.264 decoder hands over its bands without announcing it (AV_CODEC_CAP_DRAW_HORIZ_BAND); one
// that handed over none would only leave every picture to be halved afterwards.
bool BandHalving::suits(const AVCodecContext& codec) {
    return codec.codec_id == AV_CODEC_ID_H264 && codec.thread_count == 1;
}

BandHalving::BandHalving(AVCodecContext& codec) : codec_(codec) {
    wrapped_ = codec.get_buffer2 ? codec.get_buffer2 : avcodec_default_get_buffer2;
    wrappedOpaque_ = codec.opaque;
    codec.opaque = this;
    codec.get_buffer2 = getBuffer;
    codec.draw_horiz_band = drawBand;
}

BandHalving::~BandHalving() {
    codec_.draw_horiz_band = nullptr;
    codec_.get_buffer2 = wrapped_;
    codec_.opaque = wrappedOpaque_;
    pictures_.clear();
    av_buffer_pool_uninit(&pool_);  // buffers still out are freed when they come back
}

// The wrapped allocator sees the decoder's own opaque pointer while it runs (one thread decodes).
int BandHalving::getBuffer(AVCodecContext* codec, AVFrame* frame, int flags) {
    auto* self = static_cast<BandHalving*>(codec->opaque);
    codec->opaque = self->wrappedOpaque_;
    const int rc = self->wrapped_(codec, frame, flags);
    codec->opaque = self;
    if (rc >= 0) self->began(*codec, *frame);
    return rc;
}

void BandHalving::drawBand(AVCodecContext* codec, const AVFrame* source, int*, int y, int type, int height) {
    if (source) static_cast<BandHalving*>(codec->opaque)->band(*source, y, type, height);
}

BandHalving::Picture* BandHalving::find(const AVFrame& frame) {
    for (Picture& p : pictures_)
        if (std::equal(p.data, p.data + 3, frame.data) && std::equal(p.linesize, p.linesize + 3, frame.linesize))
            return &p;
    return nullptr;
}

void BandHalving::began(const AVCodecContext& codec, const AVFrame& frame) {
    Picture* p = find(frame);
    if (!p) {
        if (pictures_.size() >= mostPictures) pictures_.erase(pictures_.begin());
        p = &pictures_.emplace_back();
        p->halved = makeFrame();
    }
    std::copy(frame.data, frame.data + 3, p->data);
    std::copy(frame.linesize, frame.linesize + 3, p->linesize);
    // The decoder draws a picture of its coded size, cropped to the displayed one when given out.
    p->width = codec.width;
    p->height = codec.height;
    p->format = frame.format;
    p->finished = 0;
    std::fill(p->made, p->made + 3, 0);
    p->whole = false;
    if (p->halved) av_frame_unref(p->halved.get());
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!p->halved || !format || !halves(frame.format) || p->width < 2 || p->height < 2 || frame.width < p->width ||
        frame.height < p->height)
        return;
    p->planes = halvedPlanes(*format, p->width, p->height);

    // The halved picture's memory, from a pool of pictures of its size.
    int linesize[3];
    std::size_t offset[3], size = 0;
    for (int plane = 0; plane < 3; ++plane) {
        linesize[plane] = (p->planes.columns[plane] + rowAlignment - 1) / rowAlignment * rowAlignment;
        offset[plane] = size;
        size += static_cast<std::size_t>(linesize[plane]) * static_cast<std::size_t>(p->planes.rows[plane]);
    }
    size += rowAlignment;
    if (!pool_ || poolSize_ != size) {
        av_buffer_pool_uninit(&pool_);
        pool_ = av_buffer_pool_init(size, nullptr);
        poolSize_ = size;
    }
    AVFrame& halved = *p->halved;
    halved.buf[0] = pool_ ? av_buffer_pool_get(pool_) : nullptr;
    if (!halved.buf[0]) return;
    for (int plane = 0; plane < 3; ++plane) {
        halved.data[plane] = halved.buf[0]->data + offset[plane];
        halved.linesize[plane] = linesize[plane];
    }
    halved.extended_data = halved.data;
    halved.format = frame.format;
    halved.width = (p->width + 1) / 2;
    halved.height = (p->height + 1) / 2;
    p->whole = true;
}

void BandHalving::band(const AVFrame& source, int y, int type, int height) {
    Picture* p = find(source);
    if (!p || !p->whole) return;
    if (type != wholePicture || y != p->finished || height <= 0 || height > p->height - y) {
        p->whole = false;
        return;
    }
    p->finished = y + height;
    const HalvedPlanes& planes = p->planes;
    for (int plane = 0; plane < 3; ++plane) {
        // A plane's rows are final up to the picture's (scaled down to the plane's); a halved row needs
        // both of its source rows, but the last one of an odd plane only its one.
        const int final = p->finished == p->height ? planes.fromRows[plane] : p->finished >> planes.shiftY[plane];
        const int ready = final == planes.fromRows[plane] ? planes.rows[plane] : final / 2;
        if (ready <= p->made[plane]) continue;
        halvePlaneRows(source.data[plane], source.linesize[plane], planes.fromColumns[plane], planes.fromRows[plane],
                       p->halved->data[plane], p->halved->linesize[plane], planes.columns[plane], p->made[plane], ready);
        p->made[plane] = ready;
    }
}

FramePtr BandHalving::take(const AVFrame& frame) {
    Picture* p = find(frame);
    if (!p || !p->whole || p->finished != p->height || frame.width != p->width || frame.height != p->height ||
        frame.format != p->format || frame.decode_error_flags != 0 || (frame.flags & AV_FRAME_FLAG_CORRUPT))
        return nullptr;
    p->whole = false;  // given out once
    FramePtr out = makeFrame();
    const bool given = out && av_frame_ref(out.get(), p->halved.get()) >= 0 && av_frame_copy_props(out.get(), &frame) >= 0;
    // Its memory goes back to the pool with the reference given out, not when the decoder's picture memory
    // is next used.
    av_frame_unref(p->halved.get());
    if (!given) return nullptr;
    ++given_;
    return out;
}

void BandHalving::forget() { pictures_.clear(); }

}  // namespace lumivane::av
