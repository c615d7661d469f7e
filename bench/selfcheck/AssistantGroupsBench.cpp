// The self-test's groups on requests to the assistant: scene search words, marker mentions and the
// on-device title, caption and add requests. All but one work on project values; CAPTION UNDO makes and
// drops an editor of its own.
#include <benchmark/benchmark.h>

#include "editor/EditorModel.h"
#include "selfcheck/groups/CaptionGroups.h"
#include "selfcheck/groups/LocalAddGroup.h"
#include "selfcheck/groups/LocalTitleGroup.h"
#include "selfcheck/groups/SearchMentionGroups.h"
#include "selfcheck/kit/Fixtures.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {
namespace {

// The measuring functions of the six groups, each on its own fixture, CAPTION UNDO's editor included,
// over the three assets of a self-test run.
// Target: under 20 ms together.
void BM_AssistantGroups(benchmark::State& state) {
    const MediaAsset video = fakeMovieAsset("a_main");
    const SharedList<MediaAsset> assets{video, fakeSilentMovieAsset("c_second")};
    for (auto _ : state) {
        const bool searched = searchWordsPass(measureSearchWords());
        const bool mentioned = markerMentionsPass(measureMarkerMentions(markerFixture()));
        const bool titled = localTitlePasses(measureLocalTitle(localTitleProject()));
        const bool captioned = localCaptionsPass(measureLocalCaptions(captionsFixture()));
        const auto editor = makeSelfTestEditor();
        const bool undone = captionUndoPasses(measureCaptionUndo(*editor, assets, video));
        const bool added = localAddPasses(measureLocalAdd(addFixture()));
        if (!(searched && mentioned && titled && captioned && undone && added)) state.SkipWithError("a group failed");
    }
}
BENCHMARK(BM_AssistantGroups)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
