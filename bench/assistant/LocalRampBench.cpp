// Ramping into every cut of a long edit (about 500 shots on V1 with linked sound): the plan with its
// schedule, as the popover asks for it on the main thread. Target: 100 ms.
#include <benchmark/benchmark.h>

#include "assistant/LocalRamp.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

void BM_LocalRampCuts(benchmark::State& state) {
    const Project project = benchsupport::sampleProject(2000);
    std::size_t tasks = 0;
    for (auto _ : state) {
        const LocalPointed::Outcome outcome = runLocalRamp(QStringLiteral("ramp into each cut"), {}, project);
        tasks = outcome.plan ? outcome.plan->tasks.size() : 0;
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["tasks"] = static_cast<double>(tasks);
}
BENCHMARK(BM_LocalRampCuts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
