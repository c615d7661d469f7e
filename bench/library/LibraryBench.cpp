// The media library: deriving the listing for a keystroke over 5,000 assets in 20 followed folders with
// scene tags, a quoted phrase over 500 long transcripts, and the panel's first painted grid.
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/TranscriptFile.h"
#include "analysis/Transcripts.h"
#include "editor/EditorModel.h"
#include "library/LibraryListing.h"
#include "library/LibraryView.h"
#include "media/MediaStore.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/WidgetBenchMain.h"

namespace lumivane {
namespace {

const std::filesystem::path& benchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-library-bench");
    return folder.path();
}

const std::vector<std::string> vocabulary = {
    "tree",   "river", "mountain", "car",    "street", "person", "dog",    "cat",   "sky",    "cloud",
    "beach",  "sea",   "boat",     "house",  "window", "door",   "table",  "chair", "lamp",   "book",
    "road",   "bus",   "train",    "bridge", "city",   "night",  "sunset", "snow",  "forest", "flower",
    "bird",   "horse", "glass",    "bottle", "plate",  "food",   "phone",  "screen", "desk",  "office"};

// 5,000 assets: 250 in each of 20 followed folders (half of them in a sub-folder), named "take n".
Project libraryProject() {
    Project project;
    std::vector<MediaFolder> folders;
    for (int f = 0; f < 20; ++f)
        folders.push_back({Uuid::random(), "/bench/Shoot " + std::to_string(f), std::nullopt, std::nullopt});
    project.folders = SharedList<MediaFolder>(folders);
    std::vector<MediaAsset> assets;
    for (int n = 0; n < 5000; ++n) {
        MediaAsset a;
        a.id = Uuid::random();
        a.name = "take " + std::to_string(n);
        a.path = folders[std::size_t(n % 20)].path + (n % 2 ? "/B-roll/" : "/") + a.name + ".mov";
        a.kind = MediaKind::video;
        a.endSecond = 10 + n % 50;
        a.width = 1920;
        a.height = 1080;
        a.fps = 25;
        a.hasAudio = true;
        assets.push_back(a);
    }
    project.assets = SharedList<MediaAsset>(assets);
    return project;
}

struct Library {
    Project project = libraryProject();
    // Kept as the tag store keeps them: each file's tags shared with whoever reads them.
    std::map<Uuid, std::shared_ptr<const SceneTags>> tags;
    std::map<Uuid, std::shared_ptr<const Transcript>> transcripts;
    // Each transcript's search text, made when the transcript was loaded, as the transcript store does.
    std::map<Uuid, std::shared_ptr<const std::string>> searchTexts;
    // Tags and transcripts as the panel reads them: the search texts kept with the transcripts.
    LibrarySearch::Sources sources{
        [this](const Uuid& id) -> std::shared_ptr<const SceneTags> {
            const auto found = tags.find(id);
            return found == tags.end() ? nullptr : found->second;
        },
        [this](const MediaAsset& asset) -> std::shared_ptr<const Transcript> {
            const auto found = transcripts.find(asset.id);
            return found == transcripts.end() ? nullptr : found->second;
        },
        [this](const MediaAsset& asset) -> std::shared_ptr<const std::string> {
            const auto found = searchTexts.find(asset.id);
            return found == searchTexts.end() ? nullptr : found->second;
        }};
    // The same without kept search texts: the search makes them from the words.
    LibrarySearch::Sources wordsOnly{sources.sceneTags, sources.transcript};

