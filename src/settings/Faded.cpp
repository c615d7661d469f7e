#include "settings/Faded.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace lumivane {

void paintFaded(QPainter& painter, const QWidget& widget, double opacity, const std::function<void(QPainter&)>& draw) {
    if (opacity >= 1) {
        draw(painter);
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    QImage layer((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        draw(layerPainter);
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QPointF(), layer);
    painter.restore();
}

}  // namespace lumivane
