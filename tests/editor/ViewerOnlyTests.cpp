// The full-screen viewer switch: it needs a main window, flips viewerOnly, has the window enter or leave
// the viewer, and afterwards brings the exact frame at the playhead back.
#include <QWidget>

#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "playback/PlaybackEngine.h"

namespace lumivane::testsupport {
namespace {

class ViewerOnlyTest : public EditorTest {};

TEST_F(ViewerOnlyTest, WithoutAMainWindowNothingHappens) {
    auto editor = makeEditor();
    int changes = 0;
    editor->enterViewerFullScreen = [&](QWidget*) { ++changes; };
    editor->toggleViewerOnly();
    EXPECT_FALSE(editor->viewerOnly());
    EXPECT_EQ(changes, 0);
}

TEST_F(ViewerOnlyTest, EntersAndLeavesThroughTheMainWindowThenSeeksExactly) {
    QWidget dialog(nullptr, Qt::Dialog);  // can't become main
    dialog.show();
    QWidget window;
    window.setObjectName("main");
    window.show();

    EditorSetup setup;
    setup.viewerSwitchSettle = std::chrono::milliseconds(10);
    auto editor = makeEditor({"lumivane"}, std::move(setup));
    editor->load(projectWithClip(10), std::nullopt, false);
    ASSERT_TRUE(runUntil([&] { return !editor->rebuildPending(); }));
    std::vector<std::pair<std::string, QWidget*>> calls;
    editor->enterViewerFullScreen = [&](QWidget* w) { calls.emplace_back("enter", w); };
    editor->exitViewerFullScreen = [&](QWidget* w) { calls.emplace_back("exit", w); };

    editor->toggleViewerOnly();
    EXPECT_TRUE(editor->viewerOnly());
    editor->playhead = 3.5;  // where the playhead stands when the viewer has settled
    ASSERT_TRUE(runUntil([&] { return editor->engine().targetTime() == 3.5; }));

    editor->toggleViewerOnly();
    EXPECT_FALSE(editor->viewerOnly());
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, QWidget*>>{{"enter", &window}, {"exit", &window}}));
}

}  // namespace
}  // namespace lumivane::testsupport
