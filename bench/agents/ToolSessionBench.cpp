// A long run of an agent's tool calls on a 40-clip project of real files: what the process holds as the
// calls go on. The calls go through MCPServer::call on the live editor, one after another, each answered
// before the next (the main loop runs meanwhile), in a round that reads (project, library, frames, contact
// sheets, searches) and edits (sound, grade, transform, markers, titles, splits, undo and redo, playback).
//
// Reported: the resident memory with the project open, after a warm-up of 400 calls, at the end and at its
// peak (MB), its growth per 1,000 calls after the warm-up (the slope through a reading every 100 calls) and
// the calls per second. Target: no growth once the bounded caches are full (under 5 MB per 1,000 calls).
#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "agents/ToolServerBench.h"
#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "support/AddVideo.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"
#include "support/ProcessStatus.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

const fs::path& sessionBenchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-tool-session-bench");
    return folder.path();
}

// 20 s of 1280 × 720 H.264 at 25 fps with a tone, made once per process.
const std::string& sessionClip(const std::string& name, const std::string& source) {
    return benchsupport::benchMedia(
        name, {"-f", "lavfi", "-i", source + "=size=1280x720:rate=25:duration=20", "-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=48000:duration=20", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25",
               "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

struct Session : benchsupport::ToolServerBench {
    std::vector<Uuid> assets;
    std::vector<Uuid> videoClips, audioClips;

    Session() : ToolServerBench(sessionBenchFolder() / "prefs.json") {
        // The slower per-file work an opened file starts (tags, analyses, filmstrips) is not measured here.
        editor->media().warmUpDelay = std::chrono::hours(1);
    }

    // Four files and 40 clips: 20 video clips of 2.5 s on V1, each with its sound linked below on A1.
    bool build() {
        Project project;
        project.width = 1280;
        project.height = 720;
        project.fps = 25;
        const char* sources[] = {"testsrc2", "testsrc", "smptehdbars", "rgbtestsrc"};
        for (int i = 0; i < 4; ++i) {
            const std::string& path = sessionClip("session" + std::to_string(i) + ".mp4", sources[i]);
            if (path.empty()) return false;
            auto id = benchsupport::addVideo(project, editor->media(), path);
            if (!id) return false;
            assets.push_back(*id);
        }
        for (int i = 0; i < 20; ++i) {
            Clip video;
            video.id = Uuid::random();
            video.trackID = project.videoTracks[0].id;
            video.kind = ClipKind::video;
            video.assetID = assets[static_cast<std::size_t>(i % 4)];
            video.start = 2.5 * i;
            video.duration = 2.5;
            video.sourceStart = (i * 3) % 15;
            Clip audio = video;
            audio.id = Uuid::random();
            audio.trackID = project.audioTracks[0].id;
            audio.kind = ClipKind::audio;
            video.linkID = audio.linkID = Uuid::random();
            videoClips.push_back(video.id);
            audioClips.push_back(audio.id);
            project.clips.push_back(video);
            project.clips.push_back(audio);
        }
        editor->load(project, std::nullopt, false);
        return true;
    }

    // Calls the tool and runs the main loop until it answers; whether it answered without an error.
    bool call(const std::string& name, const nlohmann::json& arguments) {
        std::optional<MCPToolOutcome> outcome;
        QEventLoop loop;
        Task<MCPToolOutcome> running = server->call(name, arguments, editor.get(), std::nullopt, nullptr);
        running.then([&](MCPToolOutcome o) {
            outcome = std::move(o);
            loop.quit();
        });
        if (!outcome) loop.exec();
        return outcome && outcome->ok();
    }

    // The n-th call of the round.
    bool callNumber(long n) {
        const auto i = static_cast<std::size_t>(n / 16);
        const std::string video = videoClips[i % videoClips.size()].string();
        const std::string audio = audioClips[(i * 7) % audioClips.size()].string();
        const std::string asset = assets[i % assets.size()].string();
        const double time = static_cast<double>((i * 13) % 490) / 10;
        switch (n % 16) {
        case 0: return call("get_project", nlohmann::json::object());
        case 1: return call("list_media", nlohmann::json::object());
        case 2: return call("get_frame", {{"time", time}});
        case 3: return call("set_audio", {{"clip_id", audio}, {"gain_db", -static_cast<double>(i % 12)}});
        case 4: return call("set_grade", {{"clip_ids", {video}}, {"exposure", 0.1 * static_cast<double>(i % 7)}});
        case 5: return call("get_frame", {{"time", time + 0.4}});
        case 6: return call("look_at_media", {{"asset_id", asset}, {"frames", 4}});
        case 7: return call("set_transform", {{"clip_id", video}, {"scale", 1 + 0.05 * static_cast<double>(i % 5)}});
        case 8: return call("set_marker", {{"time", time}, {"name", "Take " + std::to_string(i)}});
        case 9: return call("add_title", {{"text", "Part " + std::to_string(i)}, {"start", time}, {"duration", 1.5}});
        case 10: return call("history", {{"action", "undo"}});
        case 11: return call("split_clip", {{"clip_id", video}, {"at", 2.5 * static_cast<double>(i % 20) + 1.25}});
        case 12: return call("history", {{"action", "undo"}});
        case 13: return call("playback", {{"action", "seek"}, {"time", time}});
        case 14: return call("search_media", {{"shows", "person"}});
        default: return call(i % 8 == 7 ? "delete_markers" : "list_looks",
                             i % 8 == 7 ? nlohmann::json{{"all", true}} : nlohmann::json::object());
        }
    }
};

// The slope of y over x by least squares.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        sx += x[k];
        sy += y[k];
        sxx += x[k] * x[k];
        sxy += x[k] * y[k];
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

// state.range(0) calls after a warm-up of 400.
void BM_ToolSessionMemory(benchmark::State& state) {
    Session session;
    if (!session.build()) return state.SkipWithError("the session's media couldn't be made");
    const long warmUp = 400;
    const long calls = state.range(0);
    long failed = 0;
    benchsupport::ProcessStatus::resetPeak();
    const double opened = benchsupport::ProcessStatus::read().residentMB;
    for (long n = 0; n < warmUp; ++n) failed += session.callNumber(n) ? 0 : 1;
    std::vector<double> done, resident;
    double start = 0, end = 0, seconds = 0;
    for (auto _ : state) {
        start = benchsupport::ProcessStatus::read().residentMB;
        const auto began = std::chrono::steady_clock::now();
        for (long n = warmUp; n < warmUp + calls; ++n) {
            failed += session.callNumber(n) ? 0 : 1;
            if ((n - warmUp + 1) % 100 == 0) {
                done.push_back(static_cast<double>(n - warmUp + 1));
                resident.push_back(benchsupport::ProcessStatus::read().residentMB);
            }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        end = benchsupport::ProcessStatus::read().residentMB;
    }
    state.counters["rss_opened_mb"] = opened;
    state.counters["rss_start_mb"] = start;
    state.counters["rss_peak_mb"] = benchsupport::ProcessStatus::read().peakResidentMB;
    state.counters["rss_end_mb"] = end;
    state.counters["growth_mb_per_1000"] = 1000 * slope(done, resident);
    state.counters["calls_per_s"] = static_cast<double>(calls) / seconds;
    state.counters["failed_calls"] = static_cast<double>(failed);
}
BENCHMARK(BM_ToolSessionMemory)->Arg(4000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lumivane
