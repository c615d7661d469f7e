#include "settings/Hairline.h"

#include <QPainter>

#include "settings/Palette.h"

namespace lumivane {

Hairline::Hairline(bool vertical, bool solid, QWidget* parent) : QWidget(parent), vertical_(vertical), solid_(solid) {
    if (vertical_) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

QColor Hairline::color(bool solid) {
    return solid ? Palette::hairlineSolidColor() : Palette::inkColor(Palette::current().strokeAlpha);
}

void Hairline::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), color(solid_));
}

}  // namespace lumivane
