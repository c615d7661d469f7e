/*
 * Holds the caller in a nested Qt event loop that either finish() or a single-shot timer ends; the
 * finished flag tells which of the two it was.
 */
#include "selfcheck/MainLoopWait.h"

#include <QEventLoop>
#include <QTimer>

namespace lumivane {

MainLoopWait::MainLoopWait() : loop_(std::make_unique<QEventLoop>()) {}

MainLoopWait::~MainLoopWait() = default;

void MainLoopWait::finish() {
    finished_ = true;
    loop_->quit();
}

bool MainLoopWait::wait(std::chrono::milliseconds limit) {
    // quit() does nothing to a loop that is not yet running, so an earlier finish() has to be
    // caught here, or the wait would last the full limit.
    if (finished_) return true;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, loop_.get(), &QEventLoop::quit);
    timer.start(limit);
    loop_->exec();
    return finished_;
}

void pauseMainLoop(std::chrono::milliseconds pause) {
    MainLoopWait wait;
    // Nothing calls finish() on this local object, so the timer alone ends the pause.
    wait.wait(pause);
}

// With no result to pass on, true stands for "ended", and has_value() tells that from a timeout.
bool awaitTask(MainTaskScope& scope, MainTask<void> task, std::chrono::milliseconds limit) {
    return awaitCompletion<bool>(
               [&](std::function<void(bool)> done) { scope.start(std::move(task), [done] { done(true); }); }, limit)
        .has_value();
}

}  // namespace lumivane
