#pragma once

#include "model/Enums.h"

namespace lumivane {

// An animated zoom over a clip: the points are clip seconds (from the clip's start).
struct ZoomMove {
    using Mode = ZoomMode;  // stored as "in", "inOut", "out"

    Mode mode = Mode::zoomIn;
    double p1 = 0;  // zoom-in ramp starts
    double p2 = 0;  // full zoom reached
    double p3 = 0;  // zoom-out ramp starts
    double p4 = 0;  // back to untransformed
    bool smooth = true;

    friend bool operator==(const ZoomMove&, const ZoomMove&) = default;
};

}  // namespace lumivane
