#pragma once

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "platform/audio/HostClock.h"
#include "support/ProcessTime.h"

namespace lumivane::benchsupport {

// Runs the main thread's event loop for `seconds`: it sleeps until an event or a timer is due, as the
// program's own loop does, so that the figures count the program's work and not a benchmark polling it.
inline void runEventsFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(std::max(1, static_cast<int>(std::lround(seconds * 1000))), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

// Runs events until the process has used less than 5 % of a core in each of three seconds in a row (its
// background work done), or `limit` seconds have passed; whether it settled.
inline bool settle(double limit) {
    const double deadline = HostClock::steadyNow() + limit;
    int quietSeconds = 0;
    while (quietSeconds < 3 && HostClock::steadyNow() < deadline) {
        const double used = processSeconds();
        runEventsFor(1);
        quietSeconds = processSeconds() - used < 0.05 ? quietSeconds + 1 : 0;
    }
    return quietSeconds >= 3;
}

}  // namespace lumivane::benchsupport
