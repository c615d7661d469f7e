#include "settings/CachedPicture.h"

#include <QCache>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumivane {

void paintCached(QPainter& painter, const QPointF& topLeft, const QSizeF& size, const QString& key,
                 const std::function<void(QPainter&)>& draw) {
    if (size.isEmpty()) return;
    if (painter.transform().type() > QTransform::TxTranslate) {
        painter.save();
        painter.translate(topLeft);
        draw(painter);
        painter.restore();
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QString fullKey = key + QLatin1Char('@') + QString::number(ratio);
    static QCache<QString, QImage> pictures(8192);  // cost: kilobytes
    const QImage* picture = pictures.object(fullKey);
    if (!picture) {
        auto* made = new QImage((size * ratio).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        made->setDevicePixelRatio(ratio);
        made->fill(Qt::transparent);
        QPainter onPicture(made);
        onPicture.setRenderHints(painter.renderHints());
        draw(onPicture);
        onPicture.end();
        picture = made;
        pictures.insert(fullKey, made, std::max<qsizetype>(1, made->sizeInBytes() / 1024));
    }
    const QPointF device = painter.transform().map(topLeft) * ratio;
    const QPointF snapped(std::round(device.x()) / ratio, std::round(device.y()) / ratio);
    painter.drawImage(painter.transform().inverted().map(snapped), *picture);
}

}  // namespace lumivane
