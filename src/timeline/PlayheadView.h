#pragma once

#include <QWidget>

namespace lumivane {

// The playhead laid over the timeline canvas: an 11-point-wide head with rounded top corners in the
// ruler, narrowing to a point at y 19, and a 1-point stem to the bottom, in the theme's accent colour.
// The canvas keeps it 16 points wide, as tall as itself, with its centre on the playhead's x; clicks pass
// through it to the canvas.
//
// Its left edge lies on half points, so that the stem covers whole pixels: a widget sits on whole points,
// so the view is placed at the whole part of that origin and draws shifted by the rest (0 or 0.5).
//
// Thread contract: main thread only.
class PlayheadView : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 16;

    explicit PlayheadView(QWidget* parent = nullptr);

    // The left edge on half points; moves the view only when it changes.
    double originX() const { return originX_; }
    void setOriginX(double x);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double originX_ = 0;
};

}  // namespace lumivane
