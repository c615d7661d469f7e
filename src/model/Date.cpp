/*
 * Reads the system clock as Unix seconds and shifts them to the 2001 reference.
 */
#include "model/Date.h"

#include <chrono>

namespace lumivane {

Date Date::now() {
    using namespace std::chrono;
    return fromUnixTime(duration<double>(system_clock::now().time_since_epoch()).count());
}

}  // namespace lumivane
