// Drops, menus and the marker panel on the 2,000-clip project: one drop preview step, building the clip
// menu with 100 clips selected, and building the marker panel for 50 markers.
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/DragMimeData.h"
#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/SampleProject.h"
#include "timeline/MarkerPanel.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

const fs::path& dropBenchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-timeline-drop-bench");
    return folder.path();
}

// A 1480 × 360 canvas, rows 30 high, over 2,000 clips on 8 tracks, laid out once.
struct DropBench {
    explicit DropBench(const std::string& name) : prefs(dropBenchFolder() / (name + ".json")) {
        EditorSetup setup;
        setup.preferences = &prefs;
        setup.arguments = std::vector<std::string>{"lumivane", "--selftest"};
        editor = std::make_unique<EditorModel>(std::move(setup));
        editor->load(benchsupport::sampleProject(2000, (dropBenchFolder() / "Footage").string(), 8, 2.5),
                     std::nullopt, false);
        canvas = std::make_unique<TimelineCanvas>(*editor);
        canvas->resize(1480, 360);
        editor->view().setViewWidth(1480);
        editor->view().setViewHeight(360);
        editor->view().needsInitialCentering = false;
        editor->setViewport(100, 0.0, 0.0, 30);
        QImage image(1480, 360, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        canvas->drawPass(painter);  // the layout
    }
    double rowY(std::size_t videoIndex) const {
        const auto row = canvas->layout.row(editor->project().videoTracks[videoIndex].id);
        return canvas->coordinates().viewY(row->y + row->height / 2);
    }

    Preferences prefs;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<TimelineCanvas> canvas;
};

// One preview step of a three-asset drag string, snapping on, the pointer moving along a row.
// Target: under 2 ms.
void BM_TimelineDropPreview(benchmark::State& state) {
    DropBench bench("drop-preview");
    bench.editor->setSnapping(true);
    const Project& project = bench.editor->project();
    const std::vector<Uuid> ids{project.assets[0].id, project.assets[1].id, project.assets[2].id};
    const std::unique_ptr<QMimeData> data = dragMimeData(dragString(ids));
    const double y = bench.rowY(0);
    std::size_t i = 0;
    for (auto _ : state) {
        const double x = 100 + static_cast<double>(i++ % 400) * 3.1;
        benchmark::DoNotOptimize(bench.canvas->updateDropPreview({x, y}, data.get(), false));
    }
    state.counters["ghosts"] = static_cast<double>(bench.canvas->ghosts.size());
}
BENCHMARK(BM_TimelineDropPreview)->Unit(benchmark::kMillisecond);

// The clip menu built for a right-click on one of 100 selected clips. Target: under 3 ms.
void BM_TimelineClipMenu(benchmark::State& state) {
    DropBench bench("clip-menu");
    const Project& project = bench.editor->project();
    const Uuid track = project.videoTracks[0].id;
    UuidSet selection;
    std::optional<Clip> first;
    for (const Clip& clip : project.clips) {
        if (clip.trackID != track) continue;
        if (!first) first = clip;
        selection.insert(clip.id);
        if (selection.size() == 100) break;
    }
    bench.editor->setSelection(selection);
    const QPointF point(bench.canvas->xForTime(first->start + first->duration / 2), bench.rowY(0));
    std::size_t items = 0;
    for (auto _ : state) {
        const std::unique_ptr<QMenu> menu = bench.canvas->menuForPoint(point);
        items = static_cast<std::size_t>(menu->actions().size());
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["selected"] = static_cast<double>(bench.editor->selection().size());
}
BENCHMARK(BM_TimelineClipMenu)->Unit(benchmark::kMillisecond);

// The marker panel made and laid out for 50 markers. Target: under 15 ms.
void BM_MarkerPanelOpen(benchmark::State& state) {
    DropBench bench("marker-panel");
    bench.editor->commit([](Project& p) {
        SharedList<Marker> markers;
        for (int i = 0; i < 50; ++i) {
            Marker m;
            m.id = Uuid::random();
            m.time = i * 3.0;
            m.name = "Marker " + std::to_string(i + 1);
            markers.push_back(m);
        }
        p.markers = markers;
    });
    const Uuid id = (*bench.editor->project().markers)[0].id;
    for (auto _ : state) {
        MarkerPanel panel(*bench.editor, id);
        panel.adjustSize();
        benchmark::DoNotOptimize(panel.sizeHint());
    }
}
BENCHMARK(BM_MarkerPanelOpen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
