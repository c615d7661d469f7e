// The export sheet's preview of a two-layer 1080p30 project: loading it to its first frame, and five
// seconds of play on a silent output with the main thread's share per shown frame.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/export/PreviewPlayer.h"
#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/HostClock.h"
#include "platform/prefs/Preferences.h"
#include "playback/PlaybackEngine.h"
#include "support/AddVideo.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"
#include "support/ProcessTime.h"
#include "support/SilentOutput.h"
#include "support/TwoLayerProject.h"

namespace lumivane {
namespace {

using benchsupport::hdClip;
using benchsupport::silentOutput;

Clip layer(const Project& project, const Uuid& asset, std::size_t track, double duration, double scale) {
    Clip c;
    c.id = Uuid::random();
    c.trackID = project.videoTracks[track].id;
    c.kind = ClipKind::video;
    c.assetID = asset;
    c.duration = duration;
    ClipTransform transform;
    transform.scale = scale;
    c.transform = transform;
    return c;
}

// The editor with a 6-second project on its two video tracks: V1 full frame, V2 at half size over it.
struct PreviewBench {
    benchsupport::BenchFolder home{"lumivane-preview-bench"};
    Preferences prefs{home.path() / "prefs.json"};
    std::unique_ptr<EditorModel> editor;
    bool ready = false;

    PreviewBench() {
        EditorSetup setup;
        setup.preferences = &prefs;
        setup.arguments = std::vector<std::string>{"lumivane"};
        editor = std::make_unique<EditorModel>(std::move(setup));
        Project project;
        auto a = benchsupport::addVideo(project, editor->media(), hdClip("preview-a.mp4", "testsrc2", 7));
        auto b = benchsupport::addVideo(project, editor->media(), hdClip("preview-b.mp4", "smptehdbars", 7));
        if (!a || !b) return;
        project.clips.push_back(layer(project, *a, 0, 6, 1));
        project.clips.push_back(layer(project, *b, 1, 6, 0.5));
        editor->setProject(project);
        ready = true;
    }
};

using benchsupport::threadSeconds;

void runEventsUntil(double deadline) {
    while (HostClock::steadyNow() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (deadline - HostClock::steadyNow() > 0.002) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// From PreviewPlayer::load to the first frame there to show. Target: under 150 ms.
void BM_ExportPreviewLoad(benchmark::State& state) {
    PreviewBench bench;
    if (!bench.ready) return state.SkipWithError("no fixture");
    for (auto _ : state) {
        PreviewPlayer player({}, silentOutput());
        const double start = HostClock::steadyNow();
        player.load(bench.editor->project(), *bench.editor);
        while (!player.engine().frameForDisplay() && HostClock::steadyNow() < start + 5)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(HostClock::steadyNow() - start);
        state.PauseTiming();
        player.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportPreviewLoad)->Name("BM_ExportPreview/load")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Five seconds of play at a 60 Hz display: frames late or repeated (target at most 1 %), and the main
// thread's time per shown frame for taking the frame, keeping time and painting it into the sheet's
// 388 × 218 box (target under 2 ms), reported as the median and the 99th percentile. Qt's raster engine
// shares a large smooth scale with its own worker threads, so on a busy machine the wall time mostly
// waits for them; the main thread's own processor time per shown frame is reported beside it.
void BM_ExportPreviewPlay(benchmark::State& state) {
    PreviewBench bench;
    if (!bench.ready) return state.SkipWithError("no fixture");
    std::int64_t late = 0, repeated = 0, due = 0;
    std::vector<double> perShown, cpuPerShown;
    for (auto _ : state) {
        PreviewPlayer player({}, silentOutput());
        player.load(bench.editor->project(), *bench.editor);
        PlaybackEngine& engine = player.engine();
        const double loadDeadline = HostClock::steadyNow() + 5;
        while (engine.isSeeking() && HostClock::steadyNow() < loadDeadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        player.togglePlay();
        QImage box(388, 218, QImage::Format_ARGB32_Premultiplied);
        const double refresh = 1.0 / 60;
        double next = HostClock::steadyNow();
        std::int64_t lastShown = -1, lastDue = -1;
        while (true) {
            next += refresh;
            runEventsUntil(next);
            const double itemTime = engine.player().itemTime(HostClock::steadyNow());
            if (engine.rate() == 0 || itemTime >= 5.0) break;
            QElapsedTimer timer;
            const double cpuStart = threadSeconds();
            timer.start();
            std::optional<av::VideoFrame> frame = engine.frameForDisplay();
            if (frame) {
                const QImage picture(frame->pixels->data(), frame->width, frame->height, frame->bytesPerLine,
                                     QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&box);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(QRectF(0, 0, 388, 218), picture);
            }
            engine.tick();
            const double spent = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            if (frame) {
                cpuPerShown.push_back((threadSeconds() - cpuStart) * 1e3);
                lastShown = static_cast<std::int64_t>(std::llround(engine.shownTime() * 30));
                perShown.push_back(spent);
            }
            const auto n = static_cast<std::int64_t>(std::floor(itemTime * 30 + 1e-6));
            if (itemTime < 0.1) continue;
            if (n != lastDue) {
                if (lastDue >= 0 && n > lastDue + 1) repeated += n - lastDue - 1;
                due += n - std::max<std::int64_t>(lastDue, n - 1);
                if (lastShown != n) ++late;
                lastDue = n;
            }
        }
        player.stop();
    }
    std::sort(perShown.begin(), perShown.end());
    std::sort(cpuPerShown.begin(), cpuPerShown.end());
    const auto at = [](const std::vector<double>& sorted, double q) {
        return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
    };
    state.counters["due"] = static_cast<double>(due);
    state.counters["late"] = static_cast<double>(late);
    state.counters["repeated"] = static_cast<double>(repeated);
    state.counters["lateOrRepeatedPct"] = due > 0 ? 100.0 * static_cast<double>(late + repeated) / static_cast<double>(due) : 0;
    state.counters["mainMsPerShownMedian"] = at(perShown, 0.5);
    state.counters["mainMsPerShownP99"] = at(perShown, 0.99);
    state.counters["mainCpuMsPerShownMedian"] = at(cpuPerShown, 0.5);
}
BENCHMARK(BM_ExportPreviewPlay)->Name("BM_ExportPreview/play")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace lumivane
