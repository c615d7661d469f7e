// The thinking overlay: its dot field drawn into an image, and one whole frame of the overlay.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "ShowBench.h"
#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicThinking.h"

namespace lumivane {
namespace {

// A 560 × 360 field (86 × 55 dots) into an image at scale 1 and 2 (targets: 3 ms and 8 ms).
void BM_DotField(benchmark::State& state) {
    DotField field;
    field.tint = QColor(120, 190, 255);
    const double scale = static_cast<double>(state.range(0));
    for (auto _ : state) {
        field.time += 1.0 / 60;
        QImage image = field.image(QSizeF(560, 360), scale);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DotField)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One overlay step in the thinking stage with five scans, forty ghosts and the dot field over the
// viewer, on the 1480 × 940 window over the 2,000-clip project, with the dirty region painted and the
// views under it (target: 8 ms).
void BM_ThinkingFrame(benchmark::State& state) {
    ShowBench bench("thinking-frame.json");
    EditorModel& editor = bench.editor;
    auto* viewer = new QWidget(&bench.window);
    viewer->setGeometry(300, 80, 560, 360);
    viewer->show();
    MagicAnchors::put(QStringLiteral("viewer"), viewer);
    double now = 0;
    MagicThinking* overlay = MagicThinking::begin(editor, QStringLiteral("Claude"), QColor(217, 119, 87),
                                                  HostClock([&now] { return now; }));
    if (!overlay) {
        state.SkipWithError("no overlay");
        return;
    }
    overlay->markAnalyzing(std::nullopt);
    overlay->advanceStage(MagicThinking::Stage::thinking);
    overlay->fieldAlpha = 1;
    // A draft of forty half-second clips from the start on V1 (ghosts are drawn for the draft's clips).
    Project final = editor.project();
    const Clip first = final.clips[0];
    while (!final.clips.empty()) final.clips.erase(final.clips.size() - 1);
    const Uuid track = final.videoTracks[0].id;
    for (int i = 0; i < 40; ++i) {
        Clip clip = first;
        clip.id = Uuid::random();
        clip.trackID = track;
        clip.start = 0.5 * i;
        clip.duration = 0.5;
        final.clips.push_back(clip);
    }
    editor.setViewport(1300.0 / 22, 0.0);
    overlay->showGhosts(final);
    const std::vector<QRectF> targets = overlay->targets;
    std::size_t next = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        while (overlay->scans.size() < 5 && !targets.empty()) overlay->startScan(targets[next++ % targets.size()]);
        overlay->step();
        overlay->overlay()->repaint(overlay->paintedRegion());
    }
    state.counters["ghosts"] = static_cast<double>(overlay->ghosts.size());
    state.counters["scans"] = static_cast<double>(overlay->scans.size());
    state.counters["fieldDraws"] = static_cast<double>(overlay->fieldDraws);
    state.counters["draftClips"] = static_cast<double>(final.clips.size());
    overlay->dismiss();
}
BENCHMARK(BM_ThinkingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
