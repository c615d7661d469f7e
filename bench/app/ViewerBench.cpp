// The viewer's paint of a 1080p frame, its step while a timeline plays, the source preview skimming a
// proxied file, and the main window made from nothing to its first paint.
#include <time.h>

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/ContentView.h"
#include "app/MainToolbar.h"
#include "app/MainWindow.h"
#include "app/PreviewSurface.h"
#include "assistant/MagicState.h"
#include "editor/EditorModel.h"
#include "editor/SourcePreviewState.h"
#include "media/MediaStore.h"
#include "media/ScrubCache.h"
#include "platform/audio/HostClock.h"
#include "playback/PlaybackEngine.h"
#include "platform/prefs/Preferences.h"
#include "settings/ShortcutStore.h"
#include "support/BenchFolder.h"
#include "support/BenchHome.h"
#include "support/ProcessTime.h"
#include "support/TwoLayerProject.h"

namespace lumivane {
namespace {

EditorSetup quietSetup(Preferences& prefs) {
    EditorSetup setup;
    setup.preferences = &prefs;
    setup.arguments = std::vector<std::string>{"lumivane"};
    return setup;
}

av::VideoFrame frame1080() {
    av::VideoFrame frame;
    frame.width = 1920;
    frame.height = 1080;
    frame.bytesPerLine = av::VideoFrame::alignedBytesPerLine(frame.width);
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(frame.bytesPerLine) * frame.height);
    for (std::size_t i = 0; i < frame.pixels->size(); ++i) (*frame.pixels)[i] = std::uint8_t(i * 31 % 251);
    for (std::size_t i = 3; i < frame.pixels->size(); i += 4) (*frame.pixels)[i] = 255;
    return frame;
}

// One paint of the surface showing a 1920 × 1080 frame, at 1000 × 563, 1280 × 720 and 1:1, into a
// target made once (the window's backing store in the program).
void BM_ViewerPaint(benchmark::State& state) {
    static const QSize sizes[] = {{1000, 563}, {1280, 720}, {1920, 1080}};
    const QSize size = sizes[state.range(0)];
    const benchsupport::BenchFolder home("lumivane-viewer-bench");
    Preferences prefs(home.path() / "prefs.json");
    EditorModel editor(quietSetup(prefs));
    PreviewSurface surface(editor);
    surface.resize(size);
    surface.showFrame(frame1080());
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        surface.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
}
BENCHMARK(BM_ViewerPaint)->Name("BM_ViewerPaint/1080")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

using benchsupport::threadSeconds;

void runEventsUntil(double deadline) {
    while (HostClock::steadyNow() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (deadline - HostClock::steadyNow() > 0.002) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// Runs events until `done` holds or `seconds` have passed; whether it holds.
template <typename Done>
bool runEventsFor(double seconds, Done done) {
    const double deadline = HostClock::steadyNow() + seconds;
    while (!done() && HostClock::steadyNow() < deadline) runEventsUntil(HostClock::steadyNow() + 0.005);
    return done();
}

// The value below which `share` of the samples lie.
double percentile(std::vector<double> samples, double share) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto at = static_cast<std::size_t>(std::ceil(share * static_cast<double>(samples.size()))) - 1;
    return samples[std::min(at, samples.size() - 1)];
}

// An editor on the two-layer 1080p30 timeline of 10 s, loaded into its engine (silent output on the
// steady clock). None when the media couldn't be made.
struct PlayingEditor {
    explicit PlayingEditor(const char* name) : home(name), prefs(home.path() / "prefs.json") {
        EditorSetup setup = quietSetup(prefs);
        setup.hostTime = [] { return HostClock::steadyNow(); };
        editor = std::make_unique<EditorModel>(std::move(setup));
        if (auto project = benchsupport::twoLayerProject(editor->media())) {
            editor->load(std::move(*project), std::nullopt, false);
            PlaybackEngine& engine = editor->engine();
            loaded = runEventsFor(10, [&] { return engine.loadedProject() && !engine.isSeeking(); });
        }
    }
    benchsupport::BenchFolder home;
    Preferences prefs;
    std::unique_ptr<EditorModel> editor;
    bool loaded = false;
};

// Ten seconds of the two-layer timeline playing, the viewer stepped at 60 Hz as its timer steps it: the
// main thread's time in each step (the engine's newest frame, then the editor's tick), as wall time and as
// the thread's own processor time (which the machine's load doesn't inflate); and the frames shown
// against the frames due. Targets: median under 1 ms, 99th percentile under 4 ms.
void BM_ViewerStep(benchmark::State& state) {
    PlayingEditor playing("lumivane-viewer-step");
    if (!playing.loaded) {
        state.SkipWithError("no fixture, or the timeline didn't load");
        return;
    }
    EditorModel& editor = *playing.editor;
    PreviewSurface surface(editor);
    surface.resize(1000, 563);
    std::vector<double> wall, processor;
    std::int64_t shown = 0, due = 0;
    for (auto _ : state) {
        editor.seek(0);
        runEventsFor(5, [&] { return !editor.engine().isSeeking(); });
        editor.play();
        const void* lastPixels = nullptr;
        double next = HostClock::steadyNow();
        const double startedAt = editor.playhead;
        while (editor.isPlaying() && editor.playhead < 9.9) {
            next += 1.0 / 60;
            runEventsUntil(next);
            const double w0 = HostClock::steadyNow(), c0 = threadSeconds();
            surface.step();
            processor.push_back((threadSeconds() - c0) * 1000);
            wall.push_back((HostClock::steadyNow() - w0) * 1000);
            const auto& frame = surface.currentFrame();
            if (frame && frame->pixels.get() != lastPixels) {
                lastPixels = frame->pixels.get();
                ++shown;
            }
        }
        due += static_cast<std::int64_t>(std::floor(editor.playhead * 30)) -
               static_cast<std::int64_t>(std::floor(startedAt * 30));
        editor.pause();
    }
    state.counters["wallMedianMs"] = percentile(wall, 0.5);
    state.counters["wallP99Ms"] = percentile(wall, 0.99);
    state.counters["cpuMedianMs"] = percentile(processor, 0.5);
    state.counters["cpuP99Ms"] = percentile(processor, 0.99);
    state.counters["framesShown"] = static_cast<double>(shown);
    state.counters["framesDue"] = static_cast<double>(due);
}
BENCHMARK(BM_ViewerStep)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// 200 calls of the source preview's `show` sweeping a 10-s file whose scrub proxy is loaded, a timeline
// playing in the engine (so each frame takes the fast path: the proxy's picture handed to the engine).
// The time is the main thread's per call; target under 5 ms each.
void BM_SourcePreviewSkim(benchmark::State& state) {
    if (!benchsupport::benchHome().ready()) {
        state.SkipWithError("no cache folder");
        return;
    }
    PlayingEditor playing("lumivane-skim");
    if (!playing.loaded) {
        state.SkipWithError("no fixture, or the timeline didn't load");
        return;
    }
    EditorModel& editor = *playing.editor;
    MediaStore& media = editor.media();
    const MediaAsset asset = editor.project().assets[0];
    media.scrubCache->enqueue(asset.id, asset.path, asset.endSecond);
    if (!runEventsFor(120, [&] { return media.scrubCache->frames().count(asset.id) > 0; })) {
        state.SkipWithError("the scrub proxy wasn't made");
        return;
    }
    SourcePreviewState& preview = editor.sourcePreview();
    std::vector<double> calls;
    int fast = 0;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            const double t0 = HostClock::steadyNow();
            preview.show(asset, media, i * 0.05);
            calls.push_back((HostClock::steadyNow() - t0) * 1000);
            if (preview.drawing) ++fast;
            QCoreApplication::processEvents();
        }
        preview.clear();
    }
    state.counters["medianMs"] = percentile(calls, 0.5);
    state.counters["p99Ms"] = percentile(calls, 0.99);
    state.counters["maxMs"] = percentile(calls, 1.0);
    state.counters["fastPathShare"] = calls.empty() ? 0 : static_cast<double>(fast) / static_cast<double>(calls.size());
}
BENCHMARK(BM_SourcePreviewSkim)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The editor, the main window with its content and toolbar made and shown until the first paint; nothing
// to restore.
void BM_FirstWindow(benchmark::State& state) {
    const benchsupport::BenchFolder home("lumivane-window-bench");
    for (auto _ : state) {
        Preferences prefs(home.path() / "prefs.json");
        ShortcutStore keys(prefs);
        MagicState magic;
        auto editor = std::make_unique<EditorModel>(quietSetup(prefs));
        MainWindow window(prefs);
        auto* content = new ContentView(*editor, prefs, magic, ContentView::Hooks{}, {"lumivane"});
        window.installContent(content, content->timeline());
        window.addToolBar(new MainToolbar(*editor, prefs, keys, new QWidget, MagicButton::Hooks{}, &window));
        window.show();
        QImage first(window.size(), QImage::Format_ARGB32_Premultiplied);
        window.render(&first);
        benchmark::DoNotOptimize(first.constBits());
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace lumivane
