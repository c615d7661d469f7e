// The library's upkeep as the main thread feels it: folder following over a followed folder of 10,000
// entries that are all in the library already, and the import of folders of 500 and 5,000 small clips. Each
// reports the longest gap between the ticks of a 5 ms timer on the main thread (the interface's stutter).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/EditorModel.h"
#include "media/FolderScan.h"
#include "media/MediaStore.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"
#include "support/FollowedFolder.h"
#include "support/ProcessStatus.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

const benchsupport::BenchFolder& libraryFolder() {
    static const benchsupport::BenchFolder folder("lumivane-library-bench");
    return folder;
}

std::unique_ptr<EditorModel> makeLibraryEditor(Preferences& prefs) {
    EditorSetup setup;
    setup.preferences = &prefs;
    setup.arguments = std::vector<std::string>{"lumivane"};
    setup.hostTime = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    setup.mouseButtonsHeld = [] { return false; };
    auto editor = std::make_unique<EditorModel>(std::move(setup));
    // The slower per-file work (scene tags, analyses, filmstrips) is not what is measured here.
    editor->media().warmUpDelay = std::chrono::hours(1);
    return editor;
}

// Runs the event loop until done() holds; the longest gap between ticks of a 5 ms timer, in milliseconds.
double longestGapWhile(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start(5);
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return static_cast<double>(longest) / 1e6;
}

// Target: the longest main-thread gap at most 30 ms.
void BM_SyncFollowedFolder10k(benchmark::State& state) {
    const fs::path root = libraryFolder().path() / "Followed";
    if (!fs::exists(root)) benchsupport::makeFollowedFolder(root, 100, 100);
    Preferences prefs(libraryFolder().path() / "sync.json");
    auto editor = makeLibraryEditor(prefs);
    // Every media file of the folder is an asset already.
    Project project;
    project.folders = SharedList<MediaFolder>{MediaFolder{Uuid::random(), root.string(), std::nullopt, std::nullopt}};
    for (const std::string& path : mediaFilesInFolder(root.string())) {
        MediaAsset asset;
        asset.id = Uuid::random();
        asset.path = path;
        asset.name = fs::path(path).stem().string();
        project.assets.push_back(std::move(asset));
    }
    editor->setProject(std::move(project));

    auto runOnce = [&] {
        bool done = false;
        editor->tasks().start(editor->syncMediaFolders(), [&] { done = true; });
        return longestGapWhile([&] { return done; });
    };
    runOnce();  // warms the cache
    double gap = 0;
    for (auto _ : state) gap = std::max(gap, runOnce());
    state.counters["longest_gap_ms"] = gap;
    state.counters["assets"] = static_cast<double>(editor->project().assets.size());
    if (editor->importCount() != 0 || editor->project().assets.size() != 7000) state.SkipWithError("the run changed the library");
}
BENCHMARK(BM_SyncFollowedFolder10k)->Unit(benchmark::kMillisecond)->Iterations(5);

// A folder of `count` copies of a tiny clip (64 × 36, 0.2 s), made once per process.
fs::path tinyClipFolder(int count) {
    const std::string& clip = benchsupport::benchMedia(
        "tiny.mp4", {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=0.2", "-c:v", "libx264", "-preset",
                     "ultrafast", "-pix_fmt", "yuv420p"});
    if (clip.empty()) return {};
    const fs::path folder = libraryFolder().path() / ("Clips" + std::to_string(count));
    if (!fs::exists(folder)) {
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) fs::copy_file(clip, folder / ("clip" + std::to_string(i) + ".mp4"));
    }
    return folder;
}

// Imports the folder of `count` tiny clips into a new editor per iteration and reports files per second (to
// the end of the import), the longest main-thread gap and the peak resident memory, both until every
// imported clip also has its library poster (the background work an import starts).
void importFolder(benchmark::State& state, int count) {
    const fs::path folder = tinyClipFolder(count);
    if (folder.empty()) {
        state.SkipWithError("ffmpeg couldn't make the clip");
        return;
    }
    Preferences prefs(libraryFolder().path() / "import.json");
    double gap = 0;
    double seconds = 0;
    double peakMB = 0;
    std::size_t imported = 0;
    bool postersMade = true;
    for (auto _ : state) {
        benchsupport::ProcessStatus::resetPeak();
        auto editor = makeLibraryEditor(prefs);
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        editor->importURLs({folder}, false, [&](std::vector<MediaAsset> assets) {
            imported = assets.size();
            done = true;
            seconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        });
        // Posters that never come end the wait after a generous while; the run then reports an error.
        QElapsedTimer settling;
        gap = std::max(gap, longestGapWhile([&] {
            if (!done) return false;
            if (!settling.isValid()) settling.start();
            return editor->media().posters().size() >= imported || settling.elapsed() > 600'000;
        }));
        postersMade = postersMade && editor->media().posters().size() >= imported;
        peakMB = std::max(peakMB, benchsupport::ProcessStatus::read().peakResidentMB);
    }
    state.counters["files_per_s"] = static_cast<double>(imported * state.iterations()) / seconds;
    state.counters["longest_gap_ms"] = gap;
    state.counters["peak_rss_mb"] = peakMB;
    if (imported != static_cast<std::size_t>(count)) state.SkipWithError("not every clip was imported");
    else if (!postersMade) state.SkipWithError("not every clip got its poster");
}

// Target: the longest main-thread gap at most 50 ms.
void BM_ImportFolder500(benchmark::State& state) { importFolder(state, 500); }
BENCHMARK(BM_ImportFolder500)->Unit(benchmark::kMillisecond)->Iterations(2);

// Import grows linearly with the number of files. Targets: at least 300 files per second, a peak resident
// memory of at most 600 MB and the longest main-thread gap at most 50 ms.
void BM_ImportFolder5000(benchmark::State& state) { importFolder(state, 5000); }
BENCHMARK(BM_ImportFolder5000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor the gaps above are read against: two seconds of an idle main thread on this machine.
void BM_IdleMainThreadGap(benchmark::State& state) {
    double gap = 0;
    for (auto _ : state) {
        QElapsedTimer idle;
        idle.start();
        gap = std::max(gap, longestGapWhile([&] { return idle.elapsed() > 2000; }));
    }
    state.counters["longest_gap_ms"] = gap;
}
BENCHMARK(BM_IdleMainThreadGap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lumivane
