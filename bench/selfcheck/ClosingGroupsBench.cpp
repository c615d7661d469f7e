// The closing groups' two costly steps: the caption drawing check and one download through a file link.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "analysis/CaptionBlock.h"
#include "selfcheck/groups/CaptionChecksGroup.h"
#include "selfcheck/groups/DownloadGroup.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"

namespace lumivane {
namespace {

// The phrase "we made it!" as the caption check draws it: layers, the 1280 × 720 frame at 7.05 s and the
// sampling of every third pixel.
// Target: under 30 ms.
void BM_CaptionDrawCheck(benchmark::State& state) {
    MediaAsset video;
    video.id = Uuid::random();
    video.hasAudio = true;
    const CaptionsChecks checks = measureCaptions(video);
    Project project;
    project.width = 1280;
    project.height = 720;
    project.captions = CaptionTrack{};
    for (auto _ : state) {
        const std::optional<CaptionDrawCounts> counts = countCaptionPixels(drawCaptionFrame(project, checks.drawnBlocks, 7.05));
        if (!counts || !captionsDrawn(*counts)) state.SkipWithError("the caption was not drawn");
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_CaptionDrawCheck)->Unit(benchmark::kMillisecond);

// A 3 s WAV fetched through a file link into a fresh folder, its sound check included, then the page and
// the plain link refused (the group's three downloads; the page file is absent here, refused all the same).
// Target: under 300 ms.
void BM_DownloadFileLink(benchmark::State& state) {
    const std::string& file = benchsupport::benchMedia(
        "tone3s.wav", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3"});
    if (file.empty()) {
        state.SkipWithError("ffmpeg could not make the sound");
        return;
    }
    for (auto _ : state) {
        benchsupport::BenchFolder out("download-bench");
        const DownloadChecks checks = measureDownload(file, out.path(), std::chrono::minutes(1));
        if (!checks.kept) state.SkipWithError("the download was not kept");
        benchmark::DoNotOptimize(checks);
    }
}
BENCHMARK(BM_DownloadFileLink)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
