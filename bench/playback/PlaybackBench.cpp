// Playback in real time on the silent output: how smoothly a 1080p30 timeline plays, how soon a seek
// shows its frame, how soon a grade step on a paused picture shows, and how steadily pictures keep
// coming while clips move during playing.
#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "platform/audio/AudioDevice.h"
#include "playback/PlaybackEngine.h"
#include "support/AddVideo.h"
#include "support/BenchMedia.h"
#include "support/ProcessTime.h"
#include "support/SilentOutput.h"
#include "support/TwoLayerProject.h"

namespace lumivane {
namespace {

using benchsupport::addVideo;
using benchsupport::benchMedia;
using benchsupport::hdClip;
using benchsupport::silentOutput;
using benchsupport::videoClip;

// The engine needs an event loop for frames arriving and seeks landing.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_playback";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

// A file made with the ffmpeg program (benchMedia) and added to the project as a video; none, with the
// benchmark skipped, when it can't be made or opened.
std::optional<Uuid> addMadeVideo(benchmark::State& state, Project& project, MediaStore& media, const std::string& name,
                                 const std::vector<std::string>& arguments) {
    auto asset = addVideo(project, media, benchMedia(name, arguments));
    if (!asset) state.SkipWithError("no fixture");
    return asset;
}

void runEventsUntil(double deadline) {
    while (HostClock::steadyNow() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double left = deadline - HostClock::steadyNow();
        if (left > 0.002) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// The two-layer 1080p30 timeline of 10 s (see TwoLayerProject.h). The display refreshes at 60 Hz; each video frame should
// show at the first refresh at which it is due. Late: a frame that wasn't there at that refresh (shown
// later). Repeated: a due frame never shown, so the one before it stayed up. Target: at most 1% of the
// 300 frames late or repeated.
void BM_Playback1080(benchmark::State& state) {
    ensureApplication();
    MediaStore media;
    const auto made = benchsupport::twoLayerProject(media);
    if (!made) {
        state.SkipWithError("no fixture");
        return;
    }
    const Project& project = *made;

    std::int64_t late = 0, repeated = 0, shown = 0, due = 0;
    for (auto _ : state) {
        PlaybackEngine engine({}, nullptr, silentOutput());
        engine.load(project, media, 0);
        const double loadDeadline = HostClock::steadyNow() + 5;
        while (engine.isSeeking() && HostClock::steadyNow() < loadDeadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        engine.play();

        const double refresh = 1.0 / 60;
        double next = HostClock::steadyNow();
        std::int64_t lastShown = -1, lastDue = -1;
        std::int64_t run = 0;
        while (true) {
            next += refresh;
            runEventsUntil(next);
            const double now = HostClock::steadyNow();
            const double itemTime = engine.player().itemTime(now);
            if (engine.rate() == 0 || itemTime >= 10.0) break;
            const auto n = static_cast<std::int64_t>(std::floor(itemTime * 30 + 1e-6));
            if (engine.frameForDisplay()) lastShown = static_cast<std::int64_t>(std::llround(engine.shownTime() * 30));
            engine.tick();
            if (itemTime < 0.1) continue;  // the start: sound and picture begin together slightly ahead
            if (n != lastDue) {
                // Frames passed over since the last refresh were never shown.
                if (lastDue >= 0 && n > lastDue + 1) repeated += n - lastDue - 1;
                due += n - std::max<std::int64_t>(lastDue, n - 1);
                if (lastShown != n) ++late;
                lastDue = n;
            }
            if (lastShown == n) ++shown;
            ++run;
        }
        engine.pause();
        benchmark::DoNotOptimize(run);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["due"] = static_cast<double>(due) / iterations;
    state.counters["late"] = static_cast<double>(late) / iterations;
    state.counters["repeated"] = static_cast<double>(repeated) / iterations;
    state.counters["lateOrRepeatedPct"] = due > 0 ? 100.0 * static_cast<double>(late + repeated) / static_cast<double>(due) : 0;
}
BENCHMARK(BM_Playback1080)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// A frame-exact seek to a time nothing is cached for (1080p H.264, a keyframe every second): from the
// seek until the frame is there to show. Target: within 100 ms.
void BM_SeekUncached1080(benchmark::State& state) {
    ensureApplication();
    const std::string& a = hdClip("a.mp4", "testsrc2");
    MediaStore media;
    Project project;
    auto ia = addVideo(project, media, a);
    if (!ia) {
        state.SkipWithError("no fixture");
        return;
    }
    project.clips.push_back(videoClip(project, *ia, 0, 0, 10));
    PlaybackEngine engine({}, nullptr, silentOutput());
    engine.load(project, media, 0);
    while (engine.isSeeking()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    double worst = 0;
    int k = 0;
    for (auto _ : state) {
        // Times far apart and mid-GOP: each seek decodes from a keyframe the reader isn't at.
        const double target = std::fmod(0.97 + 3.71 * k++, 9.5);
        QElapsedTimer timer;
        timer.start();
        engine.seek(target, true);
        while (engine.isSeeking() || !engine.frameForDisplay()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worstMs"] = worst * 1000;
}
BENCHMARK(BM_SeekUncached1080)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// One Exposure step of a slider drag on a paused 1080p30 H.264 clip with long GOPs, the playhead
// mid-GOP: from the rebuild that carries the step (the editor's rebuild loads the changed project into
// the engine) to the new frame out of frameForDisplay. Target: median within one display frame
// (16.7 ms); p95 reported.
void BM_GradeDragToFrame(benchmark::State& state) {
    ensureApplication();
    MediaStore media;
    Project project;
    const auto asset = addMadeVideo(state, project, media, "long-gop.mp4",
                                    {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=11", "-c:v", "libx264",
                                     "-preset", "veryfast", "-g", "300", "-pix_fmt", "yuv420p"});
    if (!asset) return;
    project.clips.push_back(videoClip(project, *asset, 0, 0, 10));
    const double playhead = 4.5;  // halfway between keyframes
    PlaybackEngine engine({}, nullptr, silentOutput());
    engine.load(project, media, playhead);
    while (engine.isSeeking() || !engine.frameForDisplay()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> times, loads;
    double loadCpu = 0;
    const double processStart = benchsupport::processSeconds(), mainStart = benchsupport::threadSeconds();
    int k = 0;
    for (auto _ : state) {
        const double exposure = 0.01 * (1 + k++ % 100);
        project.clips.editWhere([](const Clip&) { return true; }, [&](Clip& c) {
            ColorGrade grade;
            grade.exposure = exposure;
            c.grade = grade;
        });
        QElapsedTimer timer;
        timer.start();
        const double loadStart = benchsupport::threadSeconds();
        engine.load(project, media, playhead);
        loadCpu += benchsupport::threadSeconds() - loadStart;
        loads.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        while (engine.isSeeking() || !engine.frameForDisplay()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    // Processor time per step, whatever else the machine is doing: the rebuild on the main thread and
    // all the other threads' work (baking the cube, composing), not the main thread's waiting loop.
    const double others = (benchsupport::processSeconds() - processStart) - (benchsupport::threadSeconds() - mainStart);
    state.counters["cpuMsPerStep"] = (others + loadCpu) * 1000 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["medianMs"] = times[times.size() / 2] * 1000;
        state.counters["p95Ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)] * 1000;
        // The share of the rebuild itself (on the main thread), the rest being composing the frame.
        std::sort(loads.begin(), loads.end());
        state.counters["loadMedianMs"] = loads[loads.size() / 2] * 1000;
    }
}
BENCHMARK(BM_GradeDragToFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// Clips moved while playing, as the scripted hand-off check moves them: a 6 s 1080p30 H.264 clip with
// sound (a keyframe only at its start) twice in a row, played from the start; at 1.0, 1.8 and 2.6 s of
// playing the second copy moves 0.5 s later, each time a new timeline handed off from the playing player
// to the spare. 0.3 s before each move and after the last, the same project is loaded again, as the
// editor's rebuild does when something outside the picture changes (a transcript's state, say).
// Reported: the longest time between two new pictures out of frameForDisplay (60 Hz refreshes) from
// 0.5 s to 3.5 s. Target: at most 50 ms.
void BM_HandoffMoves(benchmark::State& state) {
    ensureApplication();
    MediaStore media;
    Project base;
    const auto asset = addMadeVideo(state, base, media, "handoff.mp4",
                                    {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=6", "-f", "lavfi", "-i",
                                     "sine=frequency=440:duration=6", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                                     "aac", "-shortest"});
    if (!asset) return;
    const double length = base.assets[0].endSecond;
    for (const double start : {0.0, length}) {
        base.clips.push_back(videoClip(base, *asset, 0, start, length));
        Clip sound = videoClip(base, *asset, 0, start, length);
        sound.kind = ClipKind::audio;
        sound.trackID = base.audioTracks[0].id;
        base.clips.push_back(sound);
    }

    constexpr double sampleFrom = 0.5, playSpan = 3.5;
    const double moveAt[] = {1.0, 1.8, 2.6};
    const double reloadAt[] = {0.7, 1.5, 2.3, 3.1};
    double worst = 0, total = 0, longestLoad = 0;
    for (auto _ : state) {
        Project project = base;
        PlaybackEngine engine({}, nullptr, silentOutput());
        engine.load(project, media, 0);
        while (engine.isSeeking() || !engine.frameForDisplay()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        engine.play();
        // A load on the main thread holds up the refreshes too: how long the longest took.
        const auto load = [&] {
            const double before = HostClock::steadyNow();
            engine.load(project, media, engine.currentTime());
            longestLoad = std::max(longestLoad, HostClock::steadyNow() - before);
        };
        const double t0 = HostClock::steadyNow();
        double next = t0, lastChange = t0, lastShown = -1, longest = 0;
        std::size_t moves = 0, reloads = 0;
        while (true) {
            next += 1.0 / 60;
            runEventsUntil(next);
            const double now = HostClock::steadyNow();
            if (now - t0 >= playSpan) break;
            if (moves < std::size(moveAt) && now - t0 >= moveAt[moves]) {
                project.clips.editWhere([](const Clip& c) { return c.start > 0.5; }, [](Clip& c) { c.start += 0.5; });
                load();
                ++moves;
            }
            if (reloads < std::size(reloadAt) && now - t0 >= reloadAt[reloads]) {
                load();
                ++reloads;
            }
            engine.frameForDisplay();
            engine.tick();
            if (now - t0 < sampleFrom) continue;
            if (engine.shownTime() != lastShown) {
                if (lastShown >= 0) longest = std::max(longest, now - lastChange);
                lastShown = engine.shownTime();
                lastChange = now;
            }
        }
        longest = std::max(longest, HostClock::steadyNow() - lastChange);
        engine.pause();
        worst = std::max(worst, longest);
        total += longest;
        state.SetIterationTime(longest);
    }
    state.counters["longestGapMs"] = worst * 1000;
    state.counters["meanLongestGapMs"] = total * 1000 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["longestLoadMs"] = longestLoad * 1000;
    state.SetLabel("target: longest gap <= 50 ms");
}
BENCHMARK(BM_HandoffMoves)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace lumivane
