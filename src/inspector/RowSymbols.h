#pragma once

#include <QPainterPath>
#include <QRectF>

#include <string_view>

namespace lumivane {

// Line drawings of the row symbols the inspector's sections name and the program's shared glyph set
// does not hold (the grade, transition, title and caption rows: "sun.max", "timer", "textformat" …),
// each on a 16 × 16 grid scaled to the rectangle asked for, drawn as strokes except where a part is
// filled (`filled`).
//
// Pure: any thread.
struct RowSymbols {
    static bool contains(std::string_view name);
    // The strokes of `name` in `rect`; empty for a name outside the set.
    static QPainterPath strokes(std::string_view name, const QRectF& rect);
    // The filled parts of `name` in `rect` (most symbols have none).
    static QPainterPath filled(std::string_view name, const QRectF& rect);
};

}  // namespace lumivane
