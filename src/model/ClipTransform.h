#pragma once

#include <optional>

#include "model/ZoomMove.h"

namespace lumivane {

// Scale and position of a clip's picture, optionally animated by a zoom move.
struct ClipTransform {
    double scale = 1;  // 1 = fitted to the frame
    double x = 0;      // offset from the centre, fraction of the frame
    double y = 0;
    std::optional<ZoomMove> zoom;

    friend bool operator==(const ClipTransform&, const ClipTransform&) = default;
};

}  // namespace lumivane
