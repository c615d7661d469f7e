/*
 * Sizes the viewer's picture and turns drags, measured in points, into clip offsets and title
 * positions, keeping no state between calls. A picture drag takes two steps: moveStart gives the
 * offset at the press, and draggedTransform adds the movement to that start and then snaps, limits
 * and rounds the sum. Offsets and title positions are fractions of the picture, so point distances
 * are divided by its size; sizes that are zero, negative or NaN are answered before that division.
 */
#include "app/ViewerGeometry.h"

#include <algorithm>
#include <cmath>

namespace lumivane::viewer_geometry {

namespace {

constexpr double snapPoints = 5;
constexpr double aspectTolerance = 0.02;
constexpr double overflowAllowance = 0.5;

}  // namespace

PictureLayout picture(QSizeF area, double projectWidth, double projectHeight, std::optional<double> zoom,
                      double backingScale) {
    const double height = projectHeight < 2 ? 1 : projectHeight;
    const double aspect = projectWidth / height;
    // The negated comparison also catches NaN, which `aspect <= 0` would let through. The size
    // returned here is QSizeF's default, an invalid one, with `scrolls` false.
    if (!(aspect > 0) || !std::isfinite(aspect)) return {};
    const double scale = backingScale > 0 ? backingScale : 2;
    // Zoom 1 shows a 1920-pixel project at backing scale 2 as 960 points. Without zoom, an 800 ×
    // 600 area and a 16:9 project compare 1066.7 with 800, so the width is 800 and the height 450.
    double width = zoom ? projectWidth * *zoom / scale : std::min(area.height() * aspect, area.width());
    width = std::max(width, 0.0);
    const QSizeF size(width, width / aspect);
    // The allowance keeps a fitted picture from scrolling when width / aspect lands a hair above
    // the area's height by rounding.
    const bool fits =
        size.width() <= area.width() + overflowAllowance && size.height() <= area.height() + overflowAllowance;
    return {size, !fits};
}

bool matchesAspect(int frameWidth, int frameHeight, double surfaceWidth, double surfaceHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || !(surfaceWidth > 0) || !(surfaceHeight > 0)) return false;
    // A 1920 × 1080 frame in a 640 × 362 surface gives about 1.006 and matches; in 640 × 480 it
    // gives 1.33 and does not.
    const double ratio = (double(frameWidth) / frameHeight) / (surfaceWidth / surfaceHeight);
    return std::abs(ratio - 1) < aspectTolerance;
}

std::pair<double, double> moveStart(const ClipTransform& transform) {
    if (!transform.isEnlarged()) return {transform.x, transform.y};
    return transform.clampedOffset();
}

std::optional<ClipTransform> draggedTransform(const std::optional<ClipTransform>& transform,
                                              std::pair<double, double> start, double tx, double ty, QSizeF picture,
                                              double projectWidth, double projectHeight) {
    ClipTransform result = transform.value_or(ClipTransform{});
    if (!(picture.width() > 0) || !(picture.height() > 0)) return transform;
    double x = tx / picture.width() + start.first;
    double y = ty / picture.height() + start.second;
    // The snap is measured in points, so it feels the same at every picture size: in a picture
    // 1000 points wide, 0.004 is 4 points and becomes 0, while 0.006 stays.
    if (std::abs(x) * picture.width() < snapPoints) x = 0;
    if (std::abs(y) * picture.height() < snapPoints) y = 0;
    if (result.isEnlarged()) {
        // Scale 1.5 allows 0.25 of the picture each way. std::clamp needs a limit that is not
        // negative, so this relies on isEnlarged() being false for scales below 1.
        const double limit = (result.scale - 1) * 0.5;
        x = std::clamp(x, -limit, limit);
        y = std::clamp(y, -limit, limit);
    }
    const double width = std::max(projectWidth, 1.0), height = std::max(projectHeight, 1.0);
    // For a 1920-pixel width, 0.1234 is 236.9 pixels and is stored as 237 / 1920. Rounding comes
    // after the limit.
    result.x = std::round(x * width) / width;  // std::round takes halves away from zero
    result.y = std::round(y * height) / height;
    // A transform that was present also becomes absent once it is dragged back to the identity,
    // unless it carries a zoom.
    if (result.scale == 1 && result.x == 0 && result.y == 0 && !result.zoom) return std::nullopt;
    return result;
}

std::pair<double, double> draggedTitle(std::pair<double, double> start, double tx, double ty, QSizeF picture) {
    if (!(picture.width() > 0) || !(picture.height() > 0)) return start;
    return {std::clamp(tx / picture.width() + start.first, 0.0, 1.0),
            std::clamp(ty / picture.height() + start.second, 0.0, 1.0)};
}

}  // namespace lumivane::viewer_geometry
