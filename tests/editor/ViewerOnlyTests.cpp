// The full-screen viewer switch: it needs a main window, flips viewerOnly, has the window enter or leave
// the viewer, and afterwards brings the exact frame at the playhead back.
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <vector>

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

// The window system takes full screen away from the full-screen viewer (its own key, a message to the
// window): the viewer ends with it, on that window, as the switch would end it. Window states passed
// through on the way into full screen, other windows, and a viewer already off leave everything alone.
TEST_F(ViewerOnlyTest, FullScreenLeftByTheWindowSystemEndsTheViewer) {
    struct Case {
        const char* name;
        std::vector<Qt::WindowStates> states;  // what the window system gives the window, in turn
        bool otherWindow;                      // given to another window instead
        bool viewerOffFirst;                   // the viewer was switched off before
        bool ends;
    } cases[] = {
        {"full screen taken away", {Qt::WindowNoState}, false, false, true},
        {"maximised in its place", {Qt::WindowMaximized}, false, false, true},
        {"minimised, full screen kept for its return", {Qt::WindowMinimized}, false, false, false},
        {"passing through no state on its way in", {Qt::WindowNoState, Qt::WindowFullScreen}, false, false, false},
        {"another window leaves full screen", {Qt::WindowNoState}, true, false, false},
        {"the viewer was already off", {Qt::WindowNoState}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setObjectName("main");
        window.show();
        QWidget other;
        other.showFullScreen();
        ASSERT_TRUE(runUntil([&] { return window.windowHandle() && other.windowHandle(); }));

        EditorSetup setup;
        setup.fullScreenExitSettle = std::chrono::milliseconds(0);
        auto editor = makeEditor({"lumivane"}, std::move(setup));
        std::vector<std::pair<std::string, QWidget*>> calls;
        editor->enterViewerFullScreen = [&](QWidget* w) {
            calls.emplace_back("enter", w);
            w->showFullScreen();
        };
        editor->exitViewerFullScreen = [&](QWidget* w) { calls.emplace_back("exit", w); };
        editor->toggleViewerOnly();
        ASSERT_TRUE(editor->viewerOnly());
        QApplication::processEvents();
        ASSERT_TRUE(window.windowState() & Qt::WindowFullScreen);
        if (c.viewerOffFirst) editor->toggleViewerOnly();
        const std::size_t before = calls.size();

        QWidget& changed = c.otherWindow ? other : window;
        for (const Qt::WindowStates state : c.states) changed.windowHandle()->setWindowStates(state);
        // The window system's events, then the check that follows them once they have settled.
        QApplication::processEvents();
        QApplication::processEvents();

        using Calls = std::vector<std::pair<std::string, QWidget*>>;
        const Calls after(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end());
        EXPECT_EQ(editor->viewerOnly(), !c.ends && !c.viewerOffFirst);
        EXPECT_EQ(after, (c.ends ? Calls{{"exit", &window}} : Calls{}));
    }
}

}  // namespace
}  // namespace lumivane::testsupport
