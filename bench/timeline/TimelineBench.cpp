// The timeline canvas on a project of 2,000 clips: a whole paint pass, the hit test under the pointer, an
// edit from the command to the repainted canvas, and the first paint of the whole timeline panel.
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/EditorModel.h"
#include "media/MediaRuntime.h"
#include "media/MediaStore.h"
#include "platform/prefs/Preferences.h"
#include "playback/PlaybackEngine.h"
#include "settings/ThemeStore.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"
#include "support/LongTitle.h"
#include "support/ProcessStatus.h"
#include "support/RunBenchmarks.h"
#include "support/SampleProject.h"
#include "model/ProjectQueries.h"
#include "timeline/FilmstripPlan.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelinePanel.h"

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

// The sample project of 2,000 clips on 8 tracks, and `titles` title clips of 110 characters at size 110,
// a second each, one after another on a video track of their own above the others.
Project titledProject(double clipLength, int titles) {
    Project project = benchsupport::sampleProject(2000, (benchFolder() / "Footage").string(), 8, clipLength);
    if (titles == 0) return project;
    const Uuid track = addTrack(project, TrackKind::video);
    std::vector<Clip> clips(project.clips.begin(), project.clips.end());
    for (int i = 0; i < titles; ++i) clips.push_back(benchsupport::longTitleClip(track, i));
    project.clips.assign(std::move(clips));
    return project;
}

