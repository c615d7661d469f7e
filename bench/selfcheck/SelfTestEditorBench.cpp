// The self-test's editors: every group that needs one makes a fresh editor, loads its project and drops
// it, so what that costs is paid once per group.
#include <QApplication>

#include <cstdlib>

#include <benchmark/benchmark.h>

#include "editor/EditorModel.h"
#include "model/MediaAsset.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "support/BenchHome.h"
#include "support/RunBenchmarks.h"

namespace lumivane {
namespace {

MediaAsset asset(MediaKind kind, double seconds, bool sound, const char* name) {
    MediaAsset a;
    a.id = Uuid::random();
    a.kind = kind;
    a.endSecond = seconds;
    a.hasAudio = sound;
    a.name = name;
    a.path = std::string("/nonexistent/") + name;
    return a;
}

// The run's project: the 8 clips of the self-test edit over three media files.
Project eightClipProject() {
    Project project;
    project.assets.assign({asset(MediaKind::video, 6, true, "a_main.mp4"), asset(MediaKind::audio, 3, true, "b_tone.wav"),
                           asset(MediaKind::video, 2, false, "c_second.mp4")});
    buildSelfTestEdit(project);
    return project;
}

// Make a self-test editor, load the 8-clip project into it, drop it.
// Target: under 10 ms.
void BM_SelfTestEditor(benchmark::State& state) {
    const Project project = eightClipProject();
    if (project.clips.size() != 8) state.SkipWithError("the self-test edit has not 8 clips");
    for (auto _ : state) {
        auto editor = makeSelfTestEditor();
        editor->load(project, std::nullopt, false);
        benchmark::DoNotOptimize(editor->project().clips.size());
        editor.reset();
    }
}
BENCHMARK(BM_SelfTestEditor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
    if (!lumivane::benchsupport::benchHome().ready()) return 1;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LUMIVANE_AUDIO", "silent", 0);
    QApplication app(argc, argv);
    return lumivane::benchsupport::runBenchmarks(argc, argv);
}
