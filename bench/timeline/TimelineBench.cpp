// The timeline canvas on a project of 2,000 clips: a whole paint pass, the hit test under the pointer, and
// an edit from the command to the repainted canvas.
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/EditorModel.h"
#include "media/MediaRuntime.h"
#include "media/MediaStore.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"
#include "support/RunBenchmarks.h"
#include "support/SampleProject.h"
#include "timeline/FilmstripPlan.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

constexpr int canvasWidth = 1480;
constexpr int canvasHeight = 360;

const fs::path& benchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-timeline-bench");
    return folder.path();
}

// 70 s of a small picture with sound, opened once and lent to every asset of the sample project, so that
// clips are online and the timeline build places them.
std::shared_ptr<MediaRuntime> sharedRuntime() {
    static const std::shared_ptr<MediaRuntime> runtime = [] {
        const std::string& file = benchsupport::benchMedia(
            "footage.mp4", {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=5", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000", "-t", "70", "-c:v", "libx264", "-pix_fmt",
                            "yuv420p", "-g", "5", "-c:a", "aac", "-shortest"});
        if (file.empty()) return std::shared_ptr<MediaRuntime>();
        auto opened = openMedia(file);
        return opened ? opened->runtime : std::shared_ptr<MediaRuntime>();
    }();
    return runtime;
}

std::unique_ptr<EditorModel> makeEditor(Preferences& prefs) {
    EditorSetup setup;
    setup.preferences = &prefs;
    setup.arguments = std::vector<std::string>{"lumivane", "--selftest"};  // no autosave timer
    setup.hostTime = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    return std::make_unique<EditorModel>(std::move(setup));
}

// A canvas of 1480 × 360 with rows 30 high over an editor holding 2,000 clips on 8 tracks, every asset
// online, each with a waveform.
struct Bench {
    explicit Bench(double clipLength, const std::string& name) : prefs(benchFolder() / (name + ".json")) {
        editor = makeEditor(prefs);
        editor->load(benchsupport::sampleProject(2000, (benchFolder() / "Footage").string(), 8, clipLength),
                     std::nullopt, false);
        MediaStore& media = editor->media();
        auto waveform = std::make_shared<Waveform>();
        const std::size_t levels = 200 * 240;
        for (std::size_t i = 0; i < levels; ++i) {
            const float v = 0.2f + 0.6f * static_cast<float>((i * 7919) % 1000) / 1000.0f;
            waveform->peaks.push_back(v);
            waveform->rms.push_back(v * 0.6f);
        }
        const auto runtime = sharedRuntime();
        for (const MediaAsset& asset : editor->project().assets) {
            media.waveforms[asset.id] = waveform;
            if (runtime) media.runtimes[asset.id] = runtime;
        }
        canvas = std::make_unique<TimelineCanvas>(*editor);
        canvas->resize(canvasWidth, canvasHeight);
        editor->view().setViewWidth(canvasWidth);
        editor->view().setViewHeight(canvasHeight);
        editor->view().needsInitialCentering = false;
        editor->setViewport(std::nullopt, std::nullopt, std::nullopt, 30);
        editor->setThumbnails(true);
        image = QImage(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    }

    void paint() {
        QPainter painter(&image);
        canvas->drawPass(painter);
    }

    // Pictures for every filmstrip frame the canvas shows at this zoom (eight different ones, as
    // neighbouring frames of footage differ).
    void putPictures() {
        paint();  // the layout
        std::vector<QImage> pictures;
        for (int i = 0; i < 8; ++i) {
            QImage picture(192, 108, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 40, 140, 200));
            pictures.push_back(picture);
        }
        MediaStore& media = editor->media();
        const Project& project = editor->project();
        const double pps = editor->view().pps();
        std::size_t n = 0;
        for (const Clip& clip : project.clips) {
            if (clip.kind != ClipKind::video) continue;
            const auto rect = canvas->clipRect(clip);
            const MediaAsset* asset = lumivane::asset(project, clip.assetID);
            if (!rect || !asset) continue;
            const double inset = std::min(rect->width() * 0.25, 0.5);
            const QRectF body = rect->adjusted(inset, 2, -inset, -2);
            const QRectF visible = body.intersected(QRectF(-2, -2, canvasWidth + 4, canvasHeight + 4));
            const FilmstripPlan plan = FilmstripPlan::make(clip, double(asset->width), double(asset->height),
                                                           asset->duration, body, visible, pps);
            for (const FilmstripPlan::Tile& tile : plan.tiles)
                if (auto key = ThumbKey::at(asset->id, tile.sourceTime)) media.thumbs[*key] = pictures[n++ % 8];
        }
        paint();  // the graded pictures are made once
    }

