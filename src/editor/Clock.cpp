#include "editor/Clock.h"

#include <cmath>
#include <limits>

namespace lumivane {

void Clock::update(double time, double fps) {
    const double product = std::round(time * fps);
    if (std::isnan(product)) return;
    // 2^63 is exact as a double; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    std::int64_t frame;
    if (product >= limit) frame = std::numeric_limits<std::int64_t>::max();
    else if (product < -limit) frame = std::numeric_limits<std::int64_t>::min();
    else frame = static_cast<std::int64_t>(product);
    if (frame == frame_) return;
    frame_ = frame;
    emit frameChanged(frame);
}

}  // namespace lumivane
