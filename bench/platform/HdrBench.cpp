// High-dynamic-range pictures turned into the editor's BT.709 as playback meets them: a phone's 4K HLG
// frame drawn in a 1080p viewer.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/av/AvHandles.h"
#include "platform/av/MediaReader.h"
#include "platform/av/VideoScaler.h"
#include "support/ProcessTime.h"

namespace lumivane::av {
namespace {

// A 3840×2160 10-bit 4:2:0 frame tagged BT.2020 HLG: smooth ramps with some detail, most of it below
// reference white, a band of highlights and some colours outside BT.709.
FramePtr hlgFrame4K() {
    FramePtr frame = makeFrame();
    frame->format = AV_PIX_FMT_YUV420P10LE;
    frame->width = 3840;
    frame->height = 2160;
    if (av_frame_get_buffer(frame.get(), 64) < 0) return nullptr;
    frame->color_trc = AVCOL_TRC_ARIB_STD_B67;
    frame->color_primaries = AVCOL_PRI_BT2020;
    frame->colorspace = AVCOL_SPC_BT2020_NCL;
    frame->color_range = AVCOL_RANGE_MPEG;
    for (int y = 0; y < frame->height; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(frame->data[0] + y * frame->linesize[0]);
        for (int x = 0; x < frame->width; ++x) row[x] = static_cast<std::uint16_t>(64 + (x * 876 / 3840 + (x ^ y) % 7));
    }
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < frame->height / 2; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(frame->data[plane] + y * frame->linesize[plane]);
            for (int x = 0; x < frame->width / 2; ++x)
                row[x] = static_cast<std::uint16_t>(plane == 1 ? 64 + y * 896 / 1080 : 64 + x * 896 / 1920);
        }
    return frame;
}

// One frame scaled to 1920×1080 and converted to BT.709 BGRA. Targets: at most 4 ms wall; processor
// time reported per frame.
void BM_HdrConvert4K(benchmark::State& state) {
    const FramePtr frame = hlgFrame4K();
    if (!frame) {
        state.SkipWithError("no frame");
        return;
    }
    VideoScaler scaler;
    scaler.setConvertHDR(true);
    const int bytesPerLine = VideoFrame::alignedBytesPerLine(1920);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytesPerLine) * 1080 + 64);
    auto* target = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(pixels.data()) + 63) & ~std::uintptr_t{63});
    if (!scaler.convert(*frame, 1920, 1080, target, bytesPerLine)) {
        state.SkipWithError("the frame didn't convert");
        return;
    }
    const double cpuStart = benchsupport::processSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scaler.convert(*frame, 1920, 1080, target, bytesPerLine));
        benchmark::ClobberMemory();
    }
    state.counters["cpuMsPerFrame"] = (benchsupport::processSeconds() - cpuStart) * 1000 /
                                      static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_HdrConvert4K)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumivane::av
