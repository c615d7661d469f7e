#include "timeline/TilePictures.h"

#include <functional>

#include "model/Hashing.h"

namespace lumivane {

std::size_t TilePictures::KeyHash::operator()(const Key& key) const {
    std::size_t seed = std::hash<qint64>{}(key.image);
    hashCombine(seed, std::hash<int>{}(key.width));
    hashCombine(seed, std::hash<int>{}(key.height));
    return seed;
}

const QImage& TilePictures::fitted(const QImage& picture, QSize size) {
    static const QImage none;
    if (picture.isNull() || size.isEmpty()) return none;
    Key key{picture.cacheKey(), size.width(), size.height()};
    if (auto found = entries_.find(key); found != entries_.end()) return found->second.fitted;
    // The centre of the picture with the tile's shape, scaled to the tile.
    const double w = picture.width();
    const double h = picture.height();
    const double scale = std::max(size.width() / w, size.height() / h);
    const QSizeF seen(size.width() / scale, size.height() / scale);
    const QRect crop = QRectF(QPointF((w - seen.width()) / 2, (h - seen.height()) / 2), seen).toAlignedRect().intersected(picture.rect());
    QImage made = picture.copy(crop).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (made.format() != QImage::Format_RGB32 && made.format() != QImage::Format_ARGB32_Premultiplied)
        made = made.convertToFormat(made.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (entries_.size() > limit) entries_.clear();
    return entries_.insert_or_assign(key, Entry{picture, std::move(made)}).first->second.fitted;
}

}  // namespace lumivane
