// The agent cursor's arrow picture and name tag.
#include "assistant/show/CursorArt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "settings/Fonts.h"
#include "settings/Shadow.h"

namespace lumivane {

namespace {

// The arrow in its 18 × 24 box, y down, tip at (2, 2).
QPainterPath arrowPath() {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(2, 2);
    path.lineTo(2, 18.5);
    path.lineTo(6.2, 14.6);
    path.lineTo(9.1, 21);
    path.lineTo(11.6, 19.9);
    path.lineTo(8.8, 13.6);
    path.lineTo(14.4, 13.6);
    path.closeSubpath();
    return path;
}

// Draws in device pixels with the painters scaled up, and sets the pixel ratio only at the end;
// set earlier, it would scale the drawing a second time. At scale 1.5 the picture is 27 × 36
// pixels; a scale of 0 gives an empty size and so a null image.
QImage makeArrow(const QColor& color, double scale) {
    const QSize pixels(static_cast<int>(std::lround(18 * scale)), static_cast<int>(std::lround(24 * scale)));
    if (pixels.isEmpty()) return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || shadow.isNull()) return {};
    static const QPainterPath path = arrowPath();

    shadow.fill(Qt::transparent);
    {
        // The inner block ends this painter before the blur works on the pixels.
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.translate(0, 1);
        painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.55f));
    }
    // A blur of 2.5 points spreads about as far as a Gaussian of half that deviation.
    blurBlack(shadow, 1.25 * scale);

    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Drawn before scale(), because the shadow is already in device pixels.
    painter.drawImage(0, 0, shadow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.fillPath(path, color);
    painter.strokePath(path, QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

}  // namespace

QImage cursorArrowImage(const QColor& color, double scale) {
    static std::map<std::pair<QRgb, long>, QImage> made;
    // The scale counts in thousandths, so 1.25 and 1.2504 share the key 1250. A null image is not
    // stored, so the next call tries again.
    const std::pair<QRgb, long> key{color.rgba(), std::lround(scale * 1000)};
    const auto found = made.find(key);
    if (found != made.end()) return found->second;
    QImage image = makeArrow(color, scale);
    if (!image.isNull()) made.emplace(key, image);
    return image;
}

QFont cursorTagFont() { return interfaceFont(10, QFont::DemiBold); }

double cursorTagWidth(const QString& text) {
    // A text 41.3 wide gives 42 + 12 = 54, which leaves about 6 on each side of the centred name.
    return std::ceil(QFontMetricsF(cursorTagFont()).horizontalAdvance(text)) + 12;
}

QRectF cursorTagRect(QPointF at, double width) { return {at.x() + 10, at.y() + 18, width, 16}; }

QColor cursorTagColor(const QColor& cursor) {
    const QColor c = cursor.toRgb();
    // The alpha is not carried over, so the tag is opaque even for a translucent cursor colour.
    return QColor::fromRgbF(c.redF() * 0.82f, c.greenF() * 0.82f, c.blueF() * 0.82f);
}

// Leaves its pen, brush and font set on the painter; AgentPresence::paint saves and restores
// around the call.
void paintCursorTag(QPainter& painter, const QRectF& rect, const QColor& cursor, const QString& text) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(cursorTagColor(cursor));
    painter.drawRoundedRect(rect, 4, 4);
    painter.setFont(cursorTagFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(rect.left(), rect.top() + 1.5, rect.width(), 14), Qt::AlignCenter, text);
}

void paintCursorArrow(QPainter& painter, QPointF at, double scale, const QImage& arrow) {
    if (arrow.isNull()) return;
    painter.save();
    painter.translate(at);
    // Scaling after the move keeps the corner in place: at scale 2 the arrow's tip lands at (4, 4)
    // from it.
    painter.scale(scale, scale);
    painter.drawImage(QPointF(0, 0), arrow);
    painter.restore();
}

// Leaves 4 points around the 18 × 24 box: 18 + 8 = 26 and 24 + 8 = 32. The size is for an arrow
// painted at scale 1.
QRectF cursorArrowBounds(QPointF at) { return {at - QPointF(4, 4), QSizeF(26, 32)}; }

}  // namespace lumivane
