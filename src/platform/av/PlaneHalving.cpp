/*
 * Halves 8-bit planar YUV pictures in width and height by averaging 2 × 2 blocks of samples, one
 * plane after another. halvePicture readies the destination frame, takes each plane's source and
 * output sizes from halvedPlanes and runs halvePlaneRows over them. The rows go through an AVX2 or
 * a portable loop, which round alike and so give the same bytes. Nothing is kept here between
 * calls: memory is reused only through the caller's destination frame.
 */
#include "platform/av/PlaneHalving.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <immintrin.h>

#include "platform/color/KernelChoice.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace lumivane::av {

namespace {

// Output samples x0... of one halved row from its two source rows, the body in pairs (the odd edge apart).
void halveRowPortable(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, std::uint8_t* __restrict out,
                      int x0, int pairs) {
    // Adding 2 before the shift rounds to nearest, halves up: 10, 11, 12 and 12 add up to 45, and
    // 47 >> 2 is 11. The largest sum, 4 × 255 + 2 = 1022, still gives 255.
    for (int x = x0; x < pairs; ++x)
        out[x] = static_cast<std::uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
}

// The same, 32 samples at a time: each source row's pairs added up by a multiply-add with ones, the two
// rows added, rounded and packed back (the pack interleaves the halves of the register, which the
// permute undoes).
__attribute__((target("avx2"))) void halveRowVector(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                                                     int pairs) {
    const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
    int x = 0;
    for (; x + 32 <= pairs; x += 32) {
        const auto* pa = reinterpret_cast<const __m256i*>(a + 2 * x);
        const auto* pb = reinterpret_cast<const __m256i*>(b + 2 * x);
        // The samples must be the first operand, which maddubs reads as unsigned; the ones are the
        // signed one. Four samples add up to at most 1020, so no 16-bit lane saturates.
        const __m256i low = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_loadu_si256(pa), ones),
                                             _mm256_maddubs_epi16(_mm256_loadu_si256(pb), ones));
        const __m256i high = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_loadu_si256(pa + 1), ones),
                                              _mm256_maddubs_epi16(_mm256_loadu_si256(pb + 1), ones));
        const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(low, two), 2),
                                                   _mm256_srli_epi16(_mm256_add_epi16(high, two), 2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(packed, 0xd8));
    }
    // The up to 31 pairs left over; with fewer than 32 pairs in the row, x is still 0 and this
    // does them all.
    halveRowPortable(a, b, out, x, pairs);
}

}  // namespace

// Output row y reads only source rows 2y and 2y + 1, so separate ranges of rows can be made
// independently.
void halvePlaneRows(const std::uint8_t* from, std::ptrdiff_t fromStride, int fromColumns, int fromRows,
                    std::uint8_t* into, std::ptrdiff_t intoStride, int columns, int firstRow, int endRow) {
    const int pairs = fromColumns / 2;  // output columns with two source columns
    const bool vector = KernelChoice::vector();
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* a = from + static_cast<std::ptrdiff_t>(2 * y) * fromStride;
        // With an odd number of rows the last one is paired with itself: of 5 rows, output row 2
        // reads row 4 twice.
        const std::uint8_t* b = 2 * y + 1 < fromRows ? a + fromStride : a;
        std::uint8_t* out = into + static_cast<std::ptrdiff_t>(y) * intoStride;
        if (vector)
            halveRowVector(a, b, out, pairs);
        else
            halveRowPortable(a, b, out, 0, pairs);
        // True when fromColumns is odd: 5 columns make 2 pairs and 3 outputs, and the third
        // averages column 4 of both rows, each counted twice.
        if (pairs < columns) {
            const int last = fromColumns - 1;
            out[pairs] = static_cast<std::uint8_t>((2 * a[last] + 2 * b[last] + 2) >> 2);
        }
    }
}

HalvedPlanes halvedPlanes(const AVPixFmtDescriptor& format, int width, int height) {
    HalvedPlanes planes;
    const int halvedWidth = (width + 1) / 2, halvedHeight = (height + 1) / 2;
    for (int plane = 0; plane < 3; ++plane) {
        const int shiftX = plane == 0 ? 0 : format.log2_chroma_w, shiftY = plane == 0 ? 0 : format.log2_chroma_h;
        // Plane sizes round up, as the format's own do (AV_CEIL_RSHIFT).
        planes.shiftY[plane] = shiftY;
        // Negating around an arithmetic shift rounds up: for width 5 and shift 1, -5 >> 1 is -3,
        // giving 3.
        planes.fromColumns[plane] = -((-width) >> shiftX);
        planes.fromRows[plane] = -((-height) >> shiftY);
        planes.columns[plane] = -((-halvedWidth) >> shiftX);
        planes.rows[plane] = -((-halvedHeight) >> shiftY);
    }
    return planes;
}

bool halves(int format) {
    // The loops take one byte per sample and three separate planes; interleaved chroma would have
    // its U and V averaged together.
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
    // A destination that already fits and whose buffers nobody else references is written again
    // without allocating.
    if (into.format != frame.format || into.width != width || into.height != height || !into.buf[0] ||
        !av_frame_is_writable(&into)) {
        // Unreferencing also resets format and size, so they are set after it. `into` must not be
        // `frame` itself, whose pixels would be dropped here.
        av_frame_unref(&into);
        into.format = frame.format;
        into.width = width;
        into.height = height;
        if (av_frame_get_buffer(&into, 0) < 0) {
            av_frame_unref(&into);
            return false;
        }
    }
    // Copies timestamps, colour properties and other metadata, but not the dimensions, so the
    // halved size stands.
    if (av_frame_copy_props(&into, &frame) < 0) return false;
    const HalvedPlanes planes = halvedPlanes(*format, frame.width, frame.height);
    for (int plane = 0; plane < 3; ++plane)
        halvePlaneRows(frame.data[plane], frame.linesize[plane], planes.fromColumns[plane], planes.fromRows[plane],
                       into.data[plane], into.linesize[plane], planes.columns[plane], 0, planes.rows[plane]);
    return true;
}

}  // namespace lumivane::av
