#include "settings/IconButton.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

#include "settings/CachedPicture.h"
#include "settings/Faded.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

IconButton::IconButton(QString symbol, double size, QString help, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), symbol_(std::move(symbol)), size_(size) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(help);
    setAccessibleName(help);
    const int side = static_cast<int>(std::ceil(size_));
    setFixedSize(side, side);
}

void IconButton::setSymbol(QString symbol) {
    symbol_ = std::move(symbol);
    update();
}

void IconButton::setActive(bool active) {
    active_ = active;
    update();
}

void IconButton::setNudge(double nudge) {
    nudge_ = nudge;
    update();
}

QSize IconButton::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFaded(painter, *this, isEnabled() ? 1 : disabledOpacity, [this](QPainter& p) {
        const QRectF square(0, 0, size_, size_);
        const QColor fill = active_ ? Palette::inkColor(0.1)
                                    : hoverBlend(Palette::inkColor(0), Palette::inkColor(Palette::current().hoverAlpha));
        if (fill.alpha() > 0) {
            const QString key = QStringLiteral("iconButton|%1|%2").arg(size_).arg(fill.rgba64().toArgb32());
            paintCached(p, QPointF(), square.size(), key, [&](QPainter& backgroundPainter) {
                QPainterPath background;
                background.addRoundedRect(square, 7, 7);
                backgroundPainter.fillPath(background, fill);
            });
        }
        const QColor ink = active_ ? Palette::textColor() : hoverBlend(Palette::textDimColor(), Palette::textColor());
        Glyph::paint(p, square.translated(0, nudge_), symbol_.toStdString(), size_ * 0.46, QFont::Medium, ink);
    });
}

}  // namespace lumivane
