// The MAGIC DRAFT check's replay: the draft's edits scheduled into tasks and replayed in the 21 orders, each
// compared with the draft's project.
#include <benchmark/benchmark.h>

#include "agents/MCPDraft.h"
#include "agents/MCPToolRegistry.h"
#include "agents/tools/MCPTools.h"
#include "selfcheck/DraftHandOver.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/groups/MagicDraftCalls.h"
#include "selfcheck/groups/MagicDraftCheck.h"
#include "selfcheck/kit/FixtureFiles.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

const ReplayReport quiet{[](std::string_view) {}, false};

void replayAndCount(benchmark::State& state, const Project& before, const std::vector<MagicEdit>& edits,
                    const Project& expected) {
    DraftReplay replay;
    for (auto _ : state) {
        replay = replayDraft(before, edits, expected, quiet);
        benchmark::DoNotOptimize(replay);
    }
    state.counters["edits"] = replay.edits;
    state.counters["failing"] = replay.failing;
}

// The draft of the group's seventeen calls over a 5 s video with sound (the calls made once, outside the
// measured time).
// Target: under 20 ms.
void BM_DraftReplay(benchmark::State& state) {
    const std::string& file = benchsupport::benchMedia(
        "draft_main.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=5", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=44100:duration=5", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                           "-c:a", "aac", "-shortest"});
    const benchsupport::BenchFolder out("draft-bench");
    if (file.empty() || !out.made()) {
        state.SkipWithError("no media");
        return;
    }
    MCPToolRegistry& tools = MCPToolRegistry::shared();
    if (!tools.find("set_transform")) MCPTools::registerAll(tools);
    SelfTestRun run(out.path(), out.path(), SelfTestServices{}, [](std::string_view) {});
    run.project.assets.assign(importOneFileAndWait(*makeSelfTestEditor(), file));
    runMagicDraftCalls(run);
    if (!run.draftHandOver) {
        state.SkipWithError("the calls' gate failed");
        return;
    }
    const DraftHandOver& handOver = *run.draftHandOver;
    replayAndCount(state, handOver.before, handOver.draft->allEdits(), handOver.draft->project());
    handOver.draft->close();
}
BENCHMARK(BM_DraftReplay)->Unit(benchmark::kMillisecond);

// A draft of 200 one-edit steps over a 200-clip project, as a long agent run leaves: levels, fades, looks,
// trims at both ends, moves past the end, lifts and a few ripple deletes, on every clip in turn.
// Target: under 1 s.
void BM_DraftReplayLarge(benchmark::State& state) {
    const Project before = benchsupport::sampleProject(200);
    const std::shared_ptr<MCPDraft> draft = MCPDraft::open(before);
    for (std::size_t i = 0; i < before.clips.size(); ++i) {
        const Clip& clip = before.clips[i];
        switch (i % 8) {
        case 0: draft->record({MagicEdit::gain(clip.id, clip.gainDB, -6)}); break;
        case 1: draft->record({MagicEdit::fadeIn(clip.id, 0.5)}); break;
        case 2: draft->record({MagicEdit::fadeOut(clip.id, 0.5)}); break;
        case 3: draft->record({MagicEdit::look(clip.id, "Mono")}); break;
        case 4: draft->record({MagicEdit::trimTail({clip.id}, clip.end(), clip.end() - 0.5)}); break;
        case 5: draft->record({MagicEdit::move({clip.id}, clip.start, 1000.0 + static_cast<double>(i))}); break;
        case 6: draft->record({MagicEdit::remove({clip.id}, i % 48 == 6)}); break;
        default: draft->record({MagicEdit::trimHead({clip.id}, clip.start, clip.start + 0.25)}); break;
        }
    }
    replayAndCount(state, before, draft->allEdits(), draft->project());
    draft->close();
}
BENCHMARK(BM_DraftReplayLarge)->Name("BM_DraftReplay/200edits")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
