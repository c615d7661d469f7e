#pragma once

#include <optional>
#include <string>
#include <string_view>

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

    // The preference that holds the mode of new zoom moves, as a mode's raw string.
    static constexpr std::string_view modePreference = "zoomMoveMode";
    // The mode a stored preference value stands for: "inOut" and "out" their modes, anything else zoomIn.
    static Mode defaultMode(const std::optional<std::string>& stored);
    // A move of the mode laid out over a clip of d seconds, smooth.
    static ZoomMove make(Mode mode, double d);

    // 0 (untransformed) to 1 (the full transform) at clip second t.
    double weight(double t) const;
    // Keeps the points inside 0...d and in order.
    void clamp(double d);
    // The clip second at which the move shows the full zoom.
    double fullZoomTime(double d) const;

    friend bool operator==(const ZoomMove&, const ZoomMove&) = default;
};

}  // namespace lumivane
