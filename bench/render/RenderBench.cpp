// Composing frames: one 1080p frame from two layers, and a whole two-track 1080p timeline decoded and
// composed, set against the ffmpeg program doing the same decode with its overlay filter.
#include <stdlib.h>

#include <chrono>

#include <QGuiApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include "media/MediaStore.h"
#include "platform/color/GradeCubeCache.h"
#include "platform/color/KernelChoice.h"
#include "render/BuiltTimeline.h"
#include "render/TextRenderer.h"
#include "render/TimelineCompositor.h"
#include "support/AddVideo.h"
#include "support/BenchMedia.h"
#include "support/LongTitle.h"
#include "support/ProcessTime.h"

namespace lumivane {
namespace {

using benchsupport::benchMedia;
using benchsupport::processSeconds;

av::VideoFrame gradientPicture(int width, int height, int seed) {
    av::VideoFrame f;
    f.width = width;
    f.height = height;
    f.bytesPerLine = width * 4;
    f.pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(width) * height * 4);
    f.opaque = true;  // as decoded video is
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = f.pixels->data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = static_cast<std::uint8_t>((x + seed) & 255);
            p[1] = static_cast<std::uint8_t>((y * 2 + seed) & 255);
            p[2] = static_cast<std::uint8_t>((x + y) & 255);
            p[3] = 255;
        }
    return f;
}

RenderLayer layerOn(RenderLayer::Source source) {
    RenderLayer layer;
    layer.start = layer.fadeStart = 0;
    layer.end = layer.fadeEnd = 10;
    layer.source = std::move(source);
    return layer;
}

