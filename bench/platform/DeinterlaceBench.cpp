// Decoding 1080-line pictures, progressive and interlaced: what deinterlacing costs a picture, and that
// progressive streams pay nothing for it.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/av/Deinterlacer.h"
#include "platform/av/StreamDecoder.h"
#include "support/BenchMedia.h"
#include "support/ProcessTime.h"

namespace lumivane::av {
namespace {

using benchsupport::benchMedia;

constexpr int pictures = 25;

// 1 s of 1080p25 H.264, as a camera's progressive files are.
const std::string& progressiveClip() {
    return benchMedia("hd25p.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=1", "-c:v",
                                    "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
}

// 1 s of 1080i25 H.264 (50 fields a second, top field first, coded interlaced), as AVCHD camcorders and
// broadcast make it, of a picture panning sideways.
const std::string& interlacedClip() {
    return benchMedia("hd25i.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=50:duration=1", "-vf",
                                    "scroll=horizontal=0.002,interlace=scan=tff:lowpass=off,setfield=tff", "-c:v",
                                    "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-flags", "+ildct+ilme"});
}

void decodeEveryPicture(benchmark::State& state, const std::string& path) {
    if (path.empty()) {
        state.SkipWithError("no clip to decode");
        return;
    }
    const int threads = static_cast<int>(state.range(0));
    std::int64_t decoded = 0;
    const double cpuStart = benchsupport::processSeconds();
    for (auto _ : state) {
        auto decoder = StreamDecoder::open(path, 0, TrackType::video, nullptr, threads);
        if (!decoder) {
            state.SkipWithError("the clip didn't open");
            return;
        }
        FramePtr frame = makeFrame();
        double time = 0;
        int count = 0;
        while (auto got = (*decoder)->nextFrame(*frame, time)) {
            if (!*got) break;
            ++count;
        }
        if (count != pictures) {
            state.SkipWithError("the clip didn't decode whole");
            return;
        }
        decoded += count;
    }
    state.counters["perPicture"] = benchmark::Counter(static_cast<double>(decoded),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpuMsPerPicture"] =
        (benchsupport::processSeconds() - cpuStart) * 1000 / static_cast<double>(std::max<std::int64_t>(decoded, 1));
}

// Decoding a progressive 1080p clip from start to end, on one decoding thread (a playing reader's) and on
// as many as suit the machine (the argument 0: an export's). Deinterlacing must not change it.
void BM_DecodeProgressive1080(benchmark::State& state) { decodeEveryPicture(state, progressiveClip()); }
BENCHMARK(BM_DecodeProgressive1080)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same for an interlaced 1080i clip, which comes out deinterlaced: decoding interlaced pictures and
// deinterlacing them.
void BM_DecodeInterlaced1080(benchmark::State& state) { decodeEveryPicture(state, interlacedClip()); }
BENCHMARK(BM_DecodeInterlaced1080)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Deinterlacing alone: 1080-line pictures decoded beforehand, each marked interlaced (top field first) and
// put through a deinterlacer of one thread or of as many as the machine has cores (the argument 0).
void BM_Deinterlace1080(benchmark::State& state) {
    const std::string& path = progressiveClip();
    auto decoder = path.empty() ? Result<std::unique_ptr<StreamDecoder>>(makeError(ErrorKind::notFound, "no clip"))
                                : StreamDecoder::open(path, 0, TrackType::video, nullptr);
    if (!decoder) {
        state.SkipWithError("no clip to decode");
        return;
    }
    std::vector<FramePtr> decoded;
    for (;;) {
        FramePtr frame = makeFrame();
        double time = 0;
        auto got = (*decoder)->nextFrame(*frame, time);
        if (!got || !*got) break;
        frame->interlaced_frame = 1;
        frame->top_field_first = 1;
        decoded.push_back(std::move(frame));
    }
    if (decoded.size() != static_cast<std::size_t>(pictures)) {
        state.SkipWithError("the clip didn't decode whole");
        return;
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : cores;
    std::int64_t made = 0;
    const double cpuStart = benchsupport::processSeconds();
    FramePtr in = makeFrame(), out = makeFrame();
    for (auto _ : state) {
        Deinterlacer deinterlacer(threads);
        double time = 0;
        for (const FramePtr& frame : decoded) {
            av_frame_ref(in.get(), frame.get());
            if (!deinterlacer.put(*in, 0)) {
                state.SkipWithError("couldn't deinterlace");
                return;
            }
            while (deinterlacer.take(*out, time)) benchmark::DoNotOptimize(out->data[0]);
        }
        if (!deinterlacer.finish()) state.SkipWithError("couldn't deinterlace");
        while (deinterlacer.take(*out, time)) benchmark::DoNotOptimize(out->data[0]);
        made += deinterlacer.made();
    }
    state.counters["perPicture"] = benchmark::Counter(static_cast<double>(made),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpuMsPerPicture"] =
        (benchsupport::processSeconds() - cpuStart) * 1000 / static_cast<double>(std::max<std::int64_t>(made, 1));
}
BENCHMARK(BM_Deinterlace1080)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumivane::av
