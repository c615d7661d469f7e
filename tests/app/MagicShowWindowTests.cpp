// The agent show on the program's own main window: the editor lock's verdicts and the anchors' places.
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AppMenus.h"
#include "app/LumivaneApp.h"
#include "app/MainWindow.h"
#include "assistant/MagicState.h"
#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicLock.h"
#include "assistant/show/MagicShow.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"
#include "ShowWindowSupport.h"

namespace lumivane {
namespace {

using testsupport::ShowWindow;

MagicLock::Event click(const QWidget* window, QPointF at) {
    MagicLock::Event e;
    e.window = window;
    e.position = at;
    return e;
}
MagicLock::Event key(const QWidget* window, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    MagicLock::Event e;
    e.kind = MagicLock::Event::Kind::key;
    e.window = window;
    e.key = code;
    e.modifiers = modifiers;
    return e;
}

TEST_F(ShowWindow, TheTenScriptedEventsGetTheLocksVerdicts) {
    const double w = window->width(), h = window->height();
    const auto button = MagicAnchors::frame("magicButton");
    ASSERT_TRUE(button);
    ASSERT_GT(button->left(), 300);
    const QRectF b(*button);
    const std::vector<MagicLock::Event> events = {
        click(window, {w * 0.5, h - 120}),            // click timeline
        click(window, {w * 0.5, h * 0.5}),            // click viewer
        click(window, b.center()),                    // click Magic button
        click(window, {b.right() + 40, b.center().y()}),  // click Export
        click(window, {300, 15}),                     // click title strip
        key(window, Qt::Key_Space),
        key(window, Qt::Key_Delete),
        key(window, Qt::Key_Z, Qt::ControlModifier),
        key(window, Qt::Key_Q, Qt::ControlModifier),
        key(window, Qt::Key_Escape),
    };
    QStringList verdicts;
    for (const auto& event : events) verdicts << MagicLock::name(magicLockVerdict(event, window, true));
    EXPECT_EQ(verdicts.join(", ").toStdString(), "blocked, blocked, stop, blocked, pass, pass, blocked, blocked, pass, stop");
}

TEST_F(ShowWindow, WithAShowsFilterCtrlZLeavesTheUndoStackAlone) {
    EditorModel& editor = *app->editor();
    editor.commit([](Project& p) { p.clips.edit(0).gainDB = -5; });
    ASSERT_EQ(editor.history().undoStack().size(), 1u);
    MagicPlan plan{editor.project(), {}};
    plan.tasks.push_back({MagicEdit::gain(editor.project().clips[0].id, -5, -8), {}, 0});
    ASSERT_TRUE(MagicShow::play(editor, plan));
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.history().undoStack().size(), 1u);
    EXPECT_TRUE(MagicShow::current());
    // Escape stops the show and puts the project back as it was before it.
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(MagicShow::current());
    EXPECT_DOUBLE_EQ(editor.project().clips[0].gainDB, -5);
    EXPECT_EQ(editor.history().undoStack().size(), 1u);
    // Without the show Ctrl+Z undoes again.
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(editor.history().undoStack().empty());
}

TEST_F(ShowWindow, EveryAnchorSitsOnItsView) {
    QImage picture = window->grab().toImage();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    int shown = 0;
    std::vector<QString> keys = MagicAnchors::keys();
    for (const MediaAsset& asset : app->editor()->project().assets)
        keys.push_back(QString::fromStdString(asset.id.string()).toUpper());
    for (const QString& key : keys) {
        QWidget* view = MagicAnchors::view(key);
        const auto frame = MagicAnchors::frame(key);
        if (!frame) continue;
        ++shown;
        if (view) {
            EXPECT_EQ(view->window(), window) << key.toStdString();
            EXPECT_EQ(frame->topLeft(), view->mapTo(window, QPoint(0, 0))) << key.toStdString();
        }
        EXPECT_TRUE(window->rect().intersects(*frame)) << key.toStdString();
        painter.setPen(QPen(QColor(255, 80, 200), 2));
        painter.drawRect(QRectF(*frame).adjusted(1, 1, -1, -1));
        painter.fillRect(QRectF(frame->left() + 2, frame->top() + 2, 8 + key.size() * 6.5, 15), QColor(0, 0, 0, 180));
        painter.setPen(Qt::white);
        painter.drawText(QPointF(frame->left() + 5, frame->top() + 13), key);
    }
    painter.end();
    for (const char* key : {"magicButton", "library", "libraryList", "viewer", "inspector"})
        EXPECT_TRUE(MagicAnchors::frame(key)) << key;
    // Every library item answers through its list.
    for (const MediaAsset& asset : app->editor()->project().assets)
        EXPECT_TRUE(MagicAnchors::frame(QString::fromStdString(asset.id.string()).toUpper()));
    EXPECT_GE(shown, 11);
    EXPECT_FALSE(testsupport::saveScreen(picture, "show-anchors").empty());
}

}  // namespace
}  // namespace lumivane
