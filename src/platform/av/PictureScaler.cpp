#include "platform/av/PictureScaler.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/av/AvError.h"
#include "platform/dispatch/ConcurrentFor.h"

namespace lumivane::av {

namespace {

// Large outputs are made in up to this many bands of at least minBandRows rows: more bands than cores,
// so that a core held up by other work leaves its share to the others.
constexpr int maxBands = 16;
constexpr int minBandRows = 64;

// swscale writes planar G, B, R, A rows with vector code but packed BGRA a pixel at a time, and the two
// give the same bytes, so pictures at least this tall are scaled to planar rows and woven into BGRA
// here. Shorter ones are scaled straight to BGRA: from pictures 4 rows high the two now and then differ
// in the last bit.
constexpr int minPlanarInputRows = 16;
// A band's planar rows are made in equal chunks of at most this many rows into the band's scratch rows
// (each chunk scales again the few source rows its filter shares with the one before).
constexpr int planarChunkRows = 72;
constexpr int planeCount = 4;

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

// One BGRA row from planar G, B, R and A rows, clamped to alpha as it goes (16 pixels at a time where
// SSE2 is there).
void weaveRow(const std::uint8_t* const planes[planeCount], std::uint8_t* row, int width) {
    const std::uint8_t *g = planes[0], *b = planes[1], *r = planes[2], *a = planes[3];
    int x = 0;
#if defined(__SSE2__)
    auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    auto store = [](std::uint8_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); };
    for (; x + 16 <= width; x += 16) {
        const __m128i alpha = load(a + x);
        const __m128i blue = _mm_min_epu8(load(b + x), alpha), green = _mm_min_epu8(load(g + x), alpha),
                      red = _mm_min_epu8(load(r + x), alpha);
        const __m128i blueGreenLow = _mm_unpacklo_epi8(blue, green), blueGreenHigh = _mm_unpackhi_epi8(blue, green);
        const __m128i redAlphaLow = _mm_unpacklo_epi8(red, alpha), redAlphaHigh = _mm_unpackhi_epi8(red, alpha);
        std::uint8_t* out = row + 4 * x;
        store(out, _mm_unpacklo_epi16(blueGreenLow, redAlphaLow));
        store(out + 16, _mm_unpackhi_epi16(blueGreenLow, redAlphaLow));
        store(out + 32, _mm_unpacklo_epi16(blueGreenHigh, redAlphaHigh));
        store(out + 48, _mm_unpackhi_epi16(blueGreenHigh, redAlphaHigh));
    }
#endif
    for (; x < width; ++x) {
        const std::uint8_t alpha = a[x];
        row[4 * x] = std::min(b[x], alpha);
        row[4 * x + 1] = std::min(g[x], alpha);
        row[4 * x + 2] = std::min(r[x], alpha);
        row[4 * x + 3] = alpha;
    }
}

// A single-threaded Lanczos context from BGRA of one size to `format` of the other, or none.
SwsContextPtr makeContext(int inputWidth, int inputHeight, int outputWidth, int outputHeight, AVPixelFormat format) {
    SwsContextPtr context(sws_alloc_context());
    if (!context) return context;
    SwsContext* c = context.get();
    const bool set = av_opt_set_int(c, "srcw", inputWidth, 0) >= 0 && av_opt_set_int(c, "srch", inputHeight, 0) >= 0 &&
                     av_opt_set_int(c, "src_format", AV_PIX_FMT_BGRA, 0) >= 0 &&
                     av_opt_set_int(c, "dstw", outputWidth, 0) >= 0 && av_opt_set_int(c, "dsth", outputHeight, 0) >= 0 &&
                     av_opt_set_int(c, "dst_format", format, 0) >= 0 &&
                     av_opt_set_int(c, "sws_flags", SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, 0) >= 0 &&
                     av_opt_set_int(c, "threads", 1, 0) >= 0;
    if (!set || sws_init_context(c, nullptr, nullptr) < 0) return SwsContextPtr();
    return context;
}

}  // namespace

