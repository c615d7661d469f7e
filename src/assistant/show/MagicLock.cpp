/*
 * Holds user input back from one window while a lock is engaged, leaving a few ways through. An
 * application-wide event filter reduces each input event to a small record, a judge rates it as
 * pass, stop or blocked, and the handler runs the matching callback and decides whether the event
 * is swallowed. Filters stand in a shared list from construction until they disengage. The static
 * verdict calls read that list to tell how an event would be rated, without running a callback.
 */
#include "assistant/show/MagicLock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

#include "assistant/show/MagicAnchors.h"

namespace lumivane {

namespace {

// The keypad flag is left out, so it cannot upset the exact comparisons made with the held
// modifiers.
constexpr Qt::KeyboardModifiers judgedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Releases and moves are not judged, so a press made before the lock still gets its release.
// Context menu events are handled apart, in eventFilter().
bool judgedType(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
        case QEvent::TouchBegin:
        case QEvent::TabletPress: return true;
        default: return false;
    }
}

// The widget an event is for: the receiver itself, or the top-level widget a window belongs to.
QWidget* widgetOf(QObject* receiver) {
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget;
    if (auto* window = qobject_cast<QWindow*>(receiver))
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) return top;
    return nullptr;
}

// Kept in order of engagement. The pointers are raw, so a filter has to leave the list before it
// is freed.
std::vector<MagicLockFilter*>& engagedFilters() {
    static std::vector<MagicLockFilter*> filters;
    return filters;
}

}  // namespace

std::optional<MagicLock::Event> MagicLock::Event::from(QObject* receiver, QEvent* event) {
    if (!judgedType(event->type())) return std::nullopt;
    QWidget* widget = widgetOf(receiver);
    Event out;
    out.window = widget ? widget->window() : nullptr;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            out.kind = mouse->button() == Qt::LeftButton    ? Kind::leftPress
                       : mouse->button() == Qt::RightButton ? Kind::rightPress
                                                            : Kind::otherPress;
            // A widget's mouse position is local, so its offset in the window is added: a press at
            // (5, 5) in a widget at (300, 10) becomes (305, 15), comparable with the anchors'
            // rectangles.
            out.position = widget ? QPointF(widget->mapTo(out.window, QPointF(0, 0))) + mouse->position()
                                  : mouse->position();
            out.modifiers = mouse->modifiers();
            return out;
        }
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            const auto* key = static_cast<QKeyEvent*>(event);
            out.kind = Kind::key;
            out.key = key->key();
            out.modifiers = key->modifiers();
            // Qt sends this event ahead of the key press itself, so the flag lets the handler tell
            // the two apart.
            out.shortcutOverride = event->type() == QEvent::ShortcutOverride;
            return out;
        }
        case QEvent::Wheel:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            out.kind = Kind::gesture;
            return out;
        default:
            return std::nullopt;
    }
}

MagicLock::Verdict magicLockVerdict(const MagicLock::Event& event, const QWidget* host, bool allowSpace) {
    using MagicLock::Verdict;
    using Kind = MagicLock::Event::Kind;
    if (!host) return Verdict::pass;
    // Input to other windows, such as dialogs, passes.
    if (!event.window || event.window != host) return Verdict::pass;
    if (event.kind == Kind::leftPress) {
        const std::optional<QRect> button = MagicAnchors::frame(QStringLiteral("magicButton"));
        const QPointF at = event.position;
        if (button && QRectF(*button).contains(at)) return Verdict::stop;
        // The top 50 points left of the button stay usable. With the button at x = 900, a press at
        // (400, 20) passes and one at (400, 60) is blocked. With no visible button, a host 1200
        // wide gives a limit of 1000.
        const double limit = button ? button->x() : host->width() - 200.0;
        if (at.y() < 50 && at.x() < limit) return Verdict::pass;
        return Verdict::blocked;
    }
    if (event.kind == Kind::key) {
        // Tested before the modifiers, so Escape stops whatever else is held.
        if (event.key == Qt::Key_Escape) return Verdict::stop;
        const Qt::KeyboardModifiers held = event.modifiers & judgedModifiers;
        // The match is exact: Ctrl+Q passes, Ctrl+Shift+Q is blocked. On macOS Qt reports the
        // Command key as ControlModifier.
        if (held == Qt::ControlModifier && (event.key == Qt::Key_Q || event.key == Qt::Key_H || event.key == Qt::Key_M))
            return Verdict::pass;
        if (allowSpace && held == Qt::NoModifier && event.key == Qt::Key_Space) return Verdict::pass;
        return Verdict::blocked;
    }
    return Verdict::blocked;
}

