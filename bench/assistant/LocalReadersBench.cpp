// Reading one request on the main thread: the rule readers, grounding, named media and scene tags.
#include <benchmark/benchmark.h>

#include <random>

#include "analysis/SceneSynonyms.h"
#include "assistant/LocalGrounding.h"
#include "assistant/LocalMedia.h"
#include "assistant/LocalTags.h"
#include "assistant/LocalWords.h"

namespace lumivane {
namespace {

// About 400 characters that touch every reader: a length, a speed, a count, a title, levelling, sound
// effects, a question and a look.
const QString request = QString::fromUtf8(
    "Could you make a new 45 second video of our beach trip from all of my clips? Speed it up to 150% and "
    "use eight quick cuts, fast and punchy, with a warm film look. Add a title \u201CSummer 2024\u201D at the "
    "end, normalize the volume so every clip sits at the same level, and maybe add a whoosh sound effect "
    "where it fits. Keep IMG_1234 and the drone shot, and tell me a story about the little dog if you can.");

// Plays a model's answer through the same request text: groundRecipe starts a new recipe from the
// fixed model on each pass, then the word readers write their own findings over its fields. Since
// model is never changed, every iteration does the same work.
void BM_LocalReaders(benchmark::State& state) {
    LocalRecipe model;
    model.seconds = 45;
    model.pace = LocalRecipe::Pace::fast;
    model.look = "Warm film";
    model.music = LocalRecipe::Music::add;
    model.frame = LocalRecipe::Frame::vertical;
    model.cannotDo = "sound effects, a story about the dog and a title";
    for (auto _ : state) {
        LocalRecipe recipe = groundRecipe(model, request);
        // The one conditional write: when the reader finds no title, the one groundRecipe left
        // stays in place.
        if (const auto title = localwords::requestedTitle(request)) recipe.title = title->toStdString();
        recipe.wholeLibrary = localwords::wantsWholeLibrary(request);
        recipe.speed = localwords::requestedSpeed(request);
        recipe.every = localwords::asksForEveryClip(request);
        recipe.shots = localwords::requestedShotCount(request);
        recipe.onlyAsked = !localwords::asksToImprove(request);
        recipe.askedJudgement = localwords::asksQuestion(request);
        recipe.soundEffects = localwords::asksForSoundEffects(request);
        recipe.levelAudio = localwords::asksToLevelAudio(request);
        // The quoted text goes into no field, so it needs its own guard against being optimised
        // away.
        benchmark::DoNotOptimize(localwords::quotedText(request));
        benchmark::DoNotOptimize(recipe);
    }
    // QString counts UTF-16 units, so each curly quote in the request adds one here, though it
    // takes three bytes in UTF-8.
    state.counters["chars"] = static_cast<double>(request.size());
}
BENCHMARK(BM_LocalReaders)->Unit(benchmark::kMicrosecond);

// Names are a stem chosen by i % 6 plus the number 1000 + i. File 234 takes stem 0 and becomes
// "IMG_1234", the name the request mentions, so a library of 235 files or more holds a real match.
// Changing the stems' number or order can lose it.
std::vector<MediaAsset> library(std::size_t count) {
    std::vector<MediaAsset> files;
    const char* stems[] = {"IMG_", "DJI_", "Beach day ", "GX01", "clip-", "Sunset_"};
    for (std::size_t i = 0; i < count; ++i) {
        MediaAsset file;
        file.id = Uuid::random();
        file.name = stems[i % 6] + std::to_string(1000 + i);
        // Every seventh file is an image, starting with the first: 286 of 2,000.
        file.kind = i % 7 == 0 ? MediaKind::image : MediaKind::video;
        file.endSecond = 12;
        files.push_back(file);
    }
    return files;
}

void BM_MediaNamedInRequest(benchmark::State& state) {
    const std::vector<MediaAsset> files = library(2000);
    std::size_t named = 0;
    for (auto _ : state) {
        // Only the number of matches is kept, and it is reported below as a counter, which shows
        // whether the search still finds anything.
        named = localmedia::mediaNamedInRequest(request, files).size();
        benchmark::DoNotOptimize(named);
    }
    state.counters["named"] = static_cast<double>(named);
}
BENCHMARK(BM_MediaNamedInRequest)->Unit(benchmark::kMillisecond);

// 2,000 files of 20 tags each, drawn from a vocabulary of 300 names (the synonym table's and made-up
// ones), as a classifier's labels repeat across a library.
void BM_TaggedMedia(benchmark::State& state) {
    const std::vector<MediaAsset> files = library(2000);
    std::vector<std::string> vocabulary;
    for (const auto& [name, synonyms] : sceneSynonyms()) vocabulary.push_back(name);
    // Tops the vocabulary up to 300 names. If the synonym table alone reached that size, nothing
    // would be added.
    for (int i = 0; vocabulary.size() < 300; ++i) vocabulary.push_back("subject" + std::to_string(i));
    // The standard fixes this engine's output for a given seed, and plain remainders are used
    // instead of a distribution, whose results may differ between standard libraries.
    std::mt19937 random(7);
    std::unordered_map<Uuid, SceneTags> tags;
    for (const MediaAsset& file : files) {
        // Indexing creates the file's empty entry, and the reference is then filled in place. A
        // tag can be drawn twice for one file; scores run from 0 to 0.99, and tag t carries the
        // single time t.
        SceneTags& own = tags[file.id];
        for (int t = 0; t < 20; ++t)
            own.tags.push_back({vocabulary[random() % vocabulary.size()], (random() % 100) / 100.0, {1.0 * t}});
    }
    const std::vector<std::string> words{"little", "dogs", "running", "beaches", "sunset", "friends"};
    std::size_t found = 0;
    for (auto _ : state) {
        found = localtags::findTaggedMediaInTags(words, files, tags).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_TaggedMedia)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
