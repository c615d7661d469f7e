// The library groups' costs: the upscaler's 1080p → 4K frame that UPSCALE reports, and a whole FOLDERS
// group on short fixture clips.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "render/Upscaler.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/groups/FoldersGroup.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// One 1920 × 1080 picture to 3840 × 2160 through the shared upscaler, its caches warm.
// Target: at most 40 ms a frame on 8 threads.
void BM_UpscaleTo4K(benchmark::State& state) {
    av::VideoFrame picture;
    picture.width = 1920;
    picture.height = 1080;
    picture.bytesPerLine = av::VideoFrame::alignedBytesPerLine(picture.width);
    picture.pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(picture.bytesPerLine) * 1080);
    for (std::size_t i = 0; i < picture.pixels->size(); ++i) (*picture.pixels)[i] = static_cast<std::uint8_t>(i * 7);
    Upscaler& upscaler = Upscaler::shared();
    if (!upscaler.upscale(picture, ImageOrientation::up, 98, 3840, 2160)) state.SkipWithError("no upscale");
    for (auto _ : state) benchmark::DoNotOptimize(upscaler.upscale(picture, ImageOrientation::up, 98, 3840, 2160));
    upscaler.clearCaches();
}
BENCHMARK(BM_UpscaleTo4K)->Unit(benchmark::kMillisecond);

// The whole FOLDERS group over four 1 s clips (d_clip.mp4 3 s), each run in an empty output folder.
// Target: at most 4 s.
void BM_FoldersGroup(benchmark::State& state) {
    fs::path media;
    for (const char* name : {"a_clip.mp4", "c_clip.mp4", "d_clip.mp4", "e_clip.mp4"}) {
        const std::string seconds = std::string(name) == "d_clip.mp4" ? "3" : "1";
        const std::string& made = benchsupport::benchMedia(
            name, {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=" + seconds, "-c:v", "libx264",
                   "-pix_fmt", "yuv420p"});
        if (made.empty()) {
            state.SkipWithError("no fixture clips");
            return;
        }
        media = fs::path(made).parent_path();
    }
    bool passed = true;
    for (auto _ : state) {
        benchsupport::BenchFolder out("lumivane-bench-folders");
        SelfTestRun run(media, out.path(), SelfTestServices{}, [](std::string_view) {});
        runFoldersGroup(run);
        passed = passed && run.allPassed();
    }
    if (!passed) state.SkipWithError("FOLDERS failed");
}
BENCHMARK(BM_FoldersGroup)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lumivane