// One 1920×1080 frame: a layer scaled 1.2 and moved, graded with a look; a second layer half way
// through a dissolve over it; a title on top. Targets: at most 4 ms wall and 10 ms of processor time.
// Ungraded, the same frame without the look: what sampling, blending and drawing cost on their own.
void composeFrame1080(benchmark::State& state, bool graded = true) {
    RenderLayer moved = layerOn(RenderLayer::Track{1, ImageOrientation::up});
    moved.transform = ClipTransform{1.2, 0.05, -0.03, std::nullopt};
    ColorGrade look;
    look.look = "Warm film";
    look.exposure = 0.3;
    if (graded) moved.cube = GradeCubeCache::shared().cubeData(look);
    RenderLayer dissolving = layerOn(RenderLayer::Track{2, ImageOrientation::up});
    dissolving.reveal = TransitionEdge{4, 6, TransitionKind::dissolve};
    QImage title(900, 160, QImage::Format_ARGB32_Premultiplied);
    title.fill(QColor(255, 255, 255, 200));
    const TimelineInstruction in({av::MediaTime{0, 60000}, av::MediaTime::fromSeconds(10)},
                                 {moved, dissolving, layerOn(RenderLayer::Image{title, 510, 800, 1})}, {1, 2}, {},
                                 false, 1920, 1080, 0, 0);
    const std::map<std::size_t, av::VideoFrame> pictures{{0, gradientPicture(1920, 1080, 0)},
                                                         {1, gradientPicture(1920, 1080, 77)}};
    const double cpuStart = processSeconds();
    for (auto _ : state) benchmark::DoNotOptimize(TimelineCompositor::composeScrubFrame(in, pictures, 5.0, 1920, 1080));
    // Processor time of all threads per frame: what one core alone would take, whatever else the
    // machine is doing.
    state.counters["cpuMsPerFrame"] =
        (processSeconds() - cpuStart) * 1000 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
void BM_ComposeFrame1080(benchmark::State& state) { composeFrame1080(state); }
BENCHMARK(BM_ComposeFrame1080)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ComposeFrame1080Ungraded(benchmark::State& state) { composeFrame1080(state, false); }
BENCHMARK(BM_ComposeFrame1080Ungraded)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with the kernels held to one form (0 portable, 1 AVX2, 2 AVX-512; a form the processor
// lacks runs as the best it has), to set the forms against each other in one run.
void BM_ComposeFrame1080Form(benchmark::State& state) {
    KernelChoice::limitTo(static_cast<KernelChoice::Form>(state.range(0)));
    composeFrame1080(state);
    KernelChoice::limitTo(KernelChoice::Form::avx512);
}
BENCHMARK(BM_ComposeFrame1080Form)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seconds the ffmpeg program takes to decode both files and overlay one on the other.
double ffmpegOverlaySeconds(const std::string& a, const std::string& b) {
    QProcess ffmpeg;
    const auto start = std::chrono::steady_clock::now();
    ffmpeg.start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-i", QString::fromStdString(a), "-i",
                            QString::fromStdString(b), "-filter_complex", "overlay", "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(600'000) || ffmpeg.exitCode() != 0) return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Decoding and composing 10 s of a two-track 1080p30 H.264 timeline, frame by frame as export pulls
// them. Targets: at least 4× real time; at most the time the ffmpeg program takes for the same decode
// with its overlay filter (vsFFmpeg ≤ 1).
void BM_Timeline1080Decode(benchmark::State& state) {
    const std::vector<std::string> encode{"-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p"};
    auto source = [&](const std::string& name, const std::string& graph) {
        std::vector<std::string> args{"-f", "lavfi", "-i", graph + "=size=1920x1080:rate=30:duration=10"};
        args.insert(args.end(), encode.begin(), encode.end());
        return benchMedia(name, args);
    };
    const std::string a = source("under1080.mp4", "testsrc2"), b = source("over1080.mp4", "testsrc");
    MediaStore media;
    Project project;
    const auto idA = benchsupport::addVideo(project, media, a), idB = benchsupport::addVideo(project, media, b);
    if (!idA || !idB) {
        state.SkipWithError("no fixtures");
        return;
    }
    auto add = [&](const Uuid& asset, std::size_t track) {
        Clip clip;
        clip.id = Uuid::random();
        clip.trackID = project.videoTracks[track].id;
        clip.assetID = asset;
        clip.duration = 10;
        project.clips.push_back(clip);
    };
    add(*idA, 0);
    add(*idB, 1);
    BuiltTimeline::Parameters parameters;
    parameters.renderWidth = 1920;
    parameters.renderHeight = 1080;
    const auto built = BuiltTimeline::build(project, media, parameters);
    if (!built) {
        state.SkipWithError("the timeline didn't build");
        return;
    }

    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto frames = built->makeFrameSource();
        for (std::int64_t n = 0; n < frames->frameCount(); ++n)
            if (!frames->frame(frames->frameTime(n))) state.SkipWithError("a frame failed");
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ours /= static_cast<double>(state.iterations());
    const double theirs = ffmpegOverlaySeconds(a, b);
    state.counters["xRealTime"] = 10.0 / ours;
    state.counters["vsFFmpeg"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_Timeline1080Decode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A cold build (no build cache) of 1,000 title clips of 110 characters at size 110, one after another,
// for a 1920 × 1080 picture, and the memory the built timeline holds. Target: under 16 ms, as an edit's
// rebuild; no title drawn until a frame shows it.
void BM_BuildThousandTitles(benchmark::State& state) {
    Project project;
    for (int i = 0; i < 1000; ++i) project.clips.push_back(benchsupport::longTitleClip(project.videoTracks[0].id, i));
    MediaStore media;
    BuiltTimeline::Parameters parameters;
    parameters.renderWidth = 1920;
    parameters.renderHeight = 1080;
    std::size_t pictureBytes = 0;
    for (auto _ : state) {
        const auto built = BuiltTimeline::build(project, media, parameters);
        if (!built) state.SkipWithError("the timeline didn't build");
        pictureBytes = 0;
        for (const RenderLayer& layer : built->instruction().layers)
            if (const auto* image = std::get_if<RenderLayer::Image>(&layer.source))
                pictureBytes += static_cast<std::size_t>(image->image.sizeInBytes());
    }
    state.counters["picture_mb"] = static_cast<double>(pictureBytes) / (1 << 20);
}
BENCHMARK(BM_BuildThousandTitles)->Unit(benchmark::kMillisecond);

// A 1920 × 1080 frame over a title of a great many characters, drawn afresh each time (the title moves
// a little, so the title cache never holds it): one word of that many letters or words of a sentence,
// at a size (the smallest a person sets, a middling one, the default). A title keeps at most 65,536
// characters, so a longer text costs what that many do. Target: at most 150 ms of processor time a
// frame for any of them.
void BM_FrameAtALongTitle(benchmark::State& state) {
    const auto characters = static_cast<std::size_t>(state.range(0));
    const bool oneWord = state.range(1) != 0;
    TextStyle style;
    style.size = static_cast<double>(state.range(2));
    const std::string words = "the quick brown fox jumps over the lazy dog ";
    style.string.reserve(characters);
    while (style.string.size() < characters)
        style.string += oneWord ? std::string(1, 'x') : words.substr(0, characters - style.string.size());
    const auto font = TextRenderer::titleFont(style, 1080);
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    const double cpuStart = processSeconds();
    int round = 0;
    for (auto _ : state) {
        style.x = 0.5 + 1e-6 * ++round;
        const TimelineInstruction in({av::MediaTime{0, 60000}, av::MediaTime::fromSeconds(10)},
                                     {layerOn(RenderLayer::Title{style, 1920, 1080, *font})}, {}, {}, false, 1920, 1080, 0, 0);
        benchmark::DoNotOptimize(TimelineCompositor::renderFrame(in, 5.0, 1920, 1080));
    }
    state.counters["cpuMsPerFrame"] =
        (processSeconds() - cpuStart) * 1000 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_FrameAtALongTitle)
    ->ArgNames({"characters", "oneWord", "size"})
    ->Args({102400, 1, 110})
    ->Args({102400, 0, 110})
    ->Args({10485760, 1, 110})
    ->Args({65536, 1, 12})
    ->Args({65536, 1, 40})
    ->Args({65536, 0, 12})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
    // The media store is a QObject with a thread of its own; titles need the fonts of a GUI application.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