    Library() {
        std::mt19937 random(7);
        std::size_t n = 0;
        for (const MediaAsset& a : project.assets) {
            SceneTags scene;
            for (int t = 0; t < 10; ++t)
                scene.tags.push_back({vocabulary[(random() % vocabulary.size())], 0.9 - t * 0.05, {1.0 * t}});
            tags[a.id] = std::make_shared<const SceneTags>(std::move(scene));
            if (n++ % 10 == 0) {
                auto transcript = std::make_shared<Transcript>();
                for (int w = 0; w < 2000; ++w)
                    transcript->words.push_back({w * 0.4, w * 0.4 + 0.3, vocabulary[random() % vocabulary.size()]});
                if (n % 20 == 1) transcript->words[1990].text = "thank", transcript->words[1991].text = "you";
                transcripts[a.id] = transcript;
                searchTexts[a.id] = std::make_shared<const std::string>(Transcript::searchText(transcript->words));
            }
        }
    }
};

Library& library() {
    static Library shared;
    return shared;
}

// Argument 0: everything from the project (the folder tree made, every asset's tags read from the
// store); 1: a keystroke after the one before, as the panel derives it (tree and tags kept).
void BM_LibraryFilter5000(benchmark::State& state) {
    Library& lib = library();
    const bool kept = state.range(0) == 1;
    LibrarySearch::Cache cache;
    auto tree = std::make_shared<const MediaTree>(lib.project);
    if (kept) LibraryListing::derive(lib.project, std::nullopt, {}, "flow", lib.sources, &cache, tree);
    std::size_t shown = 0;
    for (auto _ : state) {
        // "flowe" is in no name, so every asset's tags are tried, the last word as a prefix.
        const LibraryListing listing =
            kept ? LibraryListing::derive(lib.project, std::nullopt, {}, "flowe", lib.sources, &cache, tree)
                 : LibraryListing::derive(lib.project, std::nullopt, {}, "flowe", lib.sources);
        shown = listing.assets.size();
        benchmark::DoNotOptimize(listing.order.data());
    }
    state.counters["shown"] = double(shown);
    state.SetLabel(kept ? "target <= 1 ms" : "target <= 5 ms");
}
BENCHMARK(BM_LibraryFilter5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 0: the first phrase search after the transcripts were loaded (a new cache, the search texts
// as the store made them at loading); 1: a keystroke after an earlier one (cache kept); 2, for scale: a
// source without kept search texts, each one made afresh from the words at every search. The tree is kept,
// as the panel keeps it while only the search changes.
void BM_LibraryPhraseSearch(benchmark::State& state) {
    Library& lib = library();
    const int variant = int(state.range(0));
    const LibrarySearch::Sources& sources = variant == 2 ? lib.wordsOnly : lib.sources;
    LibrarySearch::Cache kept;
    auto tree = std::make_shared<const MediaTree>(lib.project);
    if (variant == 1) LibraryListing::derive(lib.project, std::nullopt, {}, "\"thank yo\"", sources, &kept, tree);
    std::size_t shown = 0;
    for (auto _ : state) {
        LibrarySearch::Cache fresh;
        const LibraryListing listing = LibraryListing::derive(lib.project, std::nullopt, {}, "\"thank you\"",
                                                              sources, variant == 1 ? &kept : &fresh, tree);
        shown = listing.assets.size();
        benchmark::DoNotOptimize(listing.order.data());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_LibraryPhraseSearch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same phrase through a transcript store of its own, as the panel reads it: each asset is a file on
// disk, 500 of them with a cache file and the other 4,500 with none yet (still queued, or never
// transcribed). The first search read the 500; each keystroke after it asks the store about every asset.
void BM_LibraryPhraseSearchStore(benchmark::State& state) {
    Library& lib = library();
    static const std::filesystem::path media = benchFolder() / "store-media";
    static const std::filesystem::path caches = benchFolder() / "store-transcripts";
    Transcripts::Setup setup;
    setup.cacheFolder = [] { return caches; };
    Transcripts store(std::move(setup));
    static const std::map<Uuid, std::string> paths = [&store, &lib] {
        std::filesystem::create_directories(media);
        (void)store.cacheFolder();
        std::map<Uuid, std::string> made;
        for (const MediaAsset& a : lib.project.assets) {
            const std::string path = (media / (a.name + ".wav")).string();
            std::ofstream(path) << "x";
            if (auto transcript = lib.transcripts.find(a.id); transcript != lib.transcripts.end())
                std::ofstream(store.cacheFile(path)) << TranscriptFile::encode(*transcript->second);
            made[a.id] = path;
        }
        // Written a while ago, not a moment before the search (the store trusts an unchanged folder only
        // once its last change is some seconds old).
        std::filesystem::last_write_time(caches, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        return made;
    }();
    LibrarySearch::Sources sources = lib.sources;
    sources.searchText = [&store](const MediaAsset& asset) { return store.searchText(paths.at(asset.id)); };
    auto tree = std::make_shared<const MediaTree>(lib.project);
    LibrarySearch::Cache cache;
    store.checkCacheFolder();
    LibraryListing::derive(lib.project, std::nullopt, {}, "\"thank yo\"", sources, &cache, tree);
    std::size_t shown = 0;
    for (auto _ : state) {
        store.checkCacheFolder();  // as the panel does before each search
        const LibraryListing listing =
            LibraryListing::derive(lib.project, std::nullopt, {}, "\"thank you\"", sources, &cache, tree);
        shown = listing.assets.size();
        benchmark::DoNotOptimize(listing.order.data());
    }
    state.counters["shown"] = double(shown);
    state.SetLabel("4,500 of 5,000 assets without a transcript; target <= 10 ms");
}
BENCHMARK(BM_LibraryPhraseSearchStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the project to the first painted grid: the panel made, laid out 252 × 800 and drawn; no poster
// exists and no frame is ever asked for (nothing is open in the store).
void BM_LibraryFirstPaint5000(benchmark::State& state) {
    Preferences preferences(benchFolder() / "preferences.json");
    EditorSetup setup;
    setup.preferences = &preferences;
    setup.arguments = std::vector<std::string>{"lumivane"};
    EditorModel editor(std::move(setup));
    Project project = libraryProject();
    project.folders.reset();  // every asset at the top level: 5,000 tiles in the listing
    editor.setProject(project);
    QImage picture(252, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto view = std::make_unique<LibraryView>(editor);
        view->resize(252, 800);
        QPainter painter(&picture);
        view->render(&painter);
        painter.end();
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibraryFirstPaint5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) { return lumivane::benchsupport::runWidgetBenchmarks(argc, argv, lumivane::benchFolder()); }
