// The inspector panel on the 2,000-clip sample project: going from one selection to the next until the
// panel is laid out and painted, and one Speed step of a slider drag until it is shown; and opening the
// font list with every installed family until it is painted.
#include <stdlib.h>

#include <QApplication>
#include <QMouseEvent>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/EditorModel.h"
#include "inspector/FontList.h"
#include "inspector/InspectorSection.h"
#include "inspector/InspectorView.h"
#include "inspector/ParamRow.h"
#include "inspector/PlaybackSection.h"
#include "inspector/ThinSlider.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/RunBenchmarks.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

const fs::path& benchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-inspector-bench");
    return folder.path();
}

// The sample project with a title added, in an editor whose playback rebuilds are held back (they are
// the playback engine's cost, not the panel's), and the panel shown beside it.
struct Panel {
    Preferences preferences{benchFolder() / "preferences.json"};
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<InspectorView> view;
    Uuid title;

    Panel() {
        preferences.set("inspector.collapsed.Transform", false);
        EditorSetup setup;
        setup.preferences = &preferences;
        setup.arguments = std::vector<std::string>{"lumivane"};
        editor = std::make_unique<EditorModel>(std::move(setup));
        editor->rebuildSuspended = true;
        Project project = benchsupport::sampleProject(2000);
        Clip text;
        text.id = title = Uuid::random();
        text.trackID = project.videoTracks[1].id;
        text.kind = ClipKind::text;
        text.start = 6000;
        text.duration = 5;
        text.text.string = "Closing titles";
        project.clips.push_back(text);
        editor->setProject(std::move(project));
        view = std::make_unique<InspectorView>(*editor);
        view->resize(320, 900);
        view->show();
        settle();
    }
    // Posted layout requests and paints, until none is left.
    static void settle() {
        for (int round = 0; round < 6; ++round) QCoreApplication::sendPostedEvents();
    }
    const Clip& clipAt(std::size_t i) const { return editor->project().clips[i]; }
};

// Target: under 5 ms per selection change.
void BM_InspectorSelect(benchmark::State& state) {
    Panel panel;
    // Nothing; a video with its linked sound; three picture clips; a title; a zoomed clip.
    const std::array<UuidSet, 5> selections{{
        {},
        {panel.clipAt(2).id, panel.clipAt(3).id},
        {panel.clipAt(4).id, panel.clipAt(6).id, panel.clipAt(8).id},
        {panel.title},
        {panel.clipAt(30).id},
    }};
    std::size_t next = 0;
    for (auto _ : state) {
        panel.editor->select(selections[next]);
        Panel::settle();
        next = (next + 1) % selections.size();
    }
    state.counters["sections"] = static_cast<double>(panel.view->sections().size());
}
BENCHMARK(BM_InspectorSelect)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

// Target: under 1 ms per step, no section made again.
void BM_InspectorLiveStep(benchmark::State& state) {
    Panel panel;
    panel.editor->select({panel.clipAt(2).id, panel.clipAt(3).id});
    Panel::settle();
    auto* rows = dynamic_cast<PlaybackSection*>(panel.view->section("Playback")->content());
    ThinSlider& slider = *rows->speedRow()->slider();
    auto send = [&](QEvent::Type type, double x) {
        const QPointF at(x, 10);
        QMouseEvent event(type, at, slider.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    };
    send(QEvent::MouseButtonPress, 40);
    Panel::settle();
    const int made = panel.view->sectionsMade();
    double x = 40;
    for (auto _ : state) {
        x = x >= 120 ? 40 : x + 1;
        send(QEvent::MouseMove, x);
        Panel::settle();
    }
    send(QEvent::MouseButtonRelease, x);
    state.counters["sectionsMade"] = panel.view->sectionsMade() - made;
    if (panel.view->sectionsMade() != made) state.SkipWithError("a live step made a section again");
}
BENCHMARK(BM_InspectorLiveStep)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

// Target: under 30 ms per opening, with every installed family listed (rows are drawn as they show).
void BM_FontListOpen(benchmark::State& state) {
    state.counters["families"] = static_cast<double>(FontList::allFamilies().size());
    for (auto _ : state) {
        auto list = std::make_unique<FontList>("DejaVu Sans", [](const QString&) {});
        list->show();
        Panel::settle();
        list->repaint();
        benchmark::DoNotOptimize(list->listed().size());
    }
}
BENCHMARK(BM_FontListOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
    if (lumivane::benchFolder().empty()) return 1;
    ::setenv("LUMIVANE_HOME", lumivane::benchFolder().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LUMIVANE_AUDIO", "silent", 0);
    ::setenv("LUMIVANE_APPEARANCE", "dark", 0);
    QApplication app(argc, argv);  // a shown panel
    return lumivane::benchsupport::runBenchmarks(argc, argv);
}
