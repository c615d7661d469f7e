// Opening media files: what importing a clip and preparing it for the timeline costs up front.
#include <string>

#include <benchmark/benchmark.h>

#include "platform/av/MediaFile.h"
#include "support/BenchMedia.h"

namespace lumivane::av {
namespace {

// A 2 s 1080p H.264 clip at 30 fps with AAC stereo sound.
const std::string& hdClip() {
    return benchsupport::benchMedia("hd.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=2", "-f",
                                               "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2",
                                               "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                               "-c:a", "aac", "-ac", "2"});
}

// Probing a clip as the media store does on import. Target: under 30 ms.
void BM_OpenMedia(benchmark::State& state) {
    const std::string& path = hdClip();
    if (path.empty()) {
        state.SkipWithError("no clip to open");
        return;
    }
    for (auto _ : state) {
        auto info = probeMediaFile(path);
        if (!info.ok() || !info->playable || info->tracks.size() != 2) {
            state.SkipWithError("the clip didn't open as expected");
            return;
        }
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_OpenMedia)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane::av
