/*
 * Reads the steady clock as fractional seconds; its epoch is arbitrary, so only differences mean
 * anything.
 */
#include "platform/audio/HostClock.h"

#include <chrono>

namespace lumivane {

double HostClock::steadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace lumivane
