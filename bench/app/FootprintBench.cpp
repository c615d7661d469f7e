// What the program holds and spends when nobody asks anything of it, and what playing costs: the main
// window with a 20-file project left to settle (resident memory, threads, processor share while idle), and
// the two-layer 1080p timeline playing in it (processor share).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/ContentView.h"
#include "app/MainToolbar.h"
#include "app/MainWindow.h"
#include "assistant/MagicState.h"
#include "editor/EditorModel.h"
#include "platform/audio/HostClock.h"
#include "platform/av/FrameGrabber.h"
#include "platform/prefs/Preferences.h"
#include "playback/PlaybackEngine.h"
#include "settings/ShortcutStore.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"
#include "support/ProcessStatus.h"
#include "support/ProcessTime.h"
#include "support/Settle.h"
#include "support/TwoLayerProject.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

using benchsupport::ProcessStatus;
using benchsupport::processSeconds;
using benchsupport::runEventsFor;
using benchsupport::settle;

// The program's window around an editor: the main window with its content and toolbar, shown.
struct ProgramWindow {
    explicit ProgramWindow(const std::string& name) : home(name), prefs(home.path() / "prefs.json"), keys(prefs) {
        EditorSetup setup;
        setup.preferences = &prefs;
        setup.arguments = std::vector<std::string>{"lumivane"};
        setup.hostTime = [] { return HostClock::steadyNow(); };
        editor = std::make_unique<EditorModel>(std::move(setup));
        window = std::make_unique<MainWindow>(prefs);
        auto* content = new ContentView(*editor, prefs, magic, ContentView::Hooks{}, {"lumivane"});
        window->installContent(content, content->timeline());
        window->addToolBar(new MainToolbar(*editor, prefs, keys, new QWidget, MagicButton::Hooks{}, window.get()));
        window->resize(1480, 940);
        window->show();
        QCoreApplication::processEvents();
    }
    benchsupport::BenchFolder home;
    Preferences prefs;
    ShortcutStore keys;
    MagicState magic;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<MainWindow> window;
};

// 20 files of 1080p30 H.264 with AAC sound, 4 s each, in the library and one after another on the timeline
// (each video clip with its sound on an audio track). Empty when ffmpeg couldn't make the file.
std::optional<Project> twentyFileProject(const fs::path& folder) {
    const std::string& source = benchsupport::benchMedia(
        "idle.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=4", "-f", "lavfi", "-i",
                     "sine=frequency=440:duration=4", "-c:v", "libx264", "-preset", "veryfast", "-g", "60",
                     "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    if (source.empty()) return std::nullopt;
    Project project;
    for (int i = 0; i < 20; ++i) {
        const fs::path file = folder / ("take" + std::to_string(i) + ".mp4");
        std::error_code ec;
        fs::copy_file(source, file, fs::copy_options::overwrite_existing, ec);
        if (ec) return std::nullopt;
        MediaAsset asset;
        asset.id = Uuid::random();
        asset.path = file.string();
        asset.name = file.stem().string();
        asset.kind = MediaKind::video;
        asset.endSecond = 4;
        asset.width = 1920;
        asset.height = 1080;
        asset.fps = 30;
        asset.hasAudio = true;
        project.assets.push_back(asset);
        Clip video = benchsupport::videoClip(project, asset.id, 0, 4.0 * i, 4);
        Clip sound = video;
        sound.id = Uuid::random();
        sound.kind = ClipKind::audio;
        sound.trackID = project.audioTracks[0].id;
        video.linkID = sound.linkID = Uuid::random();
        project.clips.push_back(video);
        project.clips.push_back(sound);
    }
    return project;
}

// The window with a 20-file project opened and left to settle (see settle), then 15 s more of nothing:
// resident memory, threads and the processor share of those 15 s. Targets: at most 400 MB and 48 threads.
// The label names the threads left (by name, most first), and the counters the grabbers' open decoders.
void BM_IdleFootprint(benchmark::State& state) {
    for (auto _ : state) {
        ProgramWindow program("lumivane-idle-bench");
        auto project = twentyFileProject(program.home.path());
        if (!project) {
            state.SkipWithError("ffmpeg couldn't make the files");
            return;
        }
        program.editor->load(std::move(*project), std::nullopt, false);
        const bool settled = settle(900);
        const double idleFrom = HostClock::steadyNow(), usedFrom = processSeconds();
        runEventsFor(15);
        const double idleShare = (processSeconds() - usedFrom) / (HostClock::steadyNow() - idleFrom);
        const ProcessStatus status = ProcessStatus::read();
        state.counters["rss_mb"] = status.residentMB;
        state.counters["threads"] = status.threads;
        state.counters["idle_cpu_pct"] = 100 * idleShare;
        state.counters["opened"] = static_cast<double>(program.editor->media().runtimes.size());
        state.counters["grabber_decoders"] = av::openGrabberDecoders();
        state.SetLabel(ProcessStatus::threadNames());
        if (!settled) state.SkipWithError("the program was still busy after 15 minutes");
    }
}
BENCHMARK(BM_IdleFootprint)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The two-layer 1080p30 timeline (TwoLayerProject.h) played for 9 s in the window on the silent output:
// the processor time of the whole process over the wall time, as a share of one core. Target: at most 50 %.
// The label gives the threads' shares by name.
void BM_PlaybackCpu(benchmark::State& state) {
    ProgramWindow program("lumivane-playback-cpu-bench");
    EditorModel& editor = *program.editor;
    auto project = benchsupport::twoLayerProject(editor.media());
    if (!project) {
        state.SkipWithError("no fixture");
        return;
    }
    editor.load(std::move(*project), std::nullopt, false);
    const double loadDeadline = HostClock::steadyNow() + 30;
    while (!(editor.engine().loadedProject() && !editor.engine().isSeeking()) && HostClock::steadyNow() < loadDeadline)
        runEventsFor(0.01);
    if (!editor.engine().loadedProject()) {
        state.SkipWithError("the timeline didn't load");
        return;
    }
    settle(300);
    double share = 0;
    double played = 0;
    for (auto _ : state) {
        editor.seek(0);
        runEventsFor(1);
        const auto item = editor.engine().player().currentItem();
        const std::int64_t composedBefore = item ? item->composedCount() : 0;
        const auto threadsBefore = ProcessStatus::threadTimes();
        const double startedAt = HostClock::steadyNow(), usedFrom = processSeconds();
        editor.play();
        while (editor.isPlaying() && editor.playhead < 9.5 && HostClock::steadyNow() - startedAt < 60) runEventsFor(0.01);
        const double wall = HostClock::steadyNow() - startedAt;
        share = (processSeconds() - usedFrom) / wall;
        state.SetLabel(ProcessStatus::threadShares(threadsBefore, ProcessStatus::threadTimes(), wall));
        const auto last = editor.engine().player().currentItem();
        state.counters["same_item"] = item == last;
        if (last) state.counters["composed_per_s"] = static_cast<double>(last->composedCount() - (item == last ? composedBefore : 0)) / wall;
        played = editor.playhead;
        editor.pause();
    }
    state.counters["cpu_pct_of_core"] = 100 * share;
    state.counters["played_s"] = played;
    state.counters["drawn_width"] = editor.engine().renderSize().first;
}
BENCHMARK(BM_PlaybackCpu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace lumivane
