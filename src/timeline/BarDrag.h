#pragma once

#include <optional>
#include <utility>

namespace lumivane {

// The parts of a bar's thumb: the start grip (left or top end), the body and the end grip (right or
// bottom end).
enum class BarZone { startGrip = 0, body = 1, endGrip = 2 };

// One drag of the zoom bar or the row scale bar, made at the drag's first change and dropped at its end.
// Lengths are points along the bar. The zoom bar records pps, scrollX and mirror; the row bar scrollY,
// rowHeight, length (the true thumb length, not raised to the drawn minimum), content (the canvas height
// it drew for), start and anchor (the content position at the middle of the visible rows, as fixed points
// and rows).
struct BarDrag {
    BarZone part = BarZone::body;
    double pps = 0;
    double scrollX = 0;
    double scrollY = 0;
    double rowHeight = 0;
    double length = 0;
    double content = 0;
    double start = 0;
    double mirror = 1;
    std::pair<double, double> anchor{0, 0};
};

// The part of a thumb from `start`, `length` long, that a position along the bar hits; none beyond 2
// points past either end. Each grip is a third of the thumb on thumbs under 42 points, else 14 points.
std::optional<BarZone> barZone(double position, double start, double length);

// The thumb's new start and end after its grip moved by `translation`. `part` 2 is the end grip, any other
// value the start grip. The grip grows the thumb at most to its end of the bar (`barLength`); the
// opposite edge moves the other way by `mirror` times as much and stops at its end of the bar; the length
// stays within [minLength, maxLength] (the growth is then the nearest that fits, found by halving).
std::pair<double, double> gripDrag(int part, double start, double end, double translation, double barLength,
                                   double minLength, double maxLength, double mirror);

// Where the playhead lies across the visible width (0 left edge, 1 right edge), turned into the factor by
// which the edge opposite the dragged grip moves so that the playhead keeps its place: F ÷ (1 − F) for the
// end grip with F in [0, 0.5], (1 − F) ÷ F for the start grip with F in [0.5, 1], otherwise 1.
double gripMirror(BarZone part, double playheadFraction);

}  // namespace lumivane
