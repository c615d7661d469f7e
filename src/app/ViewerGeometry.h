#pragma once

#include <QSizeF>

#include <optional>
#include <utility>

#include "model/Clip.h"

namespace lumivane {

// The arithmetic of the viewer's picture: its size in the area the viewer gives it, whether it needs
// scrolling, and where a dragged picture or title lands. Pure functions, table-tested.
namespace viewer_geometry {

struct PictureLayout {
    QSizeF size;        // the picture, in points
    bool scrolls = false;  // larger than the area by more than half a point on some axis
};

// Fit (no zoom): as large as the area allows with the project's aspect. Zoom z: z device pixels per
// project pixel on a screen of `backingScale` device pixels per point. A project height below 2 counts
// as 1.
PictureLayout picture(QSizeF area, double projectWidth, double projectHeight, std::optional<double> zoom,
                      double backingScale);

// Whether a frame of frameWidth × frameHeight can be shown in a surface of that size without being
// visibly stretched (aspects within 2 %).
bool matchesAspect(int frameWidth, int frameHeight, double surfaceWidth, double surfaceHeight);

// The start of a picture drag: the transform's offset, limited when the picture is enlarged.
std::pair<double, double> moveStart(const ClipTransform& transform);

// A picture clip dragged by (tx, ty) points from `start` in a picture of `picture` points, for a project
// of projectWidth × projectHeight pixels: snapped to the centre within 5 points on each axis, limited
// when enlarged, on whole project pixels. The transform stays absent when the result is the identity.
std::optional<ClipTransform> draggedTransform(const std::optional<ClipTransform>& transform,
                                              std::pair<double, double> start, double tx, double ty, QSizeF picture,
                                              double projectWidth, double projectHeight);

// A title dragged by (tx, ty) from `start`: each coordinate within 0 ... 1.
std::pair<double, double> draggedTitle(std::pair<double, double> start, double tx, double ty, QSizeF picture);

}  // namespace viewer_geometry
}  // namespace lumivane
