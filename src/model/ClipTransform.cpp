/*
 * Limits a clip's offsets and blends the whole transform toward the identity by the zoom move's
 * weight.
 */
#include "model/ClipTransform.h"

#include <algorithm>

namespace lumivane {

std::pair<double, double> ClipTransform::clampedOffset() const {
    if (!isEnlarged()) return {x, y};
    double h = (scale - 1) * 0.5;
    return {std::clamp(x, -h, h), std::clamp(y, -h, h)};
}

std::optional<ClipTransform> ClipTransform::effective(double t) const {
    auto [ox, oy] = clampedOffset();
    ClipTransform result{scale, ox, oy, std::nullopt};
    if (zoom) {
        double w = zoom->weight(t);
        // Scale 2 at weight 0.5 gives 1.5 with halved offsets, so they stay within the limit for
        // the blended scale.
        result = ClipTransform{w * (scale - 1) + 1, ox * w, oy * w, std::nullopt};
    }
    if (result.scale == 1 && result.x == 0 && result.y == 0) return std::nullopt;
    return result;
}

}  // namespace lumivane
