// The agent show's schedule, made once before its first frame: it must take no more than a frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>

#include "assistant/show/MagicShow.h"
#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/WidgetBenchMain.h"
#include "ShowBench.h"
#include "support/SampleProject.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

// Measures the show that plays a plan on the timeline: first making its schedule, then stepping
// single frames, with and without painting. Each benchmark opens a ShowBench window on a large
// sample project and turns its clips into a plan with bigPlan, which a MagicShow then works
// through. Preferences and footage paths share one folder, created on first use and kept until the
// program exits.
const std::filesystem::path& benchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-show-bench");
    return folder.path();
}

// Members are built in the order they are declared, so prefs exists before the editor's setup
// takes its address. They go in reverse, the window before the editor its canvas was given.
ShowBench::ShowBench(const char* prefsName) : prefs(benchFolder() / prefsName), editor(setupWith(prefs)) {
    editor.load(benchsupport::sampleProject(2000, (benchFolder() / "Footage").string(), 8), std::nullopt, false);
    window.resize(1480, 940);
    canvas = new TimelineCanvas(editor, &window);
    // Fills the window's lower right corner: 180 + 1300 = 1480 and 600 + 340 = 940.
    canvas->setGeometry(180, 600, 1300, 340);
    window.show();
}

namespace {

// 400 tasks of every kind the show draws over a 2,000-clip, 8-track project: fades, gains, looks and
// grades (cards), trims, moves, blades, removes of linked pairs, titles typed and placed clips.
MagicPlan bigPlan(const Project& base) {
    MagicPlan plan{base, {}};
    // The index wraps round, so any number is accepted as long as the project has at least one
    // clip.
    const auto id = [&](std::size_t i) { return base.clips[i % base.clips.size()].id; };
    for (std::size_t i = 0; plan.tasks.size() < 400; ++i) {
        // Steps of five take 400 tasks from clip 0 to clip 1995, so with 2,000 clips no two tasks
        // share a clip. The second clip of a remove, at + 1, is never a multiple of five and stays
        // clear too.
        const std::size_t at = i * 5;
        const int last = static_cast<int>(plan.tasks.size()) - 1;
        // Every third task names the one just before it: task 3 lists task 2, while tasks 1 and 2
        // list none. The first has no predecessor, as last is then -1.
        std::vector<int> after = last >= 0 && i % 3 == 0 ? std::vector<int>{last} : std::vector<int>{};
        const Clip& clip = base.clips[at % base.clips.size()];
        switch (i % 10) {
            case 0: plan.tasks.push_back({MagicEdit::gain(id(at), 0, -4), after, 0.02}); break;
            case 1: plan.tasks.push_back({MagicEdit::fadeIn(id(at), 0.4), after, 0}); break;
            case 2: plan.tasks.push_back({MagicEdit::look(id(at), "Warm"), after, 0.1}); break;
            case 3: plan.tasks.push_back({MagicEdit::grade(id(at), MagicGradeKey::contrast, 12), after, 0.15}); break;
            case 4: plan.tasks.push_back({MagicEdit::trimTail({id(at)}, clip.start + clip.duration, clip.start + 2), after, 0}); break;
            case 5: plan.tasks.push_back({MagicEdit::move({id(at)}, clip.start, clip.start + 0.5), after, 0}); break;
            case 6: plan.tasks.push_back({MagicEdit::remove({id(at), id(at + 1)}, false), after, 0.03}); break;
            case 7: plan.tasks.push_back({MagicEdit::type(id(at), "Chapter"), after, 0}); break;
            case 8: {
                Clip placed = clip;
                // The copy needs an id of its own, or two clips in the project would share one.
                placed.id = Uuid::random();
                placed.start = clip.start + 1000;
                plan.tasks.push_back({MagicEdit::place({placed}, placed.assetID), after, 0.09});
                break;
            }
            default: plan.tasks.push_back({MagicEdit::fadeOut(id(at), 0.3), after, 0.05}); break;
        }
    }
    return plan;
}

void BM_ShowSchedule(benchmark::State& state) {
    ShowBench bench("show-schedule.json");
    EditorModel& editor = bench.editor;
    QWidget& window = bench.window;
    TimelineCanvas* canvas = bench.canvas;
    const MagicPlan plan = bigPlan(editor.project());
    MagicShow show(editor, plan, &window, canvas, std::nullopt, std::nullopt);
    // This show is not started, so spawn is set by hand before schedule is called.
    show.spawn = show.spawnPoint();
    for (auto _ : state) {
        show.schedule();
        benchmark::DoNotOptimize(show.showEnd);
    }
    state.counters["tasks"] = static_cast<double>(show.plan().tasks.size());
    state.counters["cursors"] = static_cast<double>(show.agents.size());
    state.counters["slots"] = static_cast<double>(show.showSlots.size());
}
BENCHMARK(BM_ShowSchedule)->Unit(benchmark::kMillisecond);

// One frame in the middle of a big show: the project at that moment published to the editor and its
// canvas, every cursor and card placed (target: 4 ms, a quarter of a 60 Hz frame); with painted, the
// canvas and the overlay's dirty region painted too (target: 14 ms).
void runShowFrames(benchmark::State& state, bool painted) {
    ShowBench bench("show-step.json");
    EditorModel& editor = bench.editor;
    QWidget& window = bench.window;
    TimelineCanvas* canvas = bench.canvas;
    MagicPlan plan = bigPlan(editor.project());
    // Keeps the first 150 tasks. Cutting from the end is what keeps the after lists valid, as they
    // hold only indices of earlier tasks.
    plan.tasks.erase(plan.tasks.begin() + 150, plan.tasks.end());
    // The show's clock reads this variable, which is never advanced, so all iterations step at the
    // same clock time.
    double now = 0;
    auto* show = new MagicShow(editor, plan, &window, canvas, std::nullopt, std::nullopt, HostClock([&now] { return now; }));
    MagicShow::setCurrent(show);
    show->start();
    // Set once start has run, from the show's own workEnd, to put the frozen clock halfway through
    // the work.
    show->skip = show->workEnd / 2;
    int visible = 0;
    for (auto _ : state) {
        show->step();
        if (painted) {
            // repaint draws at once, where update would leave the painting to the event loop and
            // outside the measured time.
            canvas->repaint();
            if (show->overlay()) show->overlay()->repaint(show->paintedRegion());
        }
        visible = static_cast<int>(std::count_if(show->agentFrames.begin(), show->agentFrames.end(),
                                                 [](const MagicShow::AgentFrame& f) { return f.visible; }));
    }
    state.counters["tasks"] = static_cast<double>(show->plan().tasks.size());
    state.counters["cursorsShown"] = visible;
    // Called while bench is still in scope, as the show was given its editor, window and canvas.
    show->revert();
}

void BM_ShowStep(benchmark::State& state) { runShowFrames(state, false); }
BENCHMARK(BM_ShowStep)->Unit(benchmark::kMillisecond);

void BM_ShowFramePainted(benchmark::State& state) { runShowFrames(state, true); }
BENCHMARK(BM_ShowFramePainted)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane

// A main of its own, since these benchmarks need widgets. The argument is evaluated first, so the
// folder exists before the runner starts.
int main(int argc, char** argv) { return lumivane::benchsupport::runWidgetBenchmarks(argc, argv, lumivane::benchFolder()); }
