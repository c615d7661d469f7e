#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace lumivane::testsupport {

// Runs the main thread's event loop, `sliceMilliseconds` at a time, until done() holds or the time is
// up; false on time-out.
inline bool spinUntil(const std::function<bool()>& done, int milliseconds = 60000, int sliceMilliseconds = 20) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMilliseconds);
    }
    return true;
}

}  // namespace lumivane::testsupport
