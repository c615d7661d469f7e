#include "settings/PillButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "settings/Faded.h"
#include "settings/Fonts.h"
#include "settings/HoverFade.h"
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
    : QAbstractButton(parent), prominent_(prominent), large_(large), hover_(new HoverFade(this)) {
    setText(std::move(title));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

bool PillButton::hovering() const { return hover_->hovering(); }

QFont PillButton::titleFont() const { return interfaceFont(11.5, QFont::DemiBold); }

QSize PillButton::sizeHint() const {
    const double padding = large_ ? 18 : 15;
    const double width = QFontMetricsF(titleFont()).horizontalAdvance(text()) + 2 * padding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(height)};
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

void PillButton::enterEvent(QEnterEvent* event) {
    hover_->setHovering(true);
    QAbstractButton::enterEvent(event);
}

void PillButton::leaveEvent(QEvent* event) {
    hover_->setHovering(false);
    QAbstractButton::leaveEvent(event);
}

bool PillButton::hitButton(const QPoint& position) const {
    return capsule(QRectF(rect())).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFaded(painter, *this, isEnabled() ? 1 : disabledOpacity, [this](QPainter& p) {
        const QRectF bounds(rect());
        p.fillPath(capsule(bounds), hover_->blend(restingFill(), hoveredFill()));
        if (!prominent_)
            p.strokePath(capsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)), QPen(Palette::inkColor(0.05), 1));
        if (hasFocus())
            p.strokePath(capsule(bounds.adjusted(0.75, 0.75, -0.75, -0.75)), QPen(Palette::accentColor(), 1.5));
        p.setFont(titleFont());
        p.setPen(prominent_ ? Palette::onTextColor() : Palette::textColor());
        p.drawText(bounds, Qt::AlignCenter, text());
    });
}

}  // namespace lumivane
