// Cutting the pauses out of an hour of talking: the plan (with its schedule) and its one apply, as the
// show lands it on the main thread. Target: 200 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "assistant/LocalPauses.h"
#include "model/ClipDefaults.h"

namespace lumivane {
namespace {

// One hour-long talking shot on V1 with its sound linked on A1; words of 0.26 s, 0.06 s apart, and a
// second of silence after every 12th word (about 750 pauses).
struct HourOfTalk {
    Project project;
    std::shared_ptr<Transcript> transcript = std::make_shared<Transcript>();

    HourOfTalk() {
        project.videoTracks.assign({Track::make(TrackKind::video)});
        project.audioTracks.assign({Track::make(TrackKind::audio)});
        MediaAsset m;
        m.id = Uuid::random();
        m.name = "Talk";
        m.kind = MediaKind::video;
        m.endSecond = 3600;
        m.hasAudio = true;
        project.assets.push_back(m);
        const Uuid link = Uuid::random();
        for (const auto& [track, kind] : {std::pair{project.videoTracks[0].id, ClipKind::video},
                                          std::pair{project.audioTracks[0].id, ClipKind::audio}}) {
            Clip c = makeClip(kind, track, 0, 3600);
            c.assetID = m.id;
            c.linkID = link;
            project.clips.push_back(c);
        }
        double t = 0;
        for (int n = 1; t + 0.26 < 3600; ++n) {
            transcript->words.push_back({t, t + 0.26, "word"});
            t += 0.26 + (n % 12 == 0 ? 1.0 : 0.06);
        }
    }
};

void BM_LocalPauses(benchmark::State& state) {
    const HourOfTalk talk;
    const TranscriptLookup lookup = [&](const MediaAsset&) -> std::shared_ptr<const Transcript> {
        return talk.transcript;
    };
    std::size_t clips = 0;
    for (auto _ : state) {
        const LocalPointed::Outcome outcome = runLocalPausesSync(talk.project, std::nullopt, lookup);
        Project after = outcome.plan->base;
        for (const MagicTask& task : outcome.plan->tasks) task.edit.apply(after, 1);
        clips = after.clips.size();
        benchmark::DoNotOptimize(after);
    }
    state.counters["clips"] = static_cast<double>(clips);
}
BENCHMARK(BM_LocalPauses)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
