#pragma once

#include <QColor>
#include <QRectF>

#include <functional>

#include "model/Enums.h"
#include "settings/ChromeButton.h"

class QAction;
class QMenu;
class QPainter;

namespace lumivane {

// The fade-shape button beside the Fade In and Fade Out fields: 48 × 26 on a rounded rectangle (radius 7)
// of the field colour, ink at the hover opacity while hovered, holding a CurveGlyph (20 × 12) of the
// shape, in the accent while the fade is on and the dim text colour otherwise, then "chevron.down".
// Its tooltip names the shape. A click (or Space) pops up the shape menu at the pointer, with the
// current shape under it; a pick calls `onPick`.
//
// makeMenu builds that menu: the four shapes in order (Linear, Exponential, Logarithmic, S-Curve), each
// a checkable item (checked for `chosen`) with a 22 × 13 picture of its shape drawn by drawCurve.
//
// Thread contract: main thread only.
class CurveMenu : public ChromeButton {
    Q_OBJECT

public:
    using Pick = std::function<void(FadeCurve)>;

    CurveMenu(FadeCurve selection, bool rising, bool active, Pick onPick, QWidget* parent = nullptr);

    FadeCurve selection() const { return selection_; }
    bool active() const { return active_; }
    void set(FadeCurve selection, bool active);

    struct Made {
        QMenu* menu = nullptr;
        QAction* marked = nullptr;
    };
    // A new menu of the shapes (the caller owns it; it has no parent).
    static Made makeMenu(FadeCurve chosen, bool rising, Pick pick);
    // A shape's name ("Linear", "Exponential", "Logarithmic", "S-Curve").
    static QString name(FadeCurve curve);
    // Strokes the shape into `rect` through 25 points, 1.5 wide, inset 1.5 (y down: a rising shape climbs).
    static void drawCurve(QPainter& painter, FadeCurve curve, bool rising, const QColor& color, const QRectF& rect);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    FadeCurve selection_;
    bool rising_;
    bool active_;
    Pick onPick_;
};

}  // namespace lumivane
