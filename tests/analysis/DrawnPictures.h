#pragma once

#include <QImage>
#include <QPainter>

namespace lumivane::testsupport {

// A face as a child would draw it, which the stock frontal-face cascade finds: a light oval on a dark
// ground, dark brow bars, eyes and a mouth.
inline QImage drawnFace(int width = 1920, int height = 1080) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 30, 30));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = height / 1080.0;
    const QPointF c(width / 2.0, height / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 195, 165));
    p.drawEllipse(c, 260 * s, 340 * s);
    p.setBrush(QColor(40, 30, 25));
    p.drawRect(QRectF(c.x() - 190 * s, c.y() - 150 * s, 130 * s, 28 * s));
    p.drawRect(QRectF(c.x() + 60 * s, c.y() - 150 * s, 130 * s, 28 * s));
    p.drawEllipse(QPointF(c.x() - 120 * s, c.y() - 70 * s), 50 * s, 28 * s);
    p.drawEllipse(QPointF(c.x() + 120 * s, c.y() - 70 * s), 50 * s, 28 * s);
    p.setBrush(QColor(180, 140, 120));
    p.drawRect(QRectF(c.x() - 22 * s, c.y() - 40 * s, 44 * s, 110 * s));
    p.setBrush(QColor(90, 30, 30));
    p.drawEllipse(QPointF(c.x(), c.y() + 150 * s), 110 * s, 32 * s);
    return image;
}

}  // namespace lumivane::testsupport
