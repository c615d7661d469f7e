#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>

#include "editor/EditorTestSupport.h"
#include "inspector/InspectorSection.h"
#include "inspector/InspectorView.h"
#include "inspector/ParamRow.h"
#include "support/Clips.h"
#include "support/ViewTestSupport.h"

namespace lumivane::testsupport {

// Lets the layouts settle: a change deep in the panel is laid out one level per round of posted events.
inline void settle() {
    for (int round = 0; round < 6; ++round) QApplication::processEvents();
}

// Types the text into the field as key presses (QTest types ASCII only; other characters are inserted
// as typed text).
inline void typeText(QLineEdit& field, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128) QTest::keyClick(&field, c.toLatin1());
        else field.insert(QString(c));
    }
}

// An editor with an inspector panel shown in an active window of its own.
class InspectorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        useTheme(AppTheme::dark);
        editor = makeEditor();
    }

    InspectorView& showView() {
        view = std::make_unique<InspectorView>(*editor);
        view->resize(320, 900);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return *view;
    }

    // An asset of the project, named.
    Uuid addAsset(Project& p, const std::string& name, double duration = 60) {
        MediaAsset a;
        a.id = Uuid::random();
        a.name = name;
        a.path = "/footage/" + name + ".mov";
        a.kind = MediaKind::video;
        a.endSecond = duration;
        a.width = 1920;
        a.height = 1080;
        a.fps = 30;
        a.hasAudio = true;
        p.assets.push_back(a);
        return a.id;
    }
    Uuid videoTrack(const Project& p, std::size_t i = 0) const { return p.videoTracks[i].id; }
    Uuid audioTrack(const Project& p, std::size_t i = 0) const { return p.audioTracks[i].id; }
    // A video clip and its linked sound.
    std::pair<Uuid, Uuid> addLinkedPair(Project& p, const Uuid& asset, double start, double duration) {
        const Uuid link = Uuid::random();
        Clip& v = addClip(p, videoTrack(p), ClipKind::video, start, duration, asset);
        v.linkID = link;
        const Uuid videoID = v.id;
        Clip& a = addClip(p, audioTrack(p), ClipKind::audio, start, duration, asset);
        a.linkID = link;
        return {videoID, a.id};
    }

    // Publishes the project (no undo step) and selects the clips.
    void use(const Project& p, UuidSet selection = {}) {
        editor->setProject(p);
        editor->select(std::move(selection));
    }

    const Clip& clipNamed(const Uuid& id) const { return *clip(editor->project(), id); }
    std::size_t undoSteps() const { return editor->history().undoStack().size(); }

    template <class Content>
    Content* content(const QString& title) const {
        InspectorSection* section = view ? view->section(title) : nullptr;
        return section ? dynamic_cast<Content*>(section->content()) : nullptr;
    }

    // Types into the row's field and presses Return.
    static void type(ParamRow& row, const QString& text) {
        QLineEdit* field = row.field();
        field->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        field->selectAll();
        typeText(*field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<InspectorView> view;
};

// Mouse events sent straight to a widget, at points that need not be whole pixels.
inline void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons held = Qt::LeftButton) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
inline void press(QWidget& widget, QPointF at) { mouse(widget, QEvent::MouseButtonPress, at); }
inline void moveTo(QWidget& widget, QPointF at) { mouse(widget, QEvent::MouseMove, at); }
inline void release(QWidget& widget, QPointF at) { mouse(widget, QEvent::MouseButtonRelease, at); }
inline void hover(QWidget& widget, QPointF at) { mouse(widget, QEvent::MouseMove, at, Qt::NoButton); }

}  // namespace lumivane::testsupport
