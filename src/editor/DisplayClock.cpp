#include "editor/DisplayClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QObject>

#include <chrono>
#include <utility>

namespace lumivane {

namespace {

struct Seen {
    std::uint64_t timestamp = 0;  // on the display's clock
    std::uint64_t handedAt = 0;   // on this process's clock
};

std::optional<Seen>& latest() {
    static std::optional<Seen> seen;
    return seen;
}

DisplayClock::ProcessClock& processClockOverride() {
    static DisplayClock::ProcessClock clock;
    return clock;
}

bool carriesDisplayTime(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

class Observer : public QObject {
public:
    using QObject::QObject;

protected:
    // The window system hands input to a window first, its widgets after: read at the window, each
    // event is read once, and only input the display made (not events a part of the program sends).
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->isWindowType() && carriesDisplayTime(event->type()))
            if (const auto timestamp = static_cast<QInputEvent*>(event)->timestamp(); timestamp != 0)
                DisplayClock::observe(timestamp);
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void DisplayClock::watch() {
    static Observer* observer = nullptr;
    if (observer || !qApp) return;
    observer = new Observer(qApp);
    qApp->installEventFilter(observer);
}

void DisplayClock::observe(std::uint64_t timestamp) { latest() = Seen{timestamp, processNow()}; }

std::optional<std::uint64_t> DisplayClock::now() {
    const std::optional<Seen>& seen = latest();
    if (!seen) return std::nullopt;
    return seen->timestamp + (processNow() - seen->handedAt);
}

void DisplayClock::forget() { latest().reset(); }

void DisplayClock::setProcessClock(ProcessClock clock) { processClockOverride() = std::move(clock); }

std::uint64_t DisplayClock::processNow() {
    if (const auto& clock = processClockOverride()) return clock();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

}  // namespace lumivane
