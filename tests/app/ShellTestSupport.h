#pragma once

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include <memory>

#include "app/AppMenus.h"
#include "app/MainWindow.h"
#include "app/ShortcutDispatcher.h"
#include "editor/EditorTestSupport.h"
#include "settings/ShortcutStore.h"

namespace lumivane::testsupport {

// The shell around an editor of the test's own: the main window (shown and active, its timeline pane
// focused), its menus and the keyboard dispatcher, with a shortcut store over the test's preferences.
class ShellTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        keys = std::make_unique<ShortcutStore>(*prefs);
    }

    void makeShell(Project project = projectWithClip(10)) {
        editor = makeEditor();
        editor->load(std::move(project), std::nullopt, false);
        window = std::make_unique<MainWindow>(*prefs);
        menus = std::make_unique<AppMenus>(*window->menuBar(), *window, *editor, *keys,
                                           AppMenus::Shell{[this] { ++aboutShown; }, {}, [this] { ++settingsOpened; }, {}});
        ShortcutDispatcher::Hooks hooks{[this] { return window->timelinePane(); }, [this](QObject*, QEvent*) { return magicLocked; }};
        dispatcher = std::make_unique<ShortcutDispatcher>(*editor, *keys, hooks);
        dispatcher->install();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->timelinePane()->setFocus();
        ASSERT_TRUE(runUntil([&] { return !editor->rebuildPending(); }));
    }

    void TearDown() override {
        dispatcher.reset();
        menus.reset();
        window.reset();
        editor.reset();
    }

    // A key typed where the focus is, as the window system delivers it (shortcuts first).
    static void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    std::unique_ptr<ShortcutStore> keys;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<AppMenus> menus;
    std::unique_ptr<ShortcutDispatcher> dispatcher;
    bool magicLocked = false;
    int aboutShown = 0;
    int settingsOpened = 0;
};

}  // namespace lumivane::testsupport
