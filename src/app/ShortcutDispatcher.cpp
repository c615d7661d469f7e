/*
 * Turns application-wide key events into editor commands. Qt sends a ShortcutOverride and then a
 * KeyPress for a key, and eventFilter asks route afresh about both, so no decision is stored
 * between them. A taken override is accepted and stops there; the press then goes on to its
 * receiver, or ends in the Escape branch, the focused view's delete or performShortcut.
 * ShortcutStore maps combinations to actions, the hooks supply the canvas and the lock, and the
 * remembered editor window is the one member that route writes.
 */
#include "app/ShortcutDispatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

#include "app/FocusedEditing.h"
#include "editor/DragPayload.h"
#include "editor/EditorModel.h"
#include "model/Gaps.h"
#include "model/ProjectQueries.h"
#include "settings/KeyCombo.h"
#include "settings/ShortcutStore.h"

namespace lumivane {

namespace {

// The groups that route carries out even when the combination has its command flag set.
bool isPlaybackOrTools(ShortcutAction action) {
    const ShortcutGroup g = group(action);
    return g == ShortcutGroup::playback || g == ShortcutGroup::tools;
}

// Goes by the attribute and not by the widget's class; no focus widget counts as no text.
bool isTextObject(const QWidget* widget) { return widget && widget->testAttribute(Qt::WA_InputMethodEnabled); }

}  // namespace

ShortcutDispatcher::ShortcutDispatcher(EditorModel& model, ShortcutStore& keys, Hooks hooks, QObject* parent)
    : QObject(parent), model_(model), keys_(keys), hooks_(std::move(hooks)) {}

// qApp is null once the application object is gone, and then there is no filter left to remove.
ShortcutDispatcher::~ShortcutDispatcher() {
    if (installed_ && qApp) qApp->removeEventFilter(this);
}

// Without an application installed_ stays false, so a later call can still put the filter in
// place.
void ShortcutDispatcher::install() {
    if (installed_ || !qApp) return;
    installed_ = true;
    qApp->installEventFilter(this);
}

ShortcutDispatcher::Route ShortcutDispatcher::route(QObject* receiver, QKeyEvent& event) {
    QWidget* keyWindow = QApplication::activeWindow();
    if (!keyWindow) return Route::pass;
    // Tested ahead of the text focus, so a recorder or lock also holds back a key while a text
    // field has the focus.
    if (keys_.recording() || (hooks_.locked && hooks_.locked(receiver, &event))) return Route::withhold;

    const auto combo = KeyCombo::fromEvent(event);
    if (isTextObject(QApplication::focusWidget()))
        return combo && keys_.isPlainMenuKey(*combo) ? Route::typeIntoText : Route::pass;

    // A canvas whose window is hidden does not replace the remembered window. The QPointer clears
    // itself when that window is destroyed, and the next line then passes the key.
    if (QWidget* canvas = hooks_.timelineCanvas ? hooks_.timelineCanvas() : nullptr; canvas && canvas->window()->isVisible())
        editorWindow_ = canvas->window();
    if (!editorWindow_ || editorWindow_ != keyWindow) return Route::pass;
    // A modal dialog over it, or an open menu (which takes the arrows and letters itself).
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return Route::pass;

    // Masks out the other flags, such as the keypad's, so that they do not count as held:
    // Shift+Escape has a modifier here, a key with just the keypad flag has none.
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Decided before the store is asked, so no combination bound to Escape is looked up here.
    if (event.key() == Qt::Key_Escape) return held ? Route::pass : Route::escape;
    if (!combo) return Route::pass;
    const auto action = keys_.action(*combo);
    if (!action) return Route::pass;
    if (isPlaybackOrTools(*action)) return Route::perform;
    // Passing leaves the override unaccepted, which is what lets a menu's QAction match the key.
    return combo->command ? Route::pass : Route::perform;
}

// Looks the action up again on the press, because route returns only the kind of decision. Empty
// when the event makes no combination or nothing is bound to it.
std::optional<ShortcutAction> ShortcutDispatcher::actionFor(const QKeyEvent& event) const {
    const auto combo = KeyCombo::fromEvent(event);
    return combo ? keys_.action(*combo) : std::nullopt;
}

bool ShortcutDispatcher::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Route decided = route(watched, *key);
    // False lets the event travel on to its receiver as if this filter were not there.
    if (decided == Route::pass) return false;
    if (type == QEvent::ShortcutOverride) {
        // The key is ours (or the text field's, the recorder's, the show's): no QAction takes it.
        event->accept();
        // Ends the delivery, so the receiver never sees this override; the KeyPress still follows.
        return true;
    }
    switch (decided) {
    // The menus already lost the key at the override, so the press can simply continue to the
    // recorder, the lock or the text field.
    case Route::withhold:
    case Route::typeIntoText: return false;
    case Route::escape:
        // One Escape does one thing: leaving the full-screen viewer keeps the selections and the
        // tool, and a second Escape then clears them.
        if (model_.viewerOnly()) {
            model_.toggleViewerOnly();
        } else {
            model_.setSelection({});
            model_.setMediaSelection({});
            model_.setFolderSelection({});
            model_.setIncomingSelection({});
            model_.setTool(Tool::move);
        }
        return true;
    case Route::perform:
        if (const auto action = actionFor(*key)) {
            // Delete in a view that deletes what it shows picked (the timeline) goes to that view, so that
            // it never deletes what happens to be picked in the library.
            QWidget* focus = QApplication::focusWidget();
            if (*action == ShortcutAction::delete_ && canPerformEditAction(EditAction::delete_, focus))
                performEditAction(EditAction::delete_, focus);
            else
                performShortcut(*action, model_);
        }
        // The press is eaten whichever branch ran, so that the focused widget does not act on it
        // too.
        return true;
    case Route::pass: break;
    }
    return false;
}

