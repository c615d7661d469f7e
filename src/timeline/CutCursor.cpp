#include "timeline/CutCursor.h"

#include <QPainter>
#include <QPixmap>

#include "settings/Glyph.h"

namespace lumivane {

namespace {

constexpr int side = 24;
constexpr double symbolSize = 15;
constexpr double pixelRatio = 2;  // drawn at twice the size so it stays sharp on dense screens

QPixmap drawCursor() {
    QImage image(QSize(side, side) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    if (!Glyph::isKnown("scissors")) return QPixmap::fromImage(image);  // stays empty
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side, side);
    // The halo: the symbol in black spread a point around (a shadow of radius 2 without blurring).
    const QColor shadow(0, 0, 0, 80);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) Glyph::paint(painter, box.translated(dx, dy), "scissors", symbolSize, QFont::DemiBold, shadow);
    Glyph::paint(painter, box, "scissors", symbolSize, QFont::DemiBold, Qt::white);
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

const QCursor& cutCursor() {
    static const QCursor cursor(drawCursor(), side / 2, side / 2);
    return cursor;
}

}  // namespace lumivane
