// The tools that show an agent pictures and its library: "look_at_media" of a minute of 1080p footage,
// "get_frame" of a two-layer 1080p timeline (built afresh, then on the unchanged project), and
// "list_media" of 200 items whose tags and transcripts are cached.
#include <time.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <benchmark/benchmark.h>

#include "agents/ToolServerBench.h"
#include "analysis/SceneTagStore.h"
#include "analysis/Transcripts.h"
#include "media/MediaRuntime.h"
#include "media/MediaStore.h"
#include "support/AddVideo.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"
#include "support/ProcessTime.h"
#include "support/SampleProject.h"
#include "support/TwoLayerProject.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path& pictureBenchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-picture-tools-bench");
    return folder.path();
}

using benchsupport::threadSeconds;

// What one call cost: from the call to its answer, the processor time of the whole process, and the
// longest the main thread worked at a stretch (one pass of its event loop, or the call's own start).
struct CallCost {
    double seconds = 0;
    double processSeconds = 0;
    double longestHold = 0;
    bool answered = false;
};

// The tools' server, with nothing that the library would start in the background meanwhile.
struct PictureBench : benchsupport::ToolServerBench {
    PictureBench() : ToolServerBench(pictureBenchFolder() / "prefs.json") { editor->media().warmUpDelay = std::chrono::hours(1); }