PictureScaler::PictureScaler(int inputWidth, int inputHeight, int outputWidth, int outputHeight)
    : inputWidth_(inputWidth), inputHeight_(inputHeight), outputWidth_(outputWidth), outputHeight_(outputHeight),
      planar_(inputHeight >= minPlanarInputRows) {
    if (inputWidth <= 0 || inputHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return;
    const AVPixelFormat format = planar_ ? AV_PIX_FMT_GBRAP : AV_PIX_FMT_BGRA;
    SwsContextPtr first = makeContext(inputWidth, inputHeight, outputWidth, outputHeight, format);
    if (!first) return;
    // Bands and chunks start on rows the context accepts as slice starts.
    const int align = std::max(1, static_cast<int>(sws_receive_slice_alignment(first.get())));
    const int count = std::clamp(outputHeight / minBandRows, 1, maxBands);
    planeStride_ = (outputWidth + 63) / 64 * 64;
    std::vector<Band> bands(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Band& band = bands[static_cast<std::size_t>(i)];
        const int start = static_cast<int>(static_cast<long long>(outputHeight) * i / count) / align * align;
        const int end = i + 1 == count ? outputHeight
                                       : static_cast<int>(static_cast<long long>(outputHeight) * (i + 1) / count) / align * align;
        band.firstRow = start;
        band.rows = end - start;
        if (band.rows <= 0) return;
        const int chunks = (band.rows + planarChunkRows - 1) / planarChunkRows;
        band.chunkRows = ((band.rows + chunks - 1) / chunks + align - 1) / align * align;
        band.context = i == 0 ? std::move(first) : makeContext(inputWidth, inputHeight, outputWidth, outputHeight, format);
        if (!band.context) return;
        if (planar_) band.planes.resize(static_cast<std::size_t>(planeStride_) * band.chunkRows * planeCount);
    }
    bands_ = std::move(bands);
}

// Rows [first, first + rows) of the output, through `c` into `target`, whose rows `first`… must be in
// place; frames are only referenced, so several bands can share them.
int PictureScaler::scaleRows(SwsContext* c, AVFrame* target, const AVFrame* source, int first, int rows) const {
    int result = sws_frame_start(c, target, source);
    if (result >= 0) result = sws_send_slice(c, 0, static_cast<unsigned>(inputHeight_));
    if (result >= 0) result = sws_receive_slice(c, static_cast<unsigned>(first), static_cast<unsigned>(rows));
    sws_frame_end(c);
    return result;
}

int PictureScaler::scaleBand(Band& band, const AVFrame* source, AVFrame* packed, std::uint8_t* output,
                             int outputBytesPerLine) const {
    if (!planar_) {
        const int result = scaleRows(band.context.get(), packed, source, band.firstRow, band.rows);
        if (result < 0) return result;
        for (int y = band.firstRow; y < band.firstRow + band.rows; ++y)
            clampToAlpha(output + static_cast<std::ptrdiff_t>(y) * outputBytesPerLine, outputWidth_);
        return result;
    }
    FramePtr target(av_frame_alloc());
    if (!target) return AVERROR(ENOMEM);
    const std::size_t planeBytes = band.planes.size() / planeCount;
    target->buf[0] = av_buffer_create(band.planes.data(), band.planes.size(), keepBuffer, nullptr, 0);
    if (!target->buf[0]) return AVERROR(ENOMEM);
    target->width = outputWidth_;
    target->height = outputHeight_;
    target->format = AV_PIX_FMT_GBRAP;
    const std::uint8_t* planes[planeCount];
    for (int first = band.firstRow, end = band.firstRow + band.rows; first < end; first += band.chunkRows) {
        const int rows = std::min(band.chunkRows, end - first);
        // swscale writes row y at data + y × linesize; the scratch holds rows first… of each plane.
        const auto back = static_cast<std::uintptr_t>(first) * static_cast<std::uintptr_t>(planeStride_);
        for (int p = 0; p < planeCount; ++p) {
            planes[p] = band.planes.data() + planeBytes * static_cast<std::size_t>(p);
            target->data[p] = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(planes[p]) - back);
            target->linesize[p] = planeStride_;
        }
        const int result = scaleRows(band.context.get(), target.get(), source, first, rows);
        if (result < 0) return result;
        for (int y = 0; y < rows; ++y) {
            weaveRow(planes, output + static_cast<std::ptrdiff_t>(first + y) * outputBytesPerLine, outputWidth_);
            for (const std::uint8_t*& plane : planes) plane += planeStride_;
        }
    }
    return 0;
}

Result<void> PictureScaler::scale(const std::uint8_t* input, int inputBytesPerLine, std::uint8_t* output,
                                  int outputBytesPerLine) {
    if (bands_.empty()) return makeError(ErrorKind::unsupported, "Pictures of this size can't be scaled.");
    const FramePtr source = wrapPicture(input, inputBytesPerLine, inputWidth_, inputHeight_);
    const FramePtr packed = wrapPicture(output, outputBytesPerLine, outputWidth_, outputHeight_);
    if (!source || !packed) return makeError(ErrorKind::unsupported, "Couldn't scale a picture: out of memory.");
    std::vector<int> made(bands_.size(), 0);
    runConcurrently(static_cast<int>(bands_.size()), [&](int i) {
        const auto at = static_cast<std::size_t>(i);
        made[at] = scaleBand(bands_[at], source.get(), packed.get(), output, outputBytesPerLine);
    });
    for (int result : made)
        if (result < 0) return avError(result, "Couldn't scale a picture");
    return {};
}

}  // namespace lumivane::av
