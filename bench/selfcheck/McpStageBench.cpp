// The tool server's stage of the self-test: one in-process tool call on a live editor, and the automatic
// first cut it plans over the library and the test song.
#include <benchmark/benchmark.h>

#include "agents/MCPToolRegistry.h"
#include "agents/tools/MCPTools.h"
#include "editor/EditorModel.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/AutoPlanGroup.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "selfcheck/kit/ToolCalls.h"

namespace lumivane {
namespace {

using Json = nlohmann::json;

// "set_marker" on the live editor of a two-clip project, through the tool server's call with the change
// committed as an undo step, waited for as the self-test waits; each call moves and renames the one marker.
// Target: 1 ms median.
void BM_InProcessToolCall(benchmark::State& state) {
    MCPToolRegistry& tools = MCPToolRegistry::shared();
    if (!tools.find("set_marker")) MCPTools::registerAll(tools);
    const MediaAsset video = fakeMovieAsset("a_main");
    Project project;
    project.assets.push_back(video);
    const Uuid v1 = project.videoTracks.front().id;
    project.clips.push_back(selfTestClip(ClipKind::video, v1, video.id, 0, 3));
    project.clips.push_back(selfTestClip(ClipKind::video, v1, video.id, 3, 2));
    auto editor = makeSelfTestEditor();
    editor->load(project, std::nullopt, false);
    const std::string marker =
        addedItemID(runToolLive("set_marker", {{"time", 1.0}, {"name", "a"}}, *editor).result).value_or("");
    if (marker.empty()) {
        state.SkipWithError("set_marker named no marker");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const bool odd = ++i % 2 != 0;
        const auto answer = awaitToolAnswer(
            "set_marker", {{"marker_id", marker}, {"time", odd ? 2.0 : 1.0}, {"name", odd ? "b" : "a"}}, *editor,
            nullptr);
        if (!answer || !answer->ok()) state.SkipWithError("set_marker failed");
        benchmark::DoNotOptimize(editor->project().markers);
    }
    const auto& markers = editor->project().markers;
    if (!markers || markers->size() != 1) state.SkipWithError("the marker was not changed in place");
}
BENCHMARK(BM_InProcessToolCall)->Unit(benchmark::kMillisecond);

// The automatic first cut over seven analysed videos and the 40 s song's exact analysis (85 beats at 128 a
// minute), judged and built as the check does; the analyses themselves are ready beforehand.
// Target: 20 ms.
void BM_AutoPlanWithSong(benchmark::State& state) {
    const std::vector<AnalysedAsset> videos = fakeAnalysedAssets(1, 8);
    Project project;
    for (const AnalysedAsset& v : videos) project.assets.push_back(v.first);
    MusicAnalysis song;
    song.duration = 40;
    song.bpm = 128;
    for (int i = 0; i < 85; ++i) song.beats.push_back(i * 0.46875);
    song.energy.assign(song.beats.size(), 0.5f);
    for (auto _ : state) {
        const auto measured = measureAutoPlan(song, project, videos, "/nonexistent/beat128.caf");
        if (!measured || !autoPlanPasses(*measured)) state.SkipWithError(autoPlanLine(measured).c_str());
        benchmark::DoNotOptimize(measured);
    }
}
BENCHMARK(BM_AutoPlanWithSong)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
