#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

#include "settings/ShortcutAction.h"

class QKeyEvent;

namespace lumivane {

class ShortcutStore;

// Records the next key press as an action's new shortcut, and keeps the conflict note.
//
// start(action) ends any recording, sets the store's `recording` and puts an event filter on the
// application; the next key press anywhere (a lone modifier passes through, the recording waits for a
// real key) binds its combo to the action through ShortcutStore::assign, or, for Escape with any
// modifiers or a key without a character, binds nothing. Either way the recording ends and the press is
// consumed, so it neither runs a command nor reaches a text field. When the combo is taken from another
// action, the note "<combo> was <other>'s shortcut, so <other> no longer has it." shows for
// `noteDuration` (6 s), a newer note replacing it and starting the time again.
//
// stop() removes the filter and clears `recording`; the note stays. The Shortcuts tab stops its recorder
// when it hides or goes away.
//
// Thread contract: main thread only.
class ShortcutRecorder : public QObject {
    Q_OBJECT

public:
    explicit ShortcutRecorder(ShortcutStore& store, QObject* parent = nullptr);
    ~ShortcutRecorder() override;

    void start(ShortcutAction action);
    void stop();
    bool recording() const { return filtering_; }

    const std::optional<QString>& note() const { return note_; }
    void showNote(const QString& text);
    std::chrono::milliseconds noteDuration{6000};

    // The handling of one key press while recording: true when it was consumed.
    bool handleKey(const QKeyEvent& event);

signals:
    void noteChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShortcutStore& store_;
    bool filtering_ = false;
    std::optional<QString> note_;
    QTimer noteTimer_;
};

}  // namespace lumivane
