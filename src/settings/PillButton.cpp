#include "settings/PillButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "settings/CachedPicture.h"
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
        const QColor fill = hoverBlend(restingFill(), hoveredFill());
        const QColor outline = prominent_ ? QColor(Qt::transparent) : Palette::inkColor(0.05);
        const QColor ring = keyboardFocus() ? Palette::accentColor() : QColor(Qt::transparent);
        const QString key = QStringLiteral("pill|%1x%2|%3|%4|%5")
                                .arg(width())
                                .arg(height())
                                .arg(fill.rgba64().toArgb32())
                                .arg(outline.rgba64().toArgb32())
                                .arg(ring.rgba64().toArgb32());
        paintCached(p, QPointF(), bounds.size(), key, [&](QPainter& capsulePainter) {
            capsulePainter.fillPath(capsule(bounds), fill);
            if (outline.alpha() > 0)
                capsulePainter.strokePath(capsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)), QPen(outline, 1));
            if (ring.alpha() > 0)
                capsulePainter.strokePath(capsule(bounds.adjusted(0.75, 0.75, -0.75, -0.75)), QPen(ring, 1.5));
        });
        // The title's layout is kept between repaints: shaping it again each time is costly.
        const QFont font = titleFont();
        if (title_.text() != text() || titleLaidOutIn_ != font) {
            title_.setText(text());
            title_.setTextFormat(Qt::PlainText);
            title_.prepare(QTransform(), font);
            titleLaidOutIn_ = font;
        }
        p.setFont(font);
        p.setPen(prominent_ ? Palette::onTextColor() : Palette::textColor());
        const QSizeF titleSize = title_.size();
        p.drawStaticText(QPointF((bounds.width() - titleSize.width()) / 2, (bounds.height() - titleSize.height()) / 2),
                         title_);
    });
}

}  // namespace lumivane
