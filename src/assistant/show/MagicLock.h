#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class QEvent;
class QWidget;

namespace lumivane {

// The editor lock while Magic works: each press, key and gesture in the editor window is let through,
// turned into a stop of all Magic work, or swallowed.
namespace MagicLock {

enum class Verdict { pass, stop, blocked };

inline const char* name(Verdict verdict) {
    switch (verdict) {
        case Verdict::pass: return "pass";
        case Verdict::stop: return "stop";
        case Verdict::blocked: return "blocked";
    }
    return "pass";
}

// One input event as the lock sees it, built from a QEvent (or by hand in checks).
struct Event {
    enum class Kind { leftPress, rightPress, otherPress, key, gesture };
    Kind kind = Kind::leftPress;
    const QWidget* window = nullptr;  // the top-level window it is for; none: no window of widgets
    QPointF position;                 // presses: in that window, origin top left
    int key = 0;                      // Qt::Key
    Qt::KeyboardModifiers modifiers;  // only Shift, Control, Alt and Meta are read
    bool shortcutOverride = false;    // the probe Qt sends before a key press may fire a shortcut

    // The event the lock judges, or none for events it lets by unjudged (releases, moves, drags, key
    // releases, modifier changes, paints...). Presses (double clicks too), key presses and their shortcut
    // probes, wheel, native gestures, gestures, touch and tablet presses. The receiver may be a widget or
    // the window of a top-level widget: Qt hands input to the window first and to its widgets after, and
    // the lock judges it at the first of them.
    static std::optional<Event> from(QObject* receiver, QEvent* event);
};

}  // namespace MagicLock

// The lock's rule for one event in the host window; the first that applies decides:
//   1 no host window, or 2 the event is not the host window's          pass
//   3 left press on the Magic button (anchor "magicButton")             stop
//   4 left press in the client's top 50 points, left of the Magic
//     button (without one, left of the width − 200)                     pass
//   5 any other left press                                              blocked
//   6 Escape, whatever the modifiers                                    stop
//   7 exactly Ctrl held (Caps Lock and the keypad flag not counted)
//     with Q, H or M                                                     pass
//   8 Space with no modifier, when space is allowed                     pass
//   9 any other key, 10 any other press or gesture                       blocked
// Reads only the anchor "magicButton" and the host's size.
MagicLock::Verdict magicLockVerdict(const MagicLock::Event& event, const QWidget* host, bool allowSpace);

// One application-wide event filter that hands every judged event to a handler, which answers whether to
// swallow it. A swallowed shortcut probe is accepted as well, so that no menu shortcut fires for that key
// (the key press itself then reaches the filter and is judged); after a swallowed right press the context
// menu it would open is swallowed too. Removes itself when destroyed.
//
// A filter made from a judge also tells others its verdict (`verdict`): the keyboard's own shortcut
// dispatcher carries out a key only when every engaged lock lets it pass (Space while a request is
// thought over), and holds back every other key, so the lock holds whatever order the application's
// filters were installed in, and what it lets pass reaches its command.
//
// Thread contract: main thread only.
class MagicLockFilter : public QObject {
public:
    using Handler = std::function<bool(const MagicLock::Event&)>;
    using Judge = std::function<MagicLock::Verdict(const MagicLock::Event&)>;

    explicit MagicLockFilter(Handler handler, QObject* parent = nullptr);
    // The verdict's filter: stop calls `onStop` (not for a shortcut probe) and swallows; blocked calls
    // `onBlocked` (when set; not for a probe either) and swallows; pass lets the event go on.
    MagicLockFilter(Judge judge, std::function<void()> onStop, std::function<void()> onBlocked = {},
                    QObject* parent = nullptr);
    ~MagicLockFilter() override;

    // Whether a lock judges input now.
    static bool engaged();
    // What the engaged locks make of an event for `receiver`: none when no lock is engaged or the event is
    // none a lock judges; pass when every lock lets it pass; else the first other verdict (a lock made
    // from a bare handler holds back whatever it judges).
    static std::optional<MagicLock::Verdict> verdict(QObject* receiver, QEvent* event);
    static std::optional<MagicLock::Verdict> verdict(const MagicLock::Event& event);
    // Stops judging at once and deletes itself later (it may be the caller, from a stop on Esc).
    void retire();

    // The lock's verdict for the host window (magicLockVerdict), none once the host is gone.
    static Judge judging(QPointer<QWidget> host, bool allowSpace);
    // The usual handler: `judging` with the callbacks of the judge's filter.
    static Handler locking(QPointer<QWidget> host, bool allowSpace, std::function<void()> onStop,
                           std::function<void()> onBlocked = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static Handler handling(Judge judge, std::function<void()> onStop, std::function<void()> onBlocked);
    void disengage();

    Handler handler_;
    Judge judge_;
    bool swallowMenu_ = false;
    bool judging_ = true;
};

}  // namespace lumivane
