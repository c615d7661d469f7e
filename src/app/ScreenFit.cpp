#include "app/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace lumivane {

std::vector<QRect> ScreenSource::areas() const {
    if (availableAreas) return availableAreas();
    std::vector<QRect> found;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) found.push_back(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) found.push_back(screen->availableGeometry());
    return found;
}

QMargins ScreenSource::margins(const QWidget& window) const {
    if (frameMargins) return frameMargins(window);
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

namespace screen_fit {

QRect landingArea(const QRect& frame, const std::vector<QRect>& areas) {
    if (areas.empty()) return {};
    for (const QRect& area : areas)
        if (area.contains(frame.center())) return area;
    const QRect* best = &areas.front();
    long long bestOverlap = 0;
    for (const QRect& area : areas) {
        const QRect overlap = area.intersected(frame);
        const long long size = overlap.isEmpty() ? 0 : (long long)overlap.width() * overlap.height();
        if (size > bestOverlap) {
            bestOverlap = size;
            best = &area;
        }
    }
    return *best;
}

QRect fittedInto(const QRect& frame, const QRect& area) {
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
    return fitted;
}

}  // namespace screen_fit

namespace {

// How often and how long a shown window's frame margins are looked at: an X11 window manager may put its
// frame on without the window hearing of it.
constexpr int pollMilliseconds = 50;
constexpr int pollLimitMilliseconds = 10000;
// After a fit with the frame in place, how long the window manager is watched (it may still be placing
// the window and undo the fit) and how often the fit is made again in that time at most.
constexpr int settleMilliseconds = 1000;
constexpr int maxRefits = 5;

// Watches one window until its frame has been fitted with the window manager's margins in place.
class ScreenFitWatch : public QObject {
public:
    ScreenFitWatch(QWidget& window, ScreenFitMode mode, ScreenSource screens)
        : QObject(&window), window_(window), mode_(mode), screens_(std::move(screens)) {
        poll_.setInterval(pollMilliseconds);
        connect(&poll_, &QTimer::timeout, this, [this] {
            polled_ += pollMilliseconds;
            check();
        });
    }

    // Fits the window with the margins of now; false when there is no screen.
    bool apply() {
        const QMargins margins = screens_.margins(window_);
        const QRect frame = window_.geometry().marginsAdded(margins);
        const QRect area = screen_fit::landingArea(frame, screens_.areas());
        if (area.isEmpty()) return false;
        const QRect inside = (mode_ == ScreenFitMode::fill ? area : screen_fit::fittedInto(frame, area))
                                 .marginsRemoved(margins);
        const QSize minimum = window_.minimumSize();
        if (minimum.width() > inside.width() || minimum.height() > inside.height())
            window_.setMinimumSize(minimum.boundedTo(inside.size()));
        fitted_ = margins;
        if (!margins.isNull()) framedAt_ = polled_;
        if (window_.geometry() != inside) window_.setGeometry(inside);
        // The widget may keep a geometry the window never took: a window manager that places the window
        // while a resize is on its way reports its own place and size, and the widget can miss them, so
        // that asking it for what it believes it has sends nothing, or only a move. The window itself is
        // then given the geometry.
        if (QWindow* handle = shownHandle(); handle && handle->geometry() != inside) handle->setGeometry(inside);
        return true;
    }

    void watch() {
        window_.installEventFilter(this);
        if (window_.isVisible()) poll_.start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == &window_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
            if (type == QEvent::Show && !poll_.isActive()) poll_.start();
            // After the window system's event has been taken in, so that a new geometry sticks.
            QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
        }
        return false;
    }

    bool done() const { return done_; }
    // Ends the watch; the window is left as it is.
    void finish() {
        done_ = true;
        poll_.stop();
        window_.removeEventFilter(this);
        deleteLater();
    }

private:
    // New margins get a new fit. Once fitted with the frame in place, the fit is made again while the
    // window manager undoes it, for a short while; then the watch ends, leaving the window to the person.
    void check() {
        if (done_) return;
        const QMargins margins = screens_.margins(window_);
        if (margins != fitted_) {
            apply();
        } else if (margins.isNull()) {
            if (polled_ >= pollLimitMilliseconds) finish();  // no frame comes
        } else {
            if (!fits(margins) && refits_ < maxRefits) {
                ++refits_;
                apply();
            }
            if (polled_ - framedAt_ >= settleMilliseconds) finish();
        }
    }

    // The shown window's own handle, whose geometry is what the window system last reported or was
    // asked for; none while hidden.
    QWindow* shownHandle() const { return window_.isVisible() ? window_.windowHandle() : nullptr; }

    // Whether the window is fitted: the window itself fits, and the widget has its size.
    bool fits(const QMargins& margins) const {
        QRect geometry = window_.geometry();
        if (QWindow* handle = shownHandle()) {
            if (handle->size() != geometry.size()) return false;
            geometry = handle->geometry();
        }
        const QRect frame = geometry.marginsAdded(margins);
        const QRect area = screen_fit::landingArea(frame, screens_.areas());
        return mode_ == ScreenFitMode::fill ? frame == area : area.contains(frame);
    }

    QWidget& window_;
    const ScreenFitMode mode_;
    const ScreenSource screens_;
    QTimer poll_;
    int polled_ = 0;
    int framedAt_ = 0;
    int refits_ = 0;
    QMargins fitted_;
    bool done_ = false;
};

}  // namespace

bool fitToScreen(QWidget& window, ScreenFitMode mode, const ScreenSource& screens) {
    // A later fit replaces the one under way.
    for (QObject* child : window.children())
        if (auto* earlier = dynamic_cast<ScreenFitWatch*>(child)) earlier->finish();
    auto* watch = new ScreenFitWatch(window, mode, screens);
    if (!watch->apply()) {
        delete watch;
        return false;
    }
    watch->watch();
    return true;
}

bool screenFitPending(const QWidget& window) {
    for (QObject* child : window.children())
        if (auto* watch = dynamic_cast<ScreenFitWatch*>(child); watch && !watch->done()) return true;
    return false;
}

}  // namespace lumivane
