#pragma once

#include <QFont>

namespace lumivane {

// Sizes in this program are given in interface points, which are device-independent pixels. Qt's
// point sizes follow the screen's logical resolution instead, so these helpers convert: a font of
// `size` here is drawn `size` device-independent pixels high on every screen.
//
// Thread contract: main thread only (they read the primary screen).

// The interface font (the application's font family) at `size` with `weight`.
QFont interfaceFont(double size, QFont::Weight weight = QFont::Normal);

// The fixed-pitch font for numbers that must not jump, such as running times.
QFont monospacedFont(double size, QFont::Weight weight = QFont::Normal);

// A proportional font whose figures all have one width (DejaVu Sans draws its digits so), for times and
// values that change under the pointer: letters keep their shapes, digits do not jump.
QFont monospacedDigitFont(double size, QFont::Weight weight = QFont::Normal);

}  // namespace lumivane