// A canvas of 1480 × 360 with rows 30 high over an editor holding 2,000 clips on 8 tracks (and `titles`
// title clips, see titledProject), every asset online, each with a waveform.
struct Bench {
    explicit Bench(double clipLength, const std::string& name, int titles = 0) : prefs(benchFolder() / (name + ".json")) {
        editor = makeEditor(prefs);
        editor->load(titledProject(clipLength, titles), std::nullopt, false);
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
                                                           sourceBounds(*asset, false), body, visible, pps);
            for (const FilmstripPlan::Tile& tile : plan.tiles)
                if (auto key = ThumbKey::at(asset->id, tile.sourceTime)) media.thumbs[*key] = pictures[n++ % 8];
        }
        paint();  // the graded pictures are made once
    }

    // The clip that ends V1.
    Uuid lastClipOfV1() const {
        const Project& project = editor->project();
        const Uuid track = project.videoTracks[0].id;
        std::optional<std::size_t> last;
        for (std::size_t i = 0; i < project.clips.size(); ++i)
            if (project.clips[i].trackID == track && (!last || project.clips[i].start > project.clips[*last].start)) last = i;
        return project.clips[*last].id;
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
// fit. Target: under 16 ms, no slower for four hours, nor with 1,000 long titles on a track of their own
// (second arg 1000, see titledProject).
void BM_EditToPaint(benchmark::State& state) {
    const double hours = static_cast<double>(state.range(0));
    Bench bench(hours * 3600 / 250, "edit", static_cast<int>(state.range(1)));
    if (!sharedRuntime()) state.SkipWithError("the footage couldn't be made");
    bench.editor->zoomToFit();
    bench.editor->performRebuild();
    bench.putPictures();
    // The last clip of V1 moves a second later and back, so nothing else is touched.
    const Uuid moved = bench.lastClipOfV1();
    double shift = 1;
    double commitTime = 0, rebuildTime = 0, paintTime = 0, otherThreads = 0;
    // Processor time of this thread, in ms: the machine is shared, and the build's own background work
    // (the viewer's new frame) runs meanwhile.
    auto clock = [](clockid_t id) {
        timespec t{};
        clock_gettime(id, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    auto now = [&] { return clock(CLOCK_THREAD_CPUTIME_ID); };
    for (auto _ : state) {
        const double p0 = clock(CLOCK_PROCESS_CPUTIME_ID);
        const double t0 = now();
        bench.editor->commit([&](Project& p) {
            if (Clip* c = p.clips.editFirst([&](const Clip& x) { return x.id == moved; })) c->start += shift;
        });
        const double t1 = now();
        bench.editor->performRebuild();
        const double t2 = now();
        bench.paint();
        const double t3 = now();
        otherThreads += clock(CLOCK_PROCESS_CPUTIME_ID) - p0 - (t3 - t0);
        commitTime += t1 - t0;
        rebuildTime += t2 - t1;
        paintTime += t3 - t2;
        shift = -shift;
    }
    state.counters["commit_ms"] = benchmark::Counter(commitTime, benchmark::Counter::kAvgIterations);
    state.counters["rebuild_ms"] = benchmark::Counter(rebuildTime, benchmark::Counter::kAvgIterations);
    state.counters["paint_ms"] = benchmark::Counter(paintTime, benchmark::Counter::kAvgIterations);
    // What the other threads used meanwhile (mostly the viewer's frame at the playhead, composed afresh
    // for the edited timeline): it competes with this thread for the processors.
    state.counters["others_ms"] = benchmark::Counter(otherThreads, benchmark::Counter::kAvgIterations);
    state.counters["seconds"] = duration(bench.editor->project());
    state.counters["undo"] = static_cast<double>(bench.editor->history().undoStack().size());
}
BENCHMARK(BM_EditToPaint)->Args({2, 0})->Args({4, 0})->Args({2, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening the two-hour project of BM_EditToPaint with 1,000 long titles (arg 1000, see titledProject) or
// without (arg 0): the load and the first timeline rebuild (sound and pictures) on the main thread, then
// the resident memory once the viewer's first frame is made. Targets: the rebuild under 16 ms more than
// without titles (the edit's own target), and the titles adding at most 100 MB.
void BM_OpenTitles(benchmark::State& state) {
    const Project project = titledProject(2 * 3600.0 / 250, static_cast<int>(state.range(0)));
    if (!sharedRuntime()) state.SkipWithError("the footage couldn't be made");
    Preferences prefs(benchFolder() / "open.json");
    const double residentBefore = benchsupport::ProcessStatus::read().residentMB;
    double loadTime = 0, rebuildTime = 0, resident = 0;
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        auto editor = makeEditor(prefs);
        const double t0 = now();
        editor->load(project, std::nullopt, false);
        for (const MediaAsset& asset : editor->project().assets) editor->media().runtimes[asset.id] = sharedRuntime();
        const double t1 = now();
        editor->performRebuild();
        const double t2 = now();
        // The viewer's first frame, with the title at the playhead.
        for (int i = 0; i < 300 && !editor->engine().frameForDisplay(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        resident = std::max(resident, benchsupport::ProcessStatus::read().residentMB);
        loadTime += t1 - t0;
        rebuildTime += t2 - t1;
    }
    state.counters["load_ms"] = benchmark::Counter(loadTime, benchmark::Counter::kAvgIterations);
    state.counters["rebuild_ms"] = benchmark::Counter(rebuildTime, benchmark::Counter::kAvgIterations);
    state.counters["rss_growth_mb"] = resident - residentBefore;
}
BENCHMARK(BM_OpenTitles)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);


// One move step of a clip and its sound partner dragged across a track, snapping on, on the 2,000-clip
// project (painting excluded: the step only asks for a pass). Target: under 2 ms.
void BM_TimelineMoveStep(benchmark::State& state) {
    Bench bench(2.5, "move");
    bench.editor->setViewport(100, 0.0);
    bench.editor->setSnapping(true);
    bench.paint();  // the layout
    const Project& project = bench.editor->project();
    const Clip grabbed = project.clips[40];  // a video clip on V1 with its sound after it
    bench.editor->setSelection(withLinked(project, UuidSet{grabbed.id}));
    std::vector<Clip> originals;
    for (const Clip& c : project.clips)
        if (bench.editor->selection().count(c.id)) originals.push_back(c);
    const auto from = bench.canvas->clipRect(grabbed);
    Clip onV2 = grabbed;
    onV2.trackID = project.videoTracks[1].id;
    const auto to = bench.canvas->clipRect(onV2);
    if (!from || !to) state.SkipWithError("no lanes");
    bench.canvas->drag = TimelineDrag::Move{grabbed, grabbed.start + 0.5, originals};
    std::size_t i = 0;
    for (auto _ : state) {
        // Alternately over V1 and V2, a little further each time, so the snap and the ghosts change.
        const double x = from->left() + 50 + static_cast<double>(i % 200) * 3.1;
        const double y = (i % 2 == 0 ? from : to)->center().y();
        bench.canvas->continueDrag({x, y});
        ++i;
    }
    state.counters["ghosts"] = static_cast<double>(bench.canvas->overrides.size());
}
BENCHMARK(BM_TimelineMoveStep)->Unit(benchmark::kMillisecond);

// A sticky right trim of the first of 250 butting clips on V1 that must bisect: the last clip's partner,
// on a locked track, runs into the clip after it, so the whole ripple is tried 24 more times. Target:
// under 2 ms a step.
void BM_TimelineStickyTrimStep(benchmark::State& state) {
    Preferences prefs(benchFolder() / "trim.json");
    auto editor = makeEditor(prefs);
    Project project;
    project.fps = 25;
    const Uuid v1 = project.videoTracks[0].id;
    const Uuid v2 = project.videoTracks[1].id;
    std::vector<Clip> clips;
    for (int i = 0; i < 250; ++i) {
        Clip c;
        c.id = Uuid::random();
        c.trackID = v1;
        c.kind = ClipKind::solid;
        c.start = i;
        c.duration = 1;
        clips.push_back(c);
    }
    Clip partner = clips.back();
    partner.id = Uuid::random();
    partner.trackID = v2;
    clips.back().linkID = partner.linkID = Uuid::random();
    Clip blocker = partner;
    blocker.id = Uuid::random();
    blocker.linkID.reset();
    blocker.start = partner.start + 1.5;
    clips.push_back(partner);
    clips.push_back(blocker);
    project.clips.assign(std::move(clips));
    project.videoTracks.edit(1).locked = true;
    editor->load(project, std::nullopt, false);
    editor->setSticky(true);
    editor->setSnapping(false);
    TimelineCanvas canvas(*editor);
    canvas.resize(canvasWidth, canvasHeight);
    editor->setViewport(100, 0.0);
    const Clip first = editor->project().clips[0];
    canvas.drag = TimelineDrag::Trim{first, false, first.end(), {first}};
    std::size_t i = 0;
    for (auto _ : state) {
        canvas.continueDrag({first.end() * 100 + 100 + static_cast<double>(i++ % 50), 100});
    }
    state.counters["length"] = canvas.overrides.at(first.id).duration;  // stopped short: 1.5 s
    state.counters["ghosts"] = static_cast<double>(canvas.overrides.size());
}
BENCHMARK(BM_TimelineStickyTrimStep)->Unit(benchmark::kMillisecond);

// The whole timeline panel (toolbar, headers with meters and gain pills, canvas, bars) made for the
// 2,000-clip project and drawn once into a 1480 × 360 image: what a window shows first. Target: 25 ms.
void BM_TimelinePanelFirstPaint(benchmark::State& state) {
    Bench bench(1.5, "panel-first-paint");
    bench.canvas.reset();
    QImage image(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    int passes = 0;
    int shownWidth = 0;
    for (auto _ : state) {
        TimelinePanel panel(*bench.editor);
        panel.resize(canvasWidth, canvasHeight);
        panel.layout()->activate();
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());
        passes += panel.canvas().passes();
        shownWidth = panel.canvas().width();
    }
    state.counters["clips"] = static_cast<double>(bench.editor->project().clips.size());
    state.counters["canvasWidth"] = shownWidth;  // what is left beside the headers and the row bar
    state.counters["passes"] = benchmark::Counter(passes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TimelinePanelFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The passes the benchmarks time, written as PNG files into `folder` (from `--write-passes=FOLDER`), so that
// a change meant only to speed the pass up can be checked to paint the same pixels: write them before and
// after and compare the files. Zoomed to fit and at 200 pps, at device pixel ratios 1 and 2, with
// selection, hover, a locked track, dragged clips and a drop preview, thumbnails off, the light theme, and
// after a clip was moved.
int writePasses(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    int failures = 0;
    auto write = [&](Bench& bench, const std::string& name, qreal ratio) {
        QImage image((QSizeF(canvasWidth, canvasHeight) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            bench.canvas->drawPass(painter);
        }
        if (!image.save(QString::fromStdString((folder / (name + ".png")).string()))) ++failures;
    };
    {
        Bench bench(2.5, "passes");
        bench.editor->zoomToFit();
        bench.putPictures();
        write(bench, "fit", 1);
        write(bench, "fit-x2", 2);
        bench.editor->setViewport(200, 0.0);
        bench.putPictures();
        write(bench, "pps200", 1);
        write(bench, "pps200-x2", 2);

        // Gesture state over clips in view: some selected, one hovered at its edge, one dragged, a ghost.
        const Project& project = bench.editor->project();
        UuidSet selected;
        for (std::size_t i = 0; i < 24; i += 3) selected.insert(project.clips[i].id);
        bench.editor->setSelection(selected);
        bench.canvas->hover = TimelineCanvas::Hover{project.clips[4].id, ClipZone::right};
        Clip dragged = project.clips[8];
        dragged.start += 0.7;
        bench.canvas->overrides.insert_or_assign(dragged.id, dragged);
        Clip ghost = project.clips[10];
        ghost.id = Uuid::random();
        ghost.start += 1.3;
        bench.canvas->ghosts = {ghost};
        const Uuid lockedTrack = project.videoTracks[1].id;
        bench.editor->commit([&](Project& p) {
            if (Track* t = p.videoTracks.editFirst([&](const Track& x) { return x.id == lockedTrack; })) t->locked = true;
        });
        write(bench, "gestures", 1);
        write(bench, "gestures-x2", 2);
        bench.canvas->overrides.clear();
        bench.canvas->ghosts.clear();
        bench.canvas->hover.reset();

        bench.editor->zoomToFit();
        bench.editor->setThumbnails(false);
        write(bench, "fit-plain", 1);
        bench.editor->setThumbnails(true);
        ThemeStore::shared().setTheme(AppTheme::light);
        write(bench, "fit-light", 1);
        ThemeStore::shared().setTheme(AppTheme::dark);
    }
    {
        // As BM_EditToPaint: two hours, the last clip of V1 moved a second later.
        Bench bench(2 * 3600.0 / 250, "passes-edit");
        bench.editor->zoomToFit();
        bench.editor->performRebuild();
        bench.putPictures();
        write(bench, "edit-before", 1);
        const Uuid moved = bench.lastClipOfV1();
        bench.editor->commit([&](Project& p) {
            if (Clip* c = p.clips.editFirst([&](const Clip& x) { return x.id == moved; })) c->start += 1;
        });
        bench.editor->performRebuild();
        write(bench, "edit-after", 1);
    }
    return failures == 0 ? 0 : 1;
}

// `n` whole passes and nothing else: what an instruction count of this function (callgrind
// --toggle-collect='*repeatedPasses*') divided by n gives is the cost of one pass, free of the machine's load.
[[gnu::noinline]] void repeatedPasses(Bench& bench, int n) {
    for (int i = 0; i < n; ++i) bench.paint();
}

// The benchmarks' passes repeated (from `--repeat-pass=SCENE:N`, SCENE one of fit, pps200 and edit: the
// two-hour project of BM_EditToPaint zoomed to fit, after its clip moved).
int repeatPasses(const std::string& scene, int n) {
    const bool edit = scene == "edit";
    Bench bench(edit ? 2 * 3600.0 / 250 : 2.5, "repeat");
    if (scene == "pps200")
        bench.editor->setViewport(200, 0.0);
    else if (scene == "fit" || edit)
        bench.editor->zoomToFit();
    else
        return 1;
    bench.putPictures();
    if (edit) {
        const Project& project = bench.editor->project();
        const Uuid moved = project.clips[project.clips.size() - 2].id;
        bench.editor->commit([&](Project& p) {
            if (Clip* c = p.clips.editFirst([&](const Clip& x) { return x.id == moved; })) c->start += 1;
        });
        bench.editor->performRebuild();
        bench.paint();
    }
    repeatedPasses(bench, n);
    return 0;
}

// `n` edits of BM_EditToPaint (the last clip of V1 moved a second later and back), each committed and
// rebuilt, without the paint: what an instruction count of this function (callgrind
// --toggle-collect='*repeatedEdits*') divided by n gives is the main thread's own work per edit.
[[gnu::noinline]] void repeatedEdits(Bench& bench, const Uuid& moved, int n) {
    double shift = 1;
    for (int i = 0; i < n; ++i) {
        bench.editor->commit([&](Project& p) {
            if (Clip* c = p.clips.editFirst([&](const Clip& x) { return x.id == moved; })) c->start += shift;
        });
        bench.editor->performRebuild();
        shift = -shift;
    }
}

// BM_EditToPaint's edits repeated (from `--repeat-edit=N`) on its two-hour project.
int repeatEdits(int n) {
    Bench bench(2 * 3600.0 / 250, "repeat-edit");
    bench.editor->zoomToFit();
    bench.editor->performRebuild();
    bench.paint();
    repeatedEdits(bench, bench.lastClipOfV1(), n);
    return 0;
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
    if (lumivane::benchFolder().empty()) return 1;
    ::setenv("LUMIVANE_HOME", lumivane::benchFolder().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LUMIVANE_AUDIO", "silent", 0);
    QApplication app(argc, argv);
    const std::string passes = "--write-passes=";
    if (argc > 1 && std::string(argv[1]).rfind(passes, 0) == 0)
        return lumivane::writePasses(std::string(argv[1]).substr(passes.size()));
    const std::string repeat = "--repeat-pass=";
    if (argc > 1 && std::string(argv[1]).rfind(repeat, 0) == 0) {
        const std::string value = std::string(argv[1]).substr(repeat.size());
        const auto colon = value.find(':');
        return lumivane::repeatPasses(value.substr(0, colon), colon == std::string::npos ? 1 : std::atoi(value.c_str() + colon + 1));
    }
    const std::string edits = "--repeat-edit=";
    if (argc > 1 && std::string(argv[1]).rfind(edits, 0) == 0) return lumivane::repeatEdits(std::atoi(argv[1] + edits.size()));
    return lumivane::benchsupport::runBenchmarks(argc, argv);
}
