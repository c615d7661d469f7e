// Reading mentions as the prompt field restyles its text on every keystroke, and planning an add request
// on a large edit.
//
// Targets: BM_MentionParse ≤ 0.3 ms per call (≤ 1 µs for a text without "@"); BM_ClipLabels ≤ 2 ms;
// BM_LocalAdd ≤ 20 ms, the plan's scheduling included.

#include <benchmark/benchmark.h>

#include "assistant/LocalAdd.h"
#include "assistant/MagicMention.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

// 500 library files, "IMG_1000.MOV" …
SharedList<MediaAsset> library() {
    // Times three pieces of work on a 2,000-clip project: parsing mentions out of a 300-character
    // text, labelling every clip, and planning an add request. The helpers build the library, the
    // marker labels and the text before the timed loop, and their names have to agree, since the
    // text mentions files and a marker that the helpers create. The parse and add benchmarks check
    // their last result after the loop and report an error if it is not the expected one.
    std::vector<MediaAsset> media;
    for (int i = 0; i < 500; ++i) {
        MediaAsset a;
        a.id = Uuid::random();
        a.name = "IMG_" + std::to_string(1000 + i) + ".MOV";
        media.push_back(std::move(a));
    }
    return SharedList<MediaAsset>(std::move(media));
}

// 50 markers, half of them named.
std::vector<MagicMention::MarkerLabel> markers() {
    Project p;
    // The marker list is optional and has to be created before anything is pushed through it.
    p.markers.emplace();
    // Odd markers are named, even ones have an empty name: marker 21 is "Beat 21" at 42 s, the one
    // the request mentions.
    for (int i = 0; i < 50; ++i)
        p.markers->push_back(Marker{Uuid::random(), i * 2.0, i % 2 ? "Beat " + std::to_string(i) : "",
                                    static_cast<MarkerTint>(i % 6)});
    return MagicMention::markerLabels(p);
}

// Exactly 300 characters.
QString request(bool mentions) {
    // Six mentions: the selection, two files (one without its extension), the in-out range, a clip
    // and a marker whose name contains a space. The @ inside the mail address must not count as a
    // seventh. Both file numbers lie within the library's 1000 to 1499.
    QString text = mentions ? QStringLiteral("Tighten @selected, then open on @IMG_1207 and slow @in-out down; keep "
                                             "@clip:clip_8 and @IMG_1433.MOV near @marker:Beat 21 and write to "
                                             "me@example.com when done. ")
                            : QStringLiteral("Tighten the selected clips, then open on the beach shot and slow the "
                                             "marked range down; keep the sunset and the city lights near the drop "
                                             "and write to me when done. ");
    while (text.size() < 300) text += QStringLiteral("more words here ");
    // The filler comes in steps of 16 characters and may overshoot, so the text is cut back. Only
    // filler is lost, and it holds no @, so the count of mentions stands.
    return text.left(300);
}

void BM_MentionParse(benchmark::State& state) {
    const bool mentions = state.range(0) != 0;
    const SharedList<MediaAsset> media = library();
    const auto clips = MagicMention::clipLabels(benchsupport::sampleProject(2000));
    const auto marks = markers();
    const QString text = request(mentions);
    std::size_t found = 0;
    for (auto _ : state) {
        const auto result = MagicMention::parse(text, media, clips, marks);
        found = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    // A parser that missed mentions could look fast, so a wrong count turns the result into an
    // error.
    if (found != (mentions ? 6u : 0u)) state.SkipWithError("the request's mentions were not all found");
    state.SetLabel(mentions ? "six mentions" : "no @");
}
BENCHMARK(BM_MentionParse)->Arg(1)->Arg(0)->ArgName("mentions")->Unit(benchmark::kMicrosecond);

void BM_ClipLabels(benchmark::State& state) {
    const Project project = benchsupport::sampleProject(2000);
    for (auto _ : state) {
        const auto labels = MagicMention::clipLabels(project);
        benchmark::DoNotOptimize(labels.data());
    }
}
BENCHMARK(BM_ClipLabels)->Unit(benchmark::kMillisecond);

void BM_LocalAdd(benchmark::State& state) {
    Project project = benchsupport::sampleProject(2000);
    // These files get new ids after the clips were made, so no clip refers to them and the request
    // has unused media to choose from.
    for (int i = 0; i < 200; ++i) {
        MediaAsset a;
        a.id = Uuid::random();
        a.name = "unused_" + std::to_string(i);
        a.endSecond = 20;
        a.hasAudio = true;
        project.assets.push_back(std::move(a));
    }
    const QString text = QStringLiteral("add 3 clips at 0:30");
    bool planned = false;
    for (auto _ : state) {
        const auto outcome = runLocalAdd(text, text, {}, project);
        planned = outcome.plan.has_value();
        benchmark::DoNotOptimize(outcome.plan);
    }
    // planned holds the last iteration's answer; a request turned down early would otherwise pass
    // as a quick plan.
    if (!planned) state.SkipWithError("no plan was made");
}
BENCHMARK(BM_LocalAdd)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
