// The media-and-audio checks that work in memory, and the opening of a missing file that OPENING polls for.
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "platform/prefs/Preferences.h"
#include "selfcheck/groups/GapsLinksGroups.h"
#include "selfcheck/groups/OpeningTrimGroups.h"
#include "selfcheck/groups/ZoomTimeGroups.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {
namespace {

// The measuring functions of RIPPLE TRIM, ZOOM, TIMECODE, TRANSITIONS, GAPS+PASTE and OVERWRITE LINKS,
// their editors (three, one and one) included.
// Target: under 30 ms together.
void BM_MemoryEditGroups(benchmark::State& state) {
    for (auto _ : state) {
        const bool passed = measureRippleTrim().passes() && measureZoom(Preferences::shared()).passes() &&
                            measureTimecode(Preferences::shared()) && measureTransitions().passes() &&
                            measureGapsPaste().passes() && measureOverwriteLinks().passes();
        if (!passed) state.SkipWithError("a group failed");
        benchmark::DoNotOptimize(passed);
    }
}
BENCHMARK(BM_MemoryEditGroups)->Unit(benchmark::kMillisecond);

// From the load of a project whose one asset's file is missing to the asset leaving the store's opening
// set, with the event loop running (a fresh editor each time, made outside the measured time).
// Target: under 50 ms, so that OPENING's poll ends within two pauses.
void BM_OpenMissingAsset(benchmark::State& state) {
    const Project project = openingProject();
    const MediaAsset gone = project.assets[0];
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = makeSelfTestEditor();
        state.ResumeTiming();
        editor->load(project, std::nullopt, false);
        QEventLoop loop;
        while (editor->media().opening.contains(gone.id)) loop.processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        if (!editor->media().isMissing(gone)) state.SkipWithError("the asset is not missing");
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMissingAsset)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