// Maps each action to its call on the model. Toggles read the present state and set its opposite.
void ShortcutDispatcher::performShortcut(ShortcutAction action, EditorModel& m) {
    const double fps = m.project().fps;
    // The length of one frame in seconds: 0.04 at 25 fps.
    const double frame = 1 / fps;
    switch (action) {
    case ShortcutAction::new_: m.newDocument(); break;
    case ShortcutAction::open: m.showOpenPanel(); break;
    case ShortcutAction::save: m.save(); break;
    case ShortcutAction::saveAs: m.saveAs(); break;
    case ShortcutAction::importMedia: m.showImportPanel(); break;
    case ShortcutAction::export_: m.setShowExport(true); break;
    case ShortcutAction::undo: m.undo(); break;
    case ShortcutAction::redo: m.redo(); break;
    case ShortcutAction::playPause:
        if (m.isPlaying())
            m.pause();
        else
            m.play();
        break;
    case ShortcutAction::stepBack: m.seek(m.playhead - frame); break;
    case ShortcutAction::stepForward: m.seek(m.playhead + frame); break;
    case ShortcutAction::previousEdit: {
        const std::vector<double> times = editTimes(m.project());
        // Half a frame of margin keeps an edit under the playhead from being found again. At 25
        // fps with the playhead at 2.0 and edits at 0, 2 and 3.5, the limit is 1.98 and the search
        // from the back lands on 0. It relies on the times being in ascending order; with no
        // earlier edit the playhead stays.
        const double before = m.playhead - 0.5 / fps;
        const auto last = std::find_if(times.rbegin(), times.rend(), [&](double t) { return t < before; });
        if (last != times.rend()) m.seek(*last);
        break;
    }
    case ShortcutAction::nextEdit: {
        const std::vector<double> times = editTimes(m.project());
        // The mirror image: from 2.0 at 25 fps the limit is 2.02, so the edit at 2 is skipped and
        // 3.5 is taken.
        const double after = m.playhead + 0.5 / fps;
        const auto next = std::find_if(times.begin(), times.end(), [&](double t) { return t > after; });
        if (next != times.end()) m.seek(*next);
        break;
    }
    case ShortcutAction::goToStart: m.seek(0); break;
    case ShortcutAction::goToEnd: m.seek(duration(m.project())); break;
    case ShortcutAction::loop: m.setLoop(!m.loop()); break;
    case ShortcutAction::fullScreenViewer: m.toggleViewerOnly(); break;
    case ShortcutAction::selectTool: m.setTool(Tool::move); break;
    case ShortcutAction::cutTool: m.setTool(Tool::cut); break;
    case ShortcutAction::split: m.splitAtPlayhead(); break;
    case ShortcutAction::addDissolve: m.addDissolve(); break;
    case ShortcutAction::detachAudio: m.detachAudio(); break;
    case ShortcutAction::duplicate: m.duplicate(); break;
    case ShortcutAction::freezeFrame: m.freezeFrame(2.0); break;
    case ShortcutAction::reverse: m.reverse(); break;
    case ShortcutAction::copyGrade: m.copyGrade(); break;
    case ShortcutAction::pasteGrade: m.pasteGrade(); break;
    // Plain and ripple deletion share one call and differ in the flag, as do the two trims below
    // (true for the start).
    case ShortcutAction::delete_: m.deleteSelection(false); break;
    case ShortcutAction::rippleDelete: m.deleteSelection(true); break;
    case ShortcutAction::rippleTrimStart: m.rippleTrimToPlayhead(true); break;
    case ShortcutAction::rippleTrimEnd: m.rippleTrimToPlayhead(false); break;
    case ShortcutAction::addText: m.addAtPlayhead(DragPayload::text()); break;
    case ShortcutAction::revealInMedia: m.revealInMedia(); break;
    case ShortcutAction::addMarker: m.addMarker(); break;
    case ShortcutAction::setIn: m.setInAtPlayhead(); break;
    case ShortcutAction::setOut: m.setOutAtPlayhead(); break;
    case ShortcutAction::clearInOut: m.clearInOut(); break;
    case ShortcutAction::zoomIn: m.zoomIn(); break;
    case ShortcutAction::zoomOut: m.zoomOut(); break;
    case ShortcutAction::zoomToFit: m.zoomToFit(); break;
    case ShortcutAction::snapping: m.setSnapping(!m.snapping()); break;
    case ShortcutAction::sticky: m.setSticky(!m.sticky()); break;
    case ShortcutAction::skimming: m.setSkimming(!m.skimming()); break;
    case ShortcutAction::audioScrubbing: m.setAudioScrub(!m.audioScrub()); break;
    }
}

}  // namespace lumivane
