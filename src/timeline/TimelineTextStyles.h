#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace lumivane {

// The text styles of the timeline canvas, each font made once per thread on first use:
//
//   tickLabel   ruler tick labels         digits of one width, 10 pt regular     palette textFaint
//   markerName  marker names in the ruler  fixed pitch, 10 pt medium            palette text at 0.92
//   clipLabel   clip labels               10.5 pt semibold                      white at 0.95, dark copy below
//   bubble      drag bubble               digits of one width, 10.5 pt semibold  white
//   readout     playhead time label       digits of one width, 10 pt medium      white
//   hint        empty-timeline hint       11.5 pt regular                        palette hint
//   caption     caption block text        10.5 pt medium                         white at 0.92
//
// Text is placed by the top left of its line (as the timeline's measures are given), not by its baseline.
//
// Thread contract: any thread that paints into an image (the canvas paints clip labels on helper threads);
// a font returned is that thread's own, as one QFont may not be used by two threads at once.
namespace TimelineTextStyles {

const QFont& tickLabel();
const QFont& markerName();
const QFont& clipLabel();
const QFont& bubble();
const QFont& readout();
const QFont& hint();
const QFont& caption();

// (width, height) of one line of text in the font.
QSizeF measure(const QFont& font, const QString& text);
// Draws one line with its top left at `topLeft`.
void draw(QPainter& painter, const QFont& font, const QColor& color, const QString& text, QPointF topLeft);

}  // namespace TimelineTextStyles

}  // namespace lumivane