    Preferences prefs;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<TimelineCanvas> canvas;
    QImage image;
};

// A whole paint pass: arg 0 zoomed to fit the project, arg 1 at 200 points per second. Target: under 8 ms
// each.
void BM_TimelineRepaint(benchmark::State& state) {
    Bench bench(2.5, "repaint");
    if (state.range(0) == 0)
        bench.editor->zoomToFit();
    else
        bench.editor->setViewport(200, 0.0);
    bench.putPictures();
    for (auto _ : state) bench.paint();
    state.counters["pps"] = bench.editor->view().pps();
    state.counters["tiles"] = static_cast<double>(bench.editor->media().thumbs.size());
    state.SetLabel(state.range(0) == 0 ? "zoom to fit" : "200 pps");
}
BENCHMARK(BM_TimelineRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hit test at random points of the canvas (zoomed to fit). Target: under 5 µs a hit.
void BM_TimelineHitTest(benchmark::State& state) {
    Bench bench(2.5, "hit");
    bench.editor->zoomToFit();
    bench.paint();
    std::mt19937 random(23);
    std::uniform_real_distribution<double> x(0, canvasWidth);
    std::uniform_real_distribution<double> y(0, canvasHeight);
    std::vector<QPointF> points(4096);
    for (QPointF& p : points) p = {x(random), y(random)};
    benchmark::DoNotOptimize(bench.canvas->hit(points[0]));  // the index is built on the first hit
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto found = bench.canvas->hit(points[i++ % points.size()]);
        hits += found.has_value();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(i, 1));
}
BENCHMARK(BM_TimelineHitTest)->Unit(benchmark::kMicrosecond);

// One clip moved by a command on a 2,000-clip project of 2 (arg 2) or 4 (arg 4) hours, until the canvas
// has repainted: the commit, the timeline rebuild (sound and pictures) and a whole paint pass, zoomed to
// fit. Target: under 16 ms, no slower for four hours.
void BM_EditToPaint(benchmark::State& state) {
    const double hours = static_cast<double>(state.range(0));
    Bench bench(hours * 3600 / 250, "edit");
    if (!sharedRuntime()) state.SkipWithError("the footage couldn't be made");
    bench.editor->zoomToFit();
    bench.editor->performRebuild();
    bench.putPictures();
    // The last clip of V1 moves a second later and back, so nothing else is touched.
    const Project& project = bench.editor->project();
    const Uuid track = project.videoTracks[0].id;
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < project.clips.size(); ++i)
        if (project.clips[i].trackID == track && (!last || project.clips[i].start > project.clips[*last].start)) last = i;
    const Uuid moved = project.clips[*last].id;
    double shift = 1;
    double commitTime = 0, rebuildTime = 0, paintTime = 0;
    // Processor time of this thread, in ms: the machine is shared, and the build's own background work
    // (the viewer's new frame) runs meanwhile.
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        const double t0 = now();
        bench.editor->commit([&](Project& p) {
            if (Clip* c = p.clips.editFirst([&](const Clip& x) { return x.id == moved; })) c->start += shift;
        });
        const double t1 = now();
        bench.editor->performRebuild();
        const double t2 = now();
        bench.paint();
        const double t3 = now();
        commitTime += t1 - t0;
        rebuildTime += t2 - t1;
        paintTime += t3 - t2;
        shift = -shift;
    }
    state.counters["commit_ms"] = benchmark::Counter(commitTime, benchmark::Counter::kAvgIterations);
    state.counters["rebuild_ms"] = benchmark::Counter(rebuildTime, benchmark::Counter::kAvgIterations);
    state.counters["paint_ms"] = benchmark::Counter(paintTime, benchmark::Counter::kAvgIterations);
    state.counters["seconds"] = duration(bench.editor->project());
    state.counters["undo"] = static_cast<double>(bench.editor->history().undoStack().size());
}
BENCHMARK(BM_EditToPaint)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
    if (lumivane::benchFolder().empty()) return 1;
    ::setenv("LUMIVANE_HOME", lumivane::benchFolder().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LUMIVANE_AUDIO", "silent", 0);
    QApplication app(argc, argv);
    return lumivane::benchsupport::runBenchmarks(argc, argv);
}
