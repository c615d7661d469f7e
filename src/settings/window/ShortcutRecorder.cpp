/*
 * Captures one key press from the whole application and hands it to the store as a binding.
 * start() writes the target action into the store and installs an application event filter;
 * eventFilter() picks out the presses, handleKey() turns one into a combo and assigns it, and
 * stop() undoes both halves of start(). The target lives in the store, which is what the filter
 * consults, while filtering_ only remembers whether the filter is installed.
 */
#include "settings/window/ShortcutRecorder.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "settings/KeyCombo.h"
#include "settings/ShortcutStore.h"

namespace lumivane {

namespace {

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Meta: case Qt::Key_Alt: case Qt::Key_AltGr:
    case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_Super_L: case Qt::Key_Super_R:
    case Qt::Key_Hyper_L: case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

}  // namespace

ShortcutRecorder::ShortcutRecorder(ShortcutStore& store, QObject* parent) : QObject(parent), store_(store) {
    noteTimer_.setSingleShot(true);
    connect(&noteTimer_, &QTimer::timeout, this, [this] {
        note_.reset();
        emit noteChanged();
    });
}

ShortcutRecorder::~ShortcutRecorder() { stop(); }

void ShortcutRecorder::start(ShortcutAction action) {
    stop();
    store_.setRecording(action);
    QCoreApplication::instance()->installEventFilter(this);
    filtering_ = true;
}

// Each half has its own check, so a repeated call, as from start() or the destructor, changes
// nothing.
void ShortcutRecorder::stop() {
    if (filtering_) QCoreApplication::instance()->removeEventFilter(this);
    filtering_ = false;
    if (store_.recording()) store_.setRecording(std::nullopt);
}

void ShortcutRecorder::showNote(const QString& text) {
    note_ = text;
    noteTimer_.start(noteDuration);
    emit noteChanged();
}

bool ShortcutRecorder::handleKey(const QKeyEvent& event) {
    const auto target = store_.recording();
    if (!target) return false;
    if (isModifierKey(event.key())) return false;
    if (const auto combo = KeyCombo::fromEvent(event)) {
        if (const auto loser = store_.assign(*combo, *target)) {
            const QString other = title(*loser);
            showNote(combo->displayText() + " was " + other + "'s shortcut, so " + other + " no longer has it.");
        }
    }
    stop();
    return true;
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && store_.recording()) {
        // Keep menu shortcuts from taking the press: it arrives as a key press to record.
        if (!isModifierKey(static_cast<QKeyEvent*>(event)->key())) {
            // Accepting is what makes Qt skip its shortcut matching and send the KeyPress;
            // returning true alone would only end the delivery.
            event->accept();
            return true;
        }
    }
    // Qt hands a key press to the native window object before the focused widget. Only the widget
    // delivery is recorded, so one press is handled once.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) return handleKey(*static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

}  // namespace lumivane
