#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/EditorModel.h"
#include "platform/audio/AudioDevice.h"
#include "playback/PlaybackEngine.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {
namespace {

// Makes a self-test editor while the process would otherwise look for a sound device.
std::unique_ptr<EditorModel> editorWhereDevicesAreAskedFor() {
    const char* before = std::getenv("LUMIVANE_AUDIO");
    const std::string kept = before ? before : "";
    ::setenv("LUMIVANE_AUDIO", "portaudio", 1);
    auto editor = makeSelfTestEditor();
    if (before) ::setenv("LUMIVANE_AUDIO", kept.c_str(), 1);
    else ::unsetenv("LUMIVANE_AUDIO");
    return editor;
}

TEST(SelfTestEditor, NeverOpensAWindowNorSavesOnItsOwn) {
    const auto editor = editorWhereDevicesAreAskedFor();
    EXPECT_EQ(editor->autosaveTimer(), nullptr);
    EXPECT_EQ(editor->launchRoutine(), nullptr);
    EXPECT_TRUE(editor->project().clips.empty());
    // A silent output asked for, not one standing in for a device that could not be opened.
    EXPECT_EQ(editor->engine().device().kind(), AudioDevice::Kind::silent);
    EXPECT_FALSE(editor->engine().device().standsInForDevice());

    // An alert is answered with its Cancel button (one past the last when it has none); panels cancel.
    EditorDialogs& dialogs = editor->dialogs();
    LumivaneAlert alert;
    alert.addButton("Locate…");
    alert.addButton("Cancel");
    EXPECT_EQ(dialogs.runModal(alert), LumivaneAlert::secondButtonReturn);
    LumivaneAlert plain;
    plain.addButton("OK");
    EXPECT_EQ(dialogs.runModal(plain), LumivaneAlert::secondButtonReturn);
    EXPECT_EQ(dialogs.runLocatePanel({"Locate", "Locate", "a.mov", false, {}}), std::nullopt);
    EXPECT_EQ(dialogs.runOpenPanel(), std::nullopt);
    EXPECT_EQ(dialogs.runSavePanel("Untitled"), std::nullopt);
    EXPECT_TRUE(dialogs.runImportPanel().empty());
    EXPECT_EQ(dialogs.runFolderPanel("/"), std::nullopt);

    // Missing media reported on load asks, and the answer is "Not Now": nothing is located.
    Project project;
    MediaAsset gone;
    gone.id = Uuid::random();
    gone.kind = MediaKind::video;
    gone.path = "/nonexistent/gone.mov";
    project.assets.assign({gone});
    editor->load(project, std::nullopt, true);
    editor->showMissingMediaAlert();
    EXPECT_EQ(editor->missingAssets().size(), 1u);
}

}  // namespace
}  // namespace lumivane
