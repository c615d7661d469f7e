#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace lumivane {

// The export sheet's field background, behind its menus, its folder button and its file-name field: a
// rounded rectangle (radius 8) filled with `fill`, outlined 1 pt inside its edge in the text colour at
// 85 % when focused, else ink at 5 %.
void paintSheetField(QPainter& painter, const QRectF& rect, const QColor& fill, bool focused);

// The menus and the folder button always draw their field unfocused (a click leaves no ring); reached
// with Tab, they show this ring instead: the accent colour, 1.5 pt, just inside the field's edge.
void paintSheetFieldKeyRing(QPainter& painter, const QRectF& rect);

// The field's fill at rest and hovered: the field colour, ink at the theme's hover opacity.
QColor sheetFieldFill();
QColor sheetFieldHoverFill();

}  // namespace lumivane
