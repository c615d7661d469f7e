#include "settings/PillButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "settings/Faded.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

// A brightness change of `delta` on each channel.
QColor brightened(const QColor& color, double delta) {
    const auto channel = [delta](float value) { return static_cast<float>(std::clamp(value + delta, 0.0, 1.0)); };
    return QColor::fromRgbF(channel(color.redF()), channel(color.greenF()), channel(color.blueF()), color.alphaF());
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    const double radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

PillButton::PillButton(QString title, bool prominent, bool large, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), prominent_(prominent), large_(large) {
    setText(std::move(title));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont PillButton::titleFont() const { return interfaceFont(11.5, QFont::DemiBold); }

QSize PillButton::sizeHint() const {
    const double padding = large_ ? 18 : 15;
    const double width = QFontMetricsF(titleFont()).horizontalAdvance(text()) + 2 * padding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(capsuleHeight)};
}

QColor PillButton::restingFill() const {
    if (prominent_) return Palette::textColor();
    if (large_) return Palette::buttonColor();
    return Palette::inkColor(0.08);
}

QColor PillButton::hoveredFill() const {
    if (prominent_) return brightened(Palette::textColor(), -0.06);
    if (large_) return Palette::buttonHoverColor();
    return Palette::inkColor(0.14);
}

bool PillButton::hitButton(const QPoint& position) const {
    return capsule(QRectF(rect())).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFaded(painter, *this, isEnabled() ? 1 : disabledOpacity, [this](QPainter& p) {
        const QRectF bounds(rect());
        p.fillPath(capsule(bounds), hoverBlend(restingFill(), hoveredFill()));
        if (!prominent_)
            p.strokePath(capsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)), QPen(Palette::inkColor(0.05), 1));
        if (keyboardFocus())
            p.strokePath(capsule(bounds.adjusted(0.75, 0.75, -0.75, -0.75)), QPen(Palette::accentColor(), 1.5));
        p.setFont(titleFont());
        p.setPen(prominent_ ? Palette::onTextColor() : Palette::textColor());
        p.drawText(bounds, Qt::AlignCenter, text());
    });
}

}  // namespace lumivane