    // Calls the tool and runs the main loop until it answers, a pass at a time.
    CallCost call(const std::string& name, const nlohmann::json& arguments) {
        CallCost cost;
        std::optional<MCPToolOutcome> outcome;
        const auto start = Clock::now();
        const double process = benchsupport::processSeconds();
        double held = threadSeconds();
        Task<MCPToolOutcome> running = server->call(name, arguments, editor.get(), std::nullopt, nullptr);
        running.then([&](MCPToolOutcome o) { outcome = std::move(o); });
        cost.longestHold = threadSeconds() - held;
        while (!outcome && Clock::now() - start < std::chrono::seconds(60)) {
            held = threadSeconds();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            cost.longestHold = std::max(cost.longestHold, threadSeconds() - held);
            if (!outcome) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        cost.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cost.processSeconds = benchsupport::processSeconds() - process;
        cost.answered = outcome && outcome->ok();
        return cost;
    }
};

void report(benchmark::State& state, const std::vector<CallCost>& costs) {
    double process = 0, hold = 0;
    for (const CallCost& cost : costs) {
        process += cost.processSeconds;
        hold = std::max(hold, cost.longestHold);
    }
    state.counters["cpu_ms"] = costs.empty() ? 0 : 1000 * process / static_cast<double>(costs.size());
    state.counters["main_hold_ms"] = 1000 * hold;
}

// 12 frames of a 60 s 1080p30 H.264 file with a keyframe every 2 s, drawn into a sheet.
void BM_LookAtMedia(benchmark::State& state) {
    const std::string& path = benchsupport::benchMedia(
        "minute.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60", "-c:v", "libx264", "-preset",
                       "ultrafast", "-g", "60", "-keyint_min", "60", "-sc_threshold", "0", "-pix_fmt", "yuv420p"});
    PictureBench bench;
    Project project;
    const auto asset = path.empty() ? std::nullopt : benchsupport::addVideo(project, bench.editor->media(), path);
    if (!asset) return state.SkipWithError("the minute of footage couldn't be made");
    bench.editor->setProject(project);
    const nlohmann::json arguments{{"asset_id", asset->string()}, {"frames", 12}};
    std::vector<CallCost> costs;
    for (auto _ : state) {
        costs.push_back(bench.call("look_at_media", arguments));
        if (!costs.back().answered) return state.SkipWithError("look_at_media gave no sheet");
        state.SetIterationTime(costs.back().seconds);
    }
    report(state, costs);
}
BENCHMARK(BM_LookAtMedia)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A 640 × 360 PNG of the two-layer timeline at a time (tenths of a second: 2.5 s shows A under C, 5.5 s
// the dissolve from A to B under C): built afresh each time (first argument 0; the project changes a
// little between calls, and the first call also opens the media: "first_ms" and "first_cpu_ms"), or asked
// again on the project as it was (1).
void BM_GetFrame(benchmark::State& state) {
    PictureBench bench;
    auto made = benchsupport::twoLayerProject(bench.editor->media());
    if (!made) return state.SkipWithError("the two-layer project couldn't be made");
    Project project = *made;
    const bool repeat = state.range(0) == 1;
    const nlohmann::json arguments{{"time", static_cast<double>(state.range(1)) / 10}};
    bench.editor->setProject(project);
    if (repeat && !bench.call("get_frame", arguments).answered) return state.SkipWithError("no frame");
    std::vector<CallCost> costs;
    int n = 0;
    for (auto _ : state) {
        if (!repeat) {
            project.clips.edit(0).gainDB = -(++n % 2);  // a change that draws the same picture
            bench.editor->setProject(project);
        }
        costs.push_back(bench.call("get_frame", arguments));
        if (!costs.back().answered) return state.SkipWithError("get_frame gave no frame");
        state.SetIterationTime(costs.back().seconds);
    }
    report(state, costs);
    // The first call opens the media; later ones take the last timeline's readers over.
    if (!repeat && !costs.empty()) {
        state.counters["first_ms"] = 1000 * costs.front().seconds;
        state.counters["first_cpu_ms"] = 1000 * costs.front().processSeconds;
    }
}
BENCHMARK(BM_GetFrame)->Args({0, 25})->Args({1, 25})->Args({0, 55})->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// "list_media" of the 200 items of the sample project, every one open with its scene tags and transcript
// in the stores' memory.
void BM_ListMedia(benchmark::State& state) {
    const std::string& clip = benchsupport::benchMedia(
        "talk.mp4", {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=1", "-f", "lavfi", "-i",
                     "sine=sample_rate=8000:duration=1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                     "-c:a", "aac", "-shortest"});
    if (clip.empty()) return state.SkipWithError("the clip couldn't be made");
    const fs::path footage = pictureBenchFolder() / "Footage";
    fs::create_directories(footage);
    PictureBench bench;
    Project project = benchsupport::sampleProject(2000, footage.string());
    MediaStore& media = bench.editor->media();
    for (std::size_t i = 0; i < project.assets.size(); ++i) {
        const MediaAsset& asset = project.assets[i];
        fs::copy_file(clip, asset.path, fs::copy_options::overwrite_existing);
        auto opened = openMedia(asset.path);
        if (!opened) return state.SkipWithError("a copy of the clip didn't open");
        media.runtimes[asset.id] = opened->runtime;
        media.tagURLs[asset.id] = asset.path;
        SceneTags tags;
        for (const char* name : {"sky", "person", "tree", "car", "dog", "water body"})
            tags.tags.push_back({name, 0.5 + 0.01 * static_cast<double>(i % 40), {1.0, 2.5, 4.0}});
        SceneTagStore::shared().save(tags, asset.path);
        Transcript transcript;
        transcript.language = "en-US";
        for (int w = 0; w < 60; ++w) transcript.words.push_back({0.3 * w, 0.3 * w + 0.25, w % 9 == 0 ? "hello" : "words"});
        Transcripts::shared().save(transcript, asset.path);
    }
    bench.editor->setProject(project);
    // The first call reads the cache files into the stores' memory.
    if (!bench.call("list_media", nlohmann::json::object()).answered) return state.SkipWithError("list_media failed");
    std::vector<CallCost> costs;
    for (auto _ : state) {
        costs.push_back(bench.call("list_media", nlohmann::json::object()));
        state.SetIterationTime(costs.back().seconds);
    }
    report(state, costs);
}
BENCHMARK(BM_ListMedia)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
