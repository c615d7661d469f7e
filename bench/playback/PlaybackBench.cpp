// Playback in real time on the silent output: how smoothly a 1080p30 timeline plays, how soon a seek
// shows its frame, and how soon a grade step on a paused picture shows.
#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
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
    const std::string& source = benchMedia("long-gop.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=11",
                                                            "-c:v", "libx264", "-preset", "veryfast", "-g", "300",
                                                            "-pix_fmt", "yuv420p"});
    MediaStore media;
    Project project;
    auto asset = addVideo(project, media, source);
    if (!asset) {
        state.SkipWithError("no fixture");
        return;
    }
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

}  // namespace
}  // namespace lumivane
