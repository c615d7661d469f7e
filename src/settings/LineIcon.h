#pragma once

#include <QPainterPath>
#include <QRectF>

#include <array>
#include <string_view>

namespace lumivane {

// The program's own line drawings, each on a grid of 16 × 16 units (origin top left, y down), scaled
// to the rectangle asked for: grid point (x, y) lands at (left + x × width / 16, top + y × height / 16).
// Glyph strokes them 1.3 wide with round caps and joins.
class LineIcon {
public:
    static constexpr std::array<std::string_view, 11> names{
        "cursorarrow", "scissors", "square.and.arrow.down", "eye", "eye.slash", "lock", "repeat",
        "arrow.left.and.right", "arrow.up.left.and.arrow.down.right", "arrow.down.right.and.arrow.up.left",
        "trash"};

    static bool contains(std::string_view name);

    // The icon's path in `rect`; an empty path for a name outside the set.
    static QPainterPath path(std::string_view name, const QRectF& rect);
};

}  // namespace lumivane
