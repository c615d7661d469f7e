#include "platform/dispatch/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace lumivane {

void runOnMain(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !work)
        return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void runOnMainAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !work)
        return;
    auto startTimer = [app, delay, work = std::move(work)]() mutable {
        QTimer::singleShot(delay, app, std::move(work));
    };
    // A timer belongs to the thread that starts it, so off the main thread hop over first.
    if (isMainThread())
        startTimer();
    else
        runOnMain(std::move(startTimer));
}

bool isMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace lumivane
