// The on-device planner checks of the self-test: three improvements of the song-fit project, the
// keep-only and sound-effect improvements, the pointed requests, the pause cut, the ramps, the 20-source
// montage, the tag searches and the two moment plans. All on made-up values in memory.
#include <benchmark/benchmark.h>

#include "selfcheck/groups/LocalImproveChecks.h"
#include "selfcheck/groups/MentionChecks.h"
#include "selfcheck/groups/MentionsLine.h"
#include "selfcheck/groups/ShowingMomentsGroup.h"
#include "selfcheck/groups/SongFitChecks.h"

namespace lumivane {
namespace {

// Target: at most 300 ms for the whole group.
void BM_PlannerChecks(benchmark::State& state) {
    for (auto _ : state) {
        const SongFitProject fit = songFitProject();
        SongFitResults improve = runSongFitChecks(fit);
        runNarrowingChecks(fit, improve);
        const MentionResults mentions = runMentionChecks(fit);
        const PlannerResults planners = runPlannerChecks(fit.a);
        const MediaAsset dog = momentsDogAsset();
        const bool showing = momentsPass(measureMoments(dog)) && showingPass(measureShowing(dog));
        if (!(improve.passed && mentionsPass(planners, mentions, showing))) state.SkipWithError("a check failed");
    }
}
BENCHMARK(BM_PlannerChecks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
