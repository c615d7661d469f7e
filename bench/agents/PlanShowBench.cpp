// Ordering a finished draft into a show: planShow of a 300-edit draft on a 2000-clip project, as the
// agent session does once when an agent's run ends.
#include <benchmark/benchmark.h>

#include <vector>

#include "agents/MCPDraft.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

// Gains, moves, fades, tail trims and plain deletes spread over the project's clips.
std::vector<MagicEdit> draftEdits(const Project& project, int count) {
    std::vector<MagicEdit> edits;
    const std::size_t n = project.clips.size();
    for (int i = 0; i < count; ++i) {
        const Clip& clip = project.clips[(static_cast<std::size_t>(i) * 7) % n];
        switch (i % 5) {
        case 0: edits.push_back(MagicEdit::gain(clip.id, clip.gainDB, clip.gainDB - 3)); break;
        case 1: edits.push_back(MagicEdit::move({clip.id}, clip.start, clip.start + 0.5)); break;
        case 2: edits.push_back(MagicEdit::fadeIn(clip.id, 0.5)); break;
        case 3: edits.push_back(MagicEdit::trimTail({clip.id}, clip.end(), clip.end() - 0.5)); break;
        default: edits.push_back(MagicEdit::remove({clip.id}, false)); break;
        }
    }
    return edits;
}

void BM_PlanShow(benchmark::State& state) {
    const Project project = benchsupport::sampleProject(static_cast<int>(state.range(0)));
    const std::vector<MagicEdit> edits = draftEdits(project, 300);
    std::size_t tasks = 0;
    for (auto _ : state) {
        const MagicPlan plan = MCPDraft::planShow(project, edits);
        tasks = plan.tasks.size();
        benchmark::DoNotOptimize(tasks);
    }
    state.counters["tasks"] = static_cast<double>(tasks);
}
BENCHMARK(BM_PlanShow)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
