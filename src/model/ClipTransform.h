#pragma once

#include <optional>
#include <utility>

#include "model/ZoomMove.h"

namespace lumivane {

// Scale and position of a clip's picture, optionally animated by a zoom move.
struct ClipTransform {
    double scale = 1;  // 1 = fitted to the frame
    double x = 0;      // offset from the centre, fraction of the frame
    double y = 0;
    std::optional<ZoomMove> zoom;

    // Larger than the frame, so that the offsets are limited to keep the frame covered.
    bool isEnlarged() const { return scale > 1.001; }
    // (x, y), each limited to +-(scale - 1) / 2 when enlarged.
    std::pair<double, double> clampedOffset() const;
    // The transform in effect at clip second t, without a zoom move; none when it is the identity.
    std::optional<ClipTransform> effective(double t) const;

    friend bool operator==(const ClipTransform&, const ClipTransform&) = default;
};

}  // namespace lumivane
