// Deleting picked library media from a large project: the confirmation answered at once, one commit with
// its undo step.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// Answers every alert with its first button.
class DeleteAnswers final : public EditorDialogs {
public:
    int runModal(const LumivaneAlert&) override { return LumivaneAlert::firstButtonReturn; }
    std::optional<fs::path> runOpenPanel() override { return std::nullopt; }
    std::optional<fs::path> runSavePanel(const std::string&) override { return std::nullopt; }
    std::vector<fs::path> runImportPanel() override { return {}; }
    std::optional<fs::path> runLocatePanel(const LocatePanel&) override { return std::nullopt; }
    void activateApplication() override {}
};

// Target: deleting 1,000 picked assets in 10 followed folders from a project of 5,000 assets and 3,000
// clips is one commit under 20 ms, the undo step included.
void BM_DeletePickedMedia(benchmark::State& state) {
    static const benchsupport::BenchFolder folder("lumivane-delete-bench");
    // Declared before the editor because the setup holds only a raw pointer to it, so it must be
    // destroyed after the editor.
    Preferences prefs(folder.path() / "delete.json");
    EditorSetup setup;
    setup.preferences = &prefs;
    setup.dialogs = std::make_shared<DeleteAnswers>();
    setup.arguments = std::vector<std::string>{"lumivane"};
    setup.hostTime = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    EditorModel editor(std::move(setup));

    Project project;
    std::vector<MediaFolder> folders;
    for (int f = 0; f < 10; ++f)
        folders.push_back(MediaFolder{Uuid::random(), "/Bench/Shoot " + std::to_string(f), std::nullopt, std::nullopt});
    project.folders = SharedList<MediaFolder>(folders);
    UuidSet picked;
    std::vector<Uuid> ids;
    for (int i = 0; i < 5000; ++i) {
        MediaAsset asset;
        asset.id = Uuid::random();
        asset.name = "clip " + std::to_string(i);
        // The last digit of i picks the folder and the tens digit the day: asset 237 goes to
        // folder 7, and 23 % 5 puts it in Day 3.
        asset.path = folders[static_cast<std::size_t>(i % 10)].path + "/Day " + std::to_string(i / 10 % 5) + "/" +
                     asset.name + ".mp4";
        asset.kind = MediaKind::video;
        asset.endSecond = 10;
        project.assets.push_back(asset);
        ids.push_back(asset.id);
        // Takes the Day 0 assets, ten out of every fifty: 0 to 9, 50 to 59 and so on, 1,000 in
        // all.
        if (i / 10 % 5 == 0) picked.insert(asset.id);  // 100 in each folder
    }
    for (int i = 0; i < 3000; ++i) {
        Clip clip;
        clip.id = Uuid::random();
        clip.kind = ClipKind::video;
        clip.trackID = project.videoTracks[0].id;
        // Clips lie end to end on one track without overlapping, the last from 14,995 s to 15,000
        // s.
        clip.start = 5.0 * i;
        clip.duration = 5;
        // Spreads the clips over the whole library, no asset used twice: clips 0, 1, 2 and 3 take
        // assets 0, 1, 3 and 5, the last takes 4,998. Six of every thirty land on a picked asset,
        // so 600 clips use media that is being deleted.
        clip.assetID = ids[static_cast<std::size_t>(i) * 5000 / 3000];
        project.clips.push_back(clip);
    }
    editor.setProject(project);

    for (auto _ : state) {
        editor.deletePickedMedia(picked, {});
        // The check and the undo stay off the clock. The undo brings the picked assets back for
        // the next pass, which would otherwise time a deletion with nothing left to delete.
        state.PauseTiming();
        if (editor.project().assets.size() != 4000u) state.SkipWithError("the picked assets did not go");
        editor.undo();
        state.ResumeTiming();
    }
    // Read after the last undo, so these show the restored project, not the one left by a
    // deletion.
    state.counters["assets"] = static_cast<double>(editor.project().assets.size());
    state.counters["clips"] = static_cast<double>(editor.project().clips.size());
}
// A fixed count also bounds the untimed undos, which the library would not see when choosing a
// count from measured time.
BENCHMARK(BM_DeletePickedMedia)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace lumivane
