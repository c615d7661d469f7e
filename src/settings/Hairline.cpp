#include "settings/Hairline.h"

#include <QPainter>

#include "settings/Palette.h"

namespace lumivane {

Hairline::Hairline(bool vertical, bool solid, QWidget* parent) : QWidget(parent), vertical_(vertical), solid_(solid) {
    shapeAsLine(*this, vertical_);
}

void Hairline::shapeAsLine(QWidget& widget, bool vertical) {
    if (vertical) {
        widget.setFixedWidth(1);
        widget.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        widget.setFixedHeight(1);
        widget.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

QColor Hairline::color(bool solid) {
    return solid ? Palette::hairlineSolidColor() : Palette::inkColor(Palette::current().strokeAlpha);
}

void Hairline::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), color(solid_));
}

}  // namespace lumivane
