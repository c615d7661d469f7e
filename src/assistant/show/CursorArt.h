#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace lumivane {

// The look of an agent's cursor, shared by the show's cursors and the parked ones of outside agents.
//
// Geometry, in points: the arrow's picture is an 18 × 24 box whose top-left corner is the cursor's
// point (the tip itself lies at (2, 2) in the box); the name tag is w × 16 at (10, 18) from that point,
// w being the name's width in the tag font, rounded up, plus 12.
//
// Thread contract: main thread only (the arrow cache and the fonts).

// The arrow in the colour, at `scale` device pixels per point (its device pixel ratio): the polygon
// filled over a black shadow at 0.55 blurred by 2.5 points and lying 1 point lower, edged by a white
// 1.3-point stroke with round joins. Made once per colour and scale. A null image when it cannot be
// made.
QImage cursorArrowImage(const QColor& color, double scale);

QFont cursorTagFont();
double cursorTagWidth(const QString& text);
// The tag's rectangle for a cursor at `at`, with the tag's width.
QRectF cursorTagRect(QPointF at, double width);
// The tag's fill: the cursor's colour 18 % of the way towards black.
QColor cursorTagColor(const QColor& cursor);
// The tag: its rounded fill and the text, white and centred.
void paintCursorTag(QPainter& painter, const QRectF& rect, const QColor& cursor, const QString& text);
// The arrow with its box's corner at `at`, scaled by `scale` about that corner.
void paintCursorArrow(QPainter& painter, QPointF at, double scale, const QImage& arrow);
// What the arrow may paint (its shadow included) for a cursor at `at`.
QRectF cursorArrowBounds(QPointF at);

}  // namespace lumivane
