#include "settings/Shadow.h"

#include <QCache>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumivane {

void blurBlack(QImage& image, double sigma) {
    const int w = image.width(), h = image.height();
    if (w == 0 || h == 0 || sigma <= 0) return;
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        const float v = static_cast<float>(std::exp(-(k * k) / (2 * sigma * sigma)));
        kernel[static_cast<std::size_t>(k + radius)] = v;
        sum += v;
    }
    for (float& v : kernel) v /= sum;

    std::vector<float> alpha(static_cast<std::size_t>(w) * h), pass(alpha.size());
    const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[at(x, y)] = static_cast<float>(qAlpha(line[x]));
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int k = std::max(-radius, -x); k <= std::min(radius, w - 1 - x); ++k)
                v += kernel[static_cast<std::size_t>(k + radius)] * alpha[at(x + k, y)];
            pass[at(x, y)] = v;
        }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int k = std::max(-radius, -y); k <= std::min(radius, h - 1 - y); ++k)
                v += kernel[static_cast<std::size_t>(k + radius)] * pass[at(x, y + k)];
            line[x] = qRgba(0, 0, 0, std::clamp(static_cast<int>(std::lround(v)), 0, 255));
        }
    }
}

void paintShadow(QPainter& painter, const QRectF& bounds, double radius, const QColor& color, QPointF offset,
                 const QString& key, const std::function<void(QPainter&)>& shape) {
    if (bounds.isEmpty() || color.alpha() == 0) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // The picture reaches three deviations past the shape, where the Gaussian has all but ended.
    const double margin = std::ceil(1.5 * radius) + 1;
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    const QString fullKey = key + QStringLiteral("|%1|%2|%3|%4x%5")
                                      .arg(radius)
                                      .arg(ratio)
                                      .arg(color.rgba64().toArgb32())
                                      .arg(area.width())
                                      .arg(area.height());
    static QCache<QString, QImage> shadows(16384);  // cost: kilobytes
    const QImage* picture = shadows.object(fullKey);
    if (!picture) {
        auto* made = new QImage((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        made->fill(Qt::transparent);
        {
            QPainter onPicture(made);
            onPicture.setRenderHint(QPainter::Antialiasing);
            onPicture.scale(ratio, ratio);
            onPicture.translate(-area.topLeft());
            shape(onPicture);
        }
        blurBlack(*made, radius / 2 * ratio);
        QPainter tint(made);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(made->rect(), color);
        tint.end();
        made->setDevicePixelRatio(ratio);
        picture = made;
        shadows.insert(fullKey, made, std::max<qsizetype>(1, made->sizeInBytes() / 1024));
    }
    painter.drawImage(area.topLeft() + offset, *picture);
}

}  // namespace lumivane
