// An export started the moment a project with sound opens, by each way there is of starting one: the
// queued exports of a scripted launch, the tool server's export and the export sheet.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/tools/ToolTestSupport.h"
#include "app/export/ExportSheet.h"
#include "editor/launch/LaunchTestSupport.h"
#include "export/ExportQueue.h"
#include "media/MediaStore.h"
#include "platform/av/MediaFile.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;

using ExportAtOpening = LaunchMediaTest;

// What one way of exporting started: the editor whose queue runs the exports, what keeps it, and the
// files asked for, each with sound.
struct Started {
    EditorModel* editor = nullptr;
    std::shared_ptr<void> keep;
    std::vector<fs::path> files;
};

TEST_F(ExportAtOpening, EveryWayOfStartingAnExportKeepsTheSoundOfMediaStillOpening) {
    const fs::path out = home / "out";
    fs::create_directory(out);
    // A half-second clip with a tone: its picture on V1, its sound on A1.
    Project project = movieProject(0.5);
    project.exportDir = out.string();

    // Whether the media was still being opened when the first export was queued: each way is taken
    // before the project's files are open, else it would show nothing.
    bool queued = false, stillOpening = false;
    auto watch = [&](EditorModel& editor) {
        queued = stillOpening = false;
        QObject::connect(&editor.exports(), &ExportQueue::itemsChanged, [&queued, &stillOpening, &editor] {
            if (queued || editor.exports().items().empty()) return;
            queued = true;
            stillOpening = !editor.media().opening.empty();
        });
    };

    struct Way {
        const char* name;
        std::function<Started()> start;
    };
    const Way ways[] = {
        {"--queue-exports at launch",
         [&] {
             const auto file = home / "Sound.lumi";
             EXPECT_TRUE(writeProjectFile(file, project, SavedDocument::Style::document).ok());
             std::shared_ptr<EditorModel> editor = launch({"lumivane", "--open", file.string(), "--queue-exports", out.string()});
             watch(*editor);  // the launch routine opens the file at a later turn of the loop
             return Started{editor.get(), editor, {out / "queued_4k.mp4", out / "queued.wav"}};
         }},
        {"the tool server's export",
         [&] {
             auto tools = std::make_shared<ToolFixture>();
             watch(*tools->editor);
             tools->load(project);
             auto call = std::make_shared<Task<MCPToolOutcome>>(
                 tools->server->call("export", {{"name", "tool"}}, tools->editor.get(), std::nullopt, nullptr));
             return Started{tools->editor.get(), std::make_shared<std::pair<std::shared_ptr<ToolFixture>, decltype(call)>>(tools, call),
                            {out / "tool.mp4"}};
         }},
        {"the export sheet",
         [&] {
             std::shared_ptr<EditorModel> editor = makeEditor();
             watch(*editor);
             Project named = project;
             named.exportName = "sheet";
             editor->load(named, std::nullopt, false);
             ExportSheet sheet(*editor);
             sheet.prepare();
             sheet.startExport();
             return Started{editor.get(), editor, {out / "sheet.mp4"}};
         }},
    };

    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const Started started = way.start();
        ASSERT_TRUE(runUntil([&] { return queued; }));
        EXPECT_TRUE(stillOpening) << "the media was open before the export was asked for";
        const auto& items = started.editor->exports().items();
        ASSERT_TRUE(runUntil(
            [&] {
                return items.size() == started.files.size() &&
                       std::all_of(items.begin(), items.end(), [](const auto& item) { return item.status.finished(); });
            },
            300000));
        for (const auto& item : items) EXPECT_EQ(item.status.kind, ExportQueue::Status::Kind::done) << item.status.message;
        for (const fs::path& file : started.files) {
            const auto probed = av::probeMediaFile(file.string());
            if (!probed.ok()) {
                ADD_FAILURE() << file << ": " << probed.error().message;
                continue;
            }
            const auto sound = std::find_if(probed->tracks.begin(), probed->tracks.end(),
                                            [](const av::TrackInfo& t) { return t.type == av::TrackType::audio; });
            if (sound == probed->tracks.end()) {
                ADD_FAILURE() << file << " has no sound";
                continue;
            }
            EXPECT_EQ(sound->codecName, file.extension() == ".wav" ? "pcm_s24le" : "aac") << file;
            EXPECT_EQ(sound->sampleRate, 48000) << file;
            EXPECT_EQ(sound->channels, 2) << file;
            EXPECT_NEAR(sound->range.duration, 0.5, 0.05) << file;
        }
    }
}

}  // namespace
}  // namespace lumivane::testsupport
