#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

namespace lumivane {

// The answer of an assistant run whose project was edited by something else (a tool call, a menu command)
// after the run had planned its edit: the run lands nothing, so that neither edit undoes the other.
inline constexpr const char* editChangedMeanwhileText =
    "Your edit changed while Local was working on it, so Local left it as it is. Ask again to work on the "
    "edit as it is now.";

// What Magic is doing right now, for every view and service that reacts to it: whether a Magic edit is
// under way on the live editor (`busy`), the progress line of that edit (`status`), the phase word of
// the work (`stage`) and what an outside agent's current tool call does (`activity`).
//
// The writers own the rules of when each field changes (the Magic run and show, the thinking overlay,
// the tool server); this object only holds the values, publishes them and clears `activity` a while
// after the last tool call of a burst.
//
//   busy      false  from a run's start until its result is applied, shown or dropped, or it is stopped
//   status    none   "Analyzing 3 of 8" while a run analyses its clips
//   stage     none   "Looking", "Analyzing", "Thinking" under the thinking overlay; "Editing" while the
//                    show plays edits without an agent's cursor. Any value means busy: splitters and
//                    other drag targets go inert while it is set.
//   activity  none   a short phrase for the tool call an outside agent is making ("reading the timeline")
//   showing   false  true while a show is current on the live editor (an outside agent's or a run's)
//
// Published state: each field has a getter, a setter and a signal emitted on every assignment (also of
// an equal value), as the editor's published state does.
//
// Thread contract: main thread only.
class MagicState : public QObject {
    Q_OBJECT

public:
    // How long a tool call's phrase stays up after the call.
    static constexpr std::chrono::milliseconds activityClearDelay{1500};

    // The program's one instance, made on first use.
    static MagicState& shared();

    explicit MagicState(QObject* parent = nullptr);

    bool busy() const { return busy_; }
    void setBusy(bool value);
    const std::optional<QString>& status() const { return status_; }
    void setStatus(std::optional<QString> value);
    const std::optional<QString>& stage() const { return stage_; }
    void setStage(std::optional<QString> value);
    const std::optional<QString>& activity() const { return activity_; }
    void setActivity(std::optional<QString> value);
    bool showing() const { return showing_; }
    void setShowing(bool value);

    // Counts the tool calls that set `activity`; only grows. Not published.
    int activityID() const { return activityID_; }

    // One tool call: counts it and shows its phrase. Returns the call's number, to hand to
    // clearActivityLater when the call is over.
    int noteActivity(QString phrase);

    // After `delay`, on the main thread: clears `activity` when `state` still exists and no tool call
    // has come since call number `id`. A newer call owns the phrase, so overlapping clears are harmless.
    static void clearActivityLater(QPointer<MagicState> state, int id,
                                   std::chrono::milliseconds delay = activityClearDelay);

signals:
    void busyChanged();
    void statusChanged();
    void stageChanged();
    void activityChanged();
    void showingChanged();

private:
    bool busy_ = false;
    std::optional<QString> status_;
    std::optional<QString> stage_;
    std::optional<QString> activity_;
    bool showing_ = false;
    int activityID_ = 0;
};

}  // namespace lumivane
