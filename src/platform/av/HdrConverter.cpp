/*
 * Converts one HDR frame to 8-bit BGRA in two stages. convert() first brings the frame to the
 * output size as 16-bit 4:4:4 planes through swscale, unless the output is exactly half a 10-bit
 * 4:2:0 frame, whose planes are then read directly. Bands of rows then go through Matrix to R'G'B'
 * floats and through the colour cube to bytes. The scaler, its planes and the last mastering peak
 * carry over from one call to the next, so calls on one converter must not overlap.
 */
#include "platform/av/HdrConverter.h"

#include <algorithm>
#include <thread>

#include "platform/av/AvError.h"
#include "platform/color/CubeKernels.h"
#include "platform/dispatch/ConcurrentFor.h"

extern "C" {
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace lumivane::av {

namespace {

// Pixels of a row converted at once, and rows per band of the parallel pass.
constexpr int chunk = 256;
constexpr int bandRows = 16;
// From this many pixels on, swscale gets several threads: 1920 × 1080 (2,073,600) does, 1280 × 720
// (921,600) does not.
constexpr std::int64_t slicedPixels = 2'000'000;

// A format without a descriptor counts as not RGB and is then treated as Y'CbCr.
bool rgbSource(const AVFrame& frame) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    return d && (d->flags & AV_PIX_FMT_FLAG_RGB);
}

// The row loops are built for the baseline processor and for AVX2 (chosen when the program starts); the
// compiler vectorises them for each (this file is built at -O3).
#define LUMIVANE_ROW_KERNEL __attribute__((target_clones("avx2", "default")))

// Y'CbCr at 16 bits a channel (a 10-bit code times 64, an 8-bit one times 256) to R'G'B' (0...1 within
// the nominal range).
struct Matrix {
    // Limited range by default: 4096 is code 16 at 8 bits times 256, 56064 is 219 × 256 and 57344
    // is 224 × 256. The 10-bit white 940 becomes 60160, and (60160 - 4096) / 56064 = 1. Results
    // outside 0...1 are not clamped here.
    float black = 4096, lumaScale = 1.0f / 56064, chromaScale = 1.0f / 57344;
    float redCr = 0, greenCb = 0, greenCr = 0, blueCb = 0;

    explicit Matrix(const AVFrame& frame) {
        double kr = 0.2627, kb = 0.0593;  // BT.2020, also for untagged HDR pictures and RGB ones made Y'CbCr
        const bool rgb = rgbSource(frame);
        // RGB frames ignore their own tag, because convert() has swscale turn them into Y'CbCr
        // with BT.2020 coefficients. This choice and the coefficients given there must change
        // together.
        switch (rgb ? AVCOL_SPC_BT2020_NCL : frame.colorspace) {
            case AVCOL_SPC_BT709: kr = 0.2126, kb = 0.0722; break;
            case AVCOL_SPC_BT470BG:
            case AVCOL_SPC_SMPTE170M: kr = 0.299, kb = 0.114; break;
            default: break;
        }
        const double kg = 1 - kr - kb;
        // The factors follow from luma being kr·R + kg·G + kb·B. For BT.2020 they come to about
        // 1.4746 (redCr), 1.8814 (blueCb), -0.1646 (greenCb) and -0.5714 (greenCr).
        redCr = static_cast<float>(2 * (1 - kr));
        blueCb = static_cast<float>(2 * (1 - kb));
        greenCb = static_cast<float>(-2 * (1 - kb) * kb / kg);
        greenCr = static_cast<float>(-2 * (1 - kr) * kr / kg);
        // Full-range codes start at 0 and end at the largest code of the source depth: for 10 bits
        // that is 1023 << 6 = 65472, which maps to 1. RGB sources are left out because swscale is
        // told to write limited range for them.
        if (frame.color_range == AVCOL_RANGE_JPEG && !rgb) {
            const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
            const int depth = d ? std::clamp(d->comp[0].depth, 8, 16) : 10;
            const float top = static_cast<float>(((1 << depth) - 1) << (16 - depth));
            black = 0;
            lumaScale = chromaScale = 1 / top;
        }
    }

    // n pixels from three planes into three planes of R'G'B'.
    LUMIVANE_ROW_KERNEL void apply(const std::uint16_t* __restrict y, const std::uint16_t* __restrict cb,
                                   const std::uint16_t* __restrict cr, float* __restrict r, float* __restrict g,
                                   float* __restrict b, int n) const {
        for (int i = 0; i < n; ++i) {
            const float l = (static_cast<float>(y[i]) - black) * lumaScale;
            const float u = (static_cast<float>(cb[i]) - 32768.0f) * chromaScale;
            const float v = (static_cast<float>(cr[i]) - 32768.0f) * chromaScale;
            r[i] = l + redCr * v;
            g[i] = l + greenCb * u + greenCr * v;
            b[i] = l + blueCb * u;
        }
    }

    // The same for exactly half a 10-bit 4:2:0 picture, straight from its planes: luma averaged 2×2 from
    // two source rows, chroma as it stands; codes taken to 16 bits as above.
    LUMIVANE_ROW_KERNEL void applyHalved(const std::uint16_t* __restrict top, const std::uint16_t* __restrict bottom,
                                         const std::uint16_t* __restrict cb, const std::uint16_t* __restrict cr,
                                         float* __restrict r, float* __restrict g, float* __restrict b, int n) const {
        for (int i = 0; i < n; ++i) {
            // The sum of four 10-bit codes times 16 equals their average times 64, without losing
            // the average's fraction to a division. The largest sum, 4 × 1023 = 4092, gives 65472
            // and still fits 16 bits.
            const auto y = static_cast<std::uint16_t>((top[2 * i] + top[2 * i + 1] + bottom[2 * i] + bottom[2 * i + 1]) << 4);
            const auto blue = static_cast<std::uint16_t>(cb[i] << 6);
            const auto red = static_cast<std::uint16_t>(cr[i] << 6);
            const float l = (static_cast<float>(y) - black) * lumaScale;
            const float u = (static_cast<float>(blue) - 32768.0f) * chromaScale;
            const float v = (static_cast<float>(red) - 32768.0f) * chromaScale;
            r[i] = l + redCr * v;
            g[i] = l + greenCb * u + greenCr * v;
            b[i] = l + blueCb * u;
        }
    }
};

const std::uint16_t* rowOf(const AVFrame& frame, int plane, int y) {
    // linesize counts bytes, so the row offset is added before the cast; offsets callers add to
    // the result count 16-bit samples.
    return reinterpret_cast<const std::uint16_t*>(frame.data[plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[plane]);
}

}  // namespace

bool HdrConverter::isHDR(const AVFrame& frame) {
    return frame.color_trc == AVCOL_TRC_ARIB_STD_B67 || frame.color_trc == AVCOL_TRC_SMPTE2084;
}

HdrToSdr HdrConverter::mappingFor(const AVFrame& frame) {
    HdrToSdr mapping;
    // Any transfer other than PQ is taken as HLG, so the result means something only for frames
    // that isHDR() accepts.
    mapping.transfer = frame.color_trc == AVCOL_TRC_SMPTE2084 ? HdrToSdr::Transfer::pq : HdrToSdr::Transfer::hlg;
    // Untagged primaries count as wide gamut; only an explicit BT.709 tag turns that off.
    mapping.wideGamut = frame.color_primaries != AVCOL_PRI_BT709;
    if (const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
        const auto* display = reinterpret_cast<const AVMasteringDisplayMetadata*>(side->data);
        if (display->has_luminance && display->max_luminance.den > 0 && av_q2d(display->max_luminance) > 0)
            masteringPeak_ = av_q2d(display->max_luminance);
    }
    // A peak remembered from earlier frames applies to PQ alone; HLG frames get the fixed display
    // peak even when they carry metadata.
    mapping.peak = mapping.transfer == HdrToSdr::Transfer::pq && masteringPeak_ > 0 ? masteringPeak_
                                                                                    : HdrToSdr::hlgDisplayPeak;
    return mapping;
}

Result<void> HdrConverter::convert(const AVFrame& frame, int width, int height, std::uint8_t* pixels,
                                   int bytesPerLine) {
    if (frame.width <= 0 || frame.height <= 0 || width <= 0 || height <= 0 || bytesPerLine < width * 4)
        return makeError(ErrorKind::badInput, "A picture of the video has no size.");
    // The cube and the matrix are made once per picture, before the bands start, and shared by
    // them. mappingFor() may update masteringPeak_, so it belongs here and not in the parallel
    // part.
    const auto cube = mappingFor(frame).cube();
    const Matrix matrix(frame);

    // Exactly half a 10-bit 4:2:0 picture: luma averaged 2×2 as it is read, chroma as it stands.
    const bool halving = frame.format == AV_PIX_FMT_YUV420P10LE && frame.width == 2 * width &&
                         frame.height == 2 * height;
    // When halving, each chroma plane already has the output's size, as with 3840 × 2160 drawn at
    // 1920 × 1080, so neither the scaler nor planes_ is touched.
    if (!halving) {
        const Shape shape{frame.width, frame.height, frame.format, width, height};
        if (!scaler_ || !(shape == shape_)) {
            scaler_.reset(sws_alloc_context());
            planes_ = makeFrame();
            if (!scaler_ || !planes_) return avError(AVERROR(ENOMEM), "Couldn't convert a picture of the video");
            // The larger of the source and the output decides, since either can make the scaling
            // expensive. hardware_concurrency() may report 0, which the clamp turns into one
            // thread.
            const std::int64_t most = std::max(static_cast<std::int64_t>(frame.width) * frame.height,
                                               static_cast<std::int64_t>(width) * height);
            const unsigned threads =
                most >= slicedPixels ? std::clamp(std::thread::hardware_concurrency(), 1u, 8u) : 1u;
            SwsContext* c = scaler_.get();
            const bool set = av_opt_set_int(c, "srcw", frame.width, 0) >= 0 &&
                             av_opt_set_int(c, "srch", frame.height, 0) >= 0 &&
                             av_opt_set_int(c, "src_format", frame.format, 0) >= 0 &&
                             av_opt_set_int(c, "dstw", width, 0) >= 0 && av_opt_set_int(c, "dsth", height, 0) >= 0 &&
                             av_opt_set_int(c, "dst_format", AV_PIX_FMT_YUV444P16LE, 0) >= 0 &&
                             av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0) >= 0 &&
                             av_opt_set_int(c, "threads", threads, 0) >= 0;
            // av_frame_get_buffer reads the format and size from the frame, so they are set before
            // it is called.
            planes_->format = AV_PIX_FMT_YUV444P16LE;
            planes_->width = width;
            planes_->height = height;
            bool ready = set && sws_init_context(c, nullptr, nullptr) >= 0 && av_frame_get_buffer(planes_.get(), 64) >= 0;
            // The arguments say full range in (1) and limited range out (0), which matches the
            // default black level and scales in Matrix.
            if (ready && rgbSource(frame))  // made Y'CbCr the way the matrix below reads it back
                ready = sws_setColorspaceDetails(c, sws_getCoefficients(SWS_CS_BT2020), 1,
                                                 sws_getCoefficients(SWS_CS_BT2020), 0, 0, 1 << 16, 1 << 16) >= 0;
            if (!ready) {
                // Dropping the half-made scaler makes the next picture set one up again instead of
                // using it.
                scaler_.reset();
                const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format));
                return makeError(ErrorKind::unsupported,
                                 std::string("Pictures in the ") + (name ? name : "?") + " format can't be converted.");
            }
            // Recorded only once the setup has succeeded, so that a matching shape stands for a
            // scaler ready to use.
            shape_ = shape;
        }
        if (const int rc = sws_scale_frame(scaler_.get(), planes_.get(), &frame); rc < 0)
            return avError(rc, "Couldn't convert a picture of the video");
    }

    // Rounded up so the last rows get a band of their own: 1080 rows make 68 bands, the last with
    // 8 rows.
    const int bands = (height + bandRows - 1) / bandRows;
    runConcurrently(bands, [&](int band) {
        // Each band has its own scratch arrays and writes only its own output rows, so the bands
        // need no lock. The lambda refers to locals of this call, so every band must end before
        // convert() returns.
        alignas(32) float r[chunk], g[chunk], b[chunk];
        for (int y = band * bandRows; y < std::min(height, (band + 1) * bandRows); ++y) {
            std::uint8_t* out = pixels + static_cast<std::ptrdiff_t>(y) * bytesPerLine;
            for (int x = 0; x < width; x += chunk) {
                // The last piece of a row may be short: a width of 1920 gives seven pieces of 256
                // and one of 128.
                const int n = std::min(chunk, width - x);
                // Output pixel (x, y) covers source columns 2x and 2x + 1 of rows 2y and 2y + 1,
                // hence the doubled luma offsets, while chroma is read at (x, y) itself.
                if (halving)
                    matrix.applyHalved(rowOf(frame, 0, 2 * y) + 2 * x, rowOf(frame, 0, 2 * y + 1) + 2 * x,
                                       rowOf(frame, 1, y) + x, rowOf(frame, 2, y) + x, r, g, b, n);
                else
                    matrix.apply(rowOf(*planes_, 0, y) + x, rowOf(*planes_, 1, y) + x, rowOf(*planes_, 2, y) + x, r, g,
                                 b, n);
                CubeKernels::toBGRA(*cube, r, g, b, out + x * 4, n);
            }
        }
    });
    return {};
}

}  // namespace lumivane::av
