#pragma once

#include <ctime>

namespace lumivane::benchsupport {

// Processor seconds used by every thread of the process so far: per-frame figures from it say what one
// core alone would take, whatever else the machine is doing.
inline double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor seconds used by the calling thread so far.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace lumivane::benchsupport