MagicLockFilter::MagicLockFilter(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {
    // The filter works from here on, so the application object must exist before a filter is made.
    qApp->installEventFilter(this);
    engagedFilters().push_back(this);
}

MagicLockFilter::MagicLockFilter(Judge judge, std::function<void()> onStop, std::function<void()> onBlocked,
                                 QObject* parent)
    : MagicLockFilter(handling(judge, std::move(onStop), std::move(onBlocked)), parent) {
    // The handler was built from a copy, so the judge can still be moved here, where verdict()
    // asks it without setting off the callbacks.
    judge_ = std::move(judge);
}

MagicLockFilter::~MagicLockFilter() { disengage(); }

bool MagicLockFilter::engaged() { return !engagedFilters().empty(); }

// None means that no filter is engaged; pass means that every engaged one lets the event by. A
// filter made from a bare handler has no judge to ask and counts as blocked. A judge must not
// engage or disengage filters, as the list is being walked.
std::optional<MagicLock::Verdict> MagicLockFilter::verdict(const MagicLock::Event& event) {
    if (engagedFilters().empty()) return std::nullopt;
    for (const MagicLockFilter* filter : engagedFilters()) {
        const MagicLock::Verdict v = filter->judge_ ? filter->judge_(event) : MagicLock::Verdict::blocked;
        if (v != MagicLock::Verdict::pass) return v;
    }
    return MagicLock::Verdict::pass;
}

std::optional<MagicLock::Verdict> MagicLockFilter::verdict(QObject* receiver, QEvent* event) {
    if (engagedFilters().empty()) return std::nullopt;
    const std::optional<MagicLock::Event> judged = MagicLock::Event::from(receiver, event);
    // What the filters let by unjudged passes.
    if (!judged || !judged->window) return MagicLock::Verdict::pass;
    return verdict(*judged);
}

void MagicLockFilter::disengage() {
    // Makes a second call harmless, as when the destructor follows retire().
    if (!judging_) return;
    judging_ = false;
    auto& filters = engagedFilters();
    filters.erase(std::remove(filters.begin(), filters.end(), this), filters.end());
    if (qApp) qApp->removeEventFilter(this);
}

void MagicLockFilter::retire() {
    disengage();
    // Deletion waits for the event loop, so a handler may retire the filter that is running it.
    deleteLater();
}

MagicLockFilter::Judge MagicLockFilter::judging(QPointer<QWidget> host, bool allowSpace) {
    // The host is held weakly: once it is destroyed the verdict is pass, and the lock holds
    // nothing back.
    return [host, allowSpace](const MagicLock::Event& e) { return magicLockVerdict(e, host.data(), allowSpace); };
}

MagicLockFilter::Handler MagicLockFilter::handling(Judge judge, std::function<void()> onStop,
                                                   std::function<void()> onBlocked) {
    return [judge = std::move(judge), onStop = std::move(onStop), onBlocked = std::move(onBlocked)](const MagicLock::Event& e) {
        switch (judge(e)) {
            case MagicLock::Verdict::pass: return false;
            case MagicLock::Verdict::stop:
                // One Escape press arrives as an override and then as a key press. Both are
                // swallowed, but only the second runs the callback, which would otherwise run
                // twice.
                if (!e.shortcutOverride && onStop) onStop();
                return true;
            case MagicLock::Verdict::blocked:
                if (!e.shortcutOverride && onBlocked) onBlocked();
                return true;
        }
        return false;
    };
}

MagicLockFilter::Handler MagicLockFilter::locking(QPointer<QWidget> host, bool allowSpace, std::function<void()> onStop,
                                                  std::function<void()> onBlocked) {
    return handling(judging(std::move(host), allowSpace), std::move(onStop), std::move(onBlocked));
}

bool MagicLockFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!judging_) return false;
    // Swallows the one menu request that belongs to a right press held back earlier.
    if (event->type() == QEvent::ContextMenu && swallowMenu_) {
        swallowMenu_ = false;
        return true;
    }
    const std::optional<MagicLock::Event> judged = MagicLock::Event::from(watched, event);
    if (!judged || !judged->window) return false;
    // The handler may end the filter's owner: keep what is needed on the stack.
    const Handler handler = handler_;
    // Tells after the handler has run whether this filter still exists, since a member is written
    // below.
    QPointer<MagicLockFilter> self(this);
    const bool swallow = handler(*judged);
    if (!swallow) return false;
    // An accepted override keeps Qt from firing a matching shortcut; the key then arrives as a
    // plain key press, which is judged in its turn.
    if (judged->shortcutOverride) event->accept();
    if (self && judged->kind == MagicLock::Event::Kind::rightPress) swallowMenu_ = true;
    return true;
}

}  // namespace lumivane
