#pragma once

#include <QWidget>

#include "settings/Palette.h"

class QPainter;

namespace lumivane {

// A miniature of the main window in one palette, for judging a theme before choosing it: a fixed
// arrangement of filled shapes (top bar, library with three rows, viewer with its play button,
// inspector lines, timeline with three lanes, three clips with their sound, a music clip and the
// playhead at 0.36 of the width), all sized as fractions of the area except the 2-high lines and the
// 1.5-wide playhead.
class ThemePreview : public QWidget {
    Q_OBJECT

public:
    explicit ThemePreview(const Palette& palette, QWidget* parent = nullptr);

    void setThemePalette(const Palette& palette);

    // Draws the miniature to fill `area`.
    static void paint(QPainter& painter, const QRectF& area, const Palette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette palette_;
};

}  // namespace lumivane
