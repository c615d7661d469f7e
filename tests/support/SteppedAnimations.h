#pragma once

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>

namespace lumivane::testsupport {

// Drives every Qt animation of the process by a clock that moves only when the test steps it, so an
// animation's course is checked without waiting for real time. Installed while it lives.
class SteppedAnimations : public QAnimationDriver {
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }

    qint64 elapsed() const override { return now_; }
    // Moves the clock on and lets the animations take the new time. Animations started since the last
    // step join first (Qt lets them join through queued calls, two deep).
    void step(int milliseconds) {
        for (int depth = 0; depth < 3; ++depth) QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        now_ += milliseconds;
        advanceAnimation();
    }
    // A frame's tick without the clock moving.
    void advance() override { advanceAnimation(); }

protected:
    // Qt counts the driver's time from its start, as its own drivers do.
    void start() override {
        now_ = 0;
        QAnimationDriver::start();
    }

private:
    qint64 now_ = 0;
};

}  // namespace lumivane::testsupport
