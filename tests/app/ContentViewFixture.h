#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>

#include <memory>

#include "app/ContentView.h"
#include "app/MainToolbar.h"
#include "app/MainWindow.h"
#include "assistant/MagicState.h"
#include "editor/EditorTestSupport.h"
#include "settings/ShortcutStore.h"
#include "settings/Splitter.h"
#include "support/ViewTestSupport.h"

namespace lumivane::testsupport {

// The main window at 1480 × 940 with its content and toolbar over an editor of the test's own.
class ContentViewTest : public EditorTest {
protected:
    void make(QStringList arguments = {"lumivane"}, Project project = testsupport::projectWithClip(10),
              ScreenSource screens = {}) {
        editor = makeEditor();
        editor->load(std::move(project), std::nullopt, false);
        keys = std::make_unique<ShortcutStore>(*prefs);
        window = std::make_unique<MainWindow>(*prefs, nullptr, std::move(screens));
        content = new ContentView(*editor, *prefs, magic, ContentView::Hooks{[this] { ++settingsOpened; }, {}},
                                  std::move(arguments));
        window->installContent(content, content->timeline());
        toolbar = new MainToolbar(*editor, *prefs, *keys, new QWidget, MagicButton::Hooks{}, window.get());
        window->addToolBar(toolbar);
        window->resize(1480, 940);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        window.reset();
        keys.reset();
        editor.reset();
        testsupport::useTheme(AppTheme::dark);
    }

    // Drags a splitter's hit area by `delta` with the left button held.
    static void drag(Splitter& splitter, QPoint delta) {
        // The hit area follows the pane it resizes, so each step is aimed from where the drag began.
        QWidget* hit = splitter.hitArea();
        QWidget* window = hit->window();
        const QPoint start = hit->mapTo(window, hit->rect().center());
        QTest::mousePress(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, start));
        for (int step = 1; step <= 4; ++step) {
            const QPointF at = hit->mapFrom(window, QPointF(start) + QPointF(delta) * step / 4.0);
            QMouseEvent move(QEvent::MouseMove, at, hit->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(hit, &move);
        }
        QTest::mouseRelease(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, start + delta));
    }

    // A drop as the widget receives it (outside a real drag the application does not route one).
    static void deliver(QWidget& widget, QDropEvent& drop) { static_cast<QObject&>(widget).event(&drop); }

    MagicState magic;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<ShortcutStore> keys;
    std::unique_ptr<MainWindow> window;
    ContentView* content = nullptr;
    MainToolbar* toolbar = nullptr;
    int settingsOpened = 0;
};

}  // namespace lumivane::testsupport
