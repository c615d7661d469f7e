// Caption blocks are made again on every rebuild: 200 captioned clips of one hour-long transcript.
#include <benchmark/benchmark.h>

#include "analysis/CaptionBlocks.h"
#include "analysis/SyntheticTranscript.h"

namespace lumivane {
namespace {

// One hour of sound with about 9,000 words and 300 fixes (every fifth of them merging its word into the
// one before, every seventh typing two words), cut into 200 captioned clips of 18 s each.
struct CaptionedHour {
    Project project;
    std::shared_ptr<const Transcript> transcript =
        std::make_shared<const Transcript>(benchsupport::syntheticTranscript(9000));

    CaptionedHour() {
        MediaAsset voice;
        voice.id = Uuid::random();
        voice.kind = MediaKind::audio;
        voice.endSecond = 3600;
        project.assets.push_back(voice);
        for (int i = 0; i < 200; ++i) {
            Clip clip;
            clip.id = Uuid::random();
            clip.trackID = project.audioTracks[0].id;
            clip.kind = ClipKind::audio;
            clip.assetID = voice.id;
            clip.start = i * 18.0;
            clip.duration = 18;
            clip.sourceStart = i * 18.0;
            clip.captioned = true;
            project.clips.push_back(clip);
        }
        project.captions = CaptionTrack{};
        std::vector<CaptionFix> fixes;
        for (int i = 0; i < 300; ++i) {
            const Transcript::Word& word = transcript->words[static_cast<std::size_t>(i) * 30 + 1];
            CaptionFix fix{word.start, "fixed", std::nullopt};
            if (i % 5 == 4) fix = CaptionFix{word.start, "", true};
            else if (i % 7 == 6) fix.text = "two words";
            fixes.push_back(fix);
        }
        std::map<Uuid, SharedList<CaptionFix>> map;
        map[voice.id] = SharedList<CaptionFix>(std::move(fixes));
        project.captionFixes = CaptionFixMap(std::move(map));
    }
};

void BM_CaptionBlocks(benchmark::State& state) {
    const CaptionedHour hour;
    const TranscriptLookup lookup = [&](const MediaAsset&) { return hour.transcript; };
    std::size_t blocks = 0;
    for (auto _ : state) {
        const auto made = captionBlocksUsing(hour.project, lookup);
        blocks = made.size();
        benchmark::DoNotOptimize(made.data());
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.SetLabel("target < 10 ms");
}
BENCHMARK(BM_CaptionBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
