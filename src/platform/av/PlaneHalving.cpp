#include "platform/av/PlaneHalving.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace lumivane::av {

namespace {

// One plane: `rows` × `columns` samples of the halved plane from a source of `fromRows` × `fromColumns`.
// The body is a plain loop over pairs for the compiler to vectorise; the odd edges are done apart.
void halvePlane(const std::uint8_t* from, std::ptrdiff_t fromStride, int fromColumns, int fromRows, std::uint8_t* into,
                std::ptrdiff_t intoStride, int columns, int rows) {
    const int pairs = fromColumns / 2;  // output columns with two source columns
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* __restrict a = from + static_cast<std::ptrdiff_t>(2 * y) * fromStride;
        const std::uint8_t* __restrict b = 2 * y + 1 < fromRows ? a + fromStride : a;
        std::uint8_t* __restrict out = into + static_cast<std::ptrdiff_t>(y) * intoStride;
        for (int x = 0; x < pairs; ++x)
            out[x] = static_cast<std::uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
        if (pairs < columns) {
            const int last = fromColumns - 1;
            out[pairs] = static_cast<std::uint8_t>((2 * a[last] + 2 * b[last] + 2) >> 2);
        }
    }
}

}  // namespace

bool halves(int format) {
    switch (format) {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUV422P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUV444P:
        case AV_PIX_FMT_YUVJ444P:
            return true;
        default:
            return false;
    }
}

bool halvePicture(const AVFrame& frame, AVFrame& into) {
    if (!halves(frame.format) || frame.width < 2 || frame.height < 2) return false;
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!format) return false;
    const int width = (frame.width + 1) / 2, height = (frame.height + 1) / 2;
    if (into.format != frame.format || into.width != width || into.height != height || !into.buf[0] ||
        !av_frame_is_writable(&into)) {
        av_frame_unref(&into);
        into.format = frame.format;
        into.width = width;
        into.height = height;
        if (av_frame_get_buffer(&into, 0) < 0) {
            av_frame_unref(&into);
            return false;
        }
    }
    if (av_frame_copy_props(&into, &frame) < 0) return false;
    for (int plane = 0; plane < 3; ++plane) {
        const int shiftX = plane == 0 ? 0 : format->log2_chroma_w, shiftY = plane == 0 ? 0 : format->log2_chroma_h;
        // Plane sizes round up, as the format's own do (AV_CEIL_RSHIFT).
        const int fromColumns = -((-frame.width) >> shiftX), fromRows = -((-frame.height) >> shiftY);
        const int columns = -((-width) >> shiftX), rows = -((-height) >> shiftY);
        halvePlane(frame.data[plane], frame.linesize[plane], fromColumns, fromRows, into.data[plane],
                   into.linesize[plane], columns, rows);
    }
    return true;
}

}  // namespace lumivane::av
