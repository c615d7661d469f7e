/*
 * Caches pictures cropped and scaled to tile size, along with a few versions of each already
 * blended over a flat colour. Both public calls lock the mutex and go through entry(), which finds
 * or makes the tile; the images handed out share their pixels with the cache, so a later emptying
 * leaves them intact.
 */
#include "timeline/TilePictures.h"

#include <functional>

#include "model/Hashing.h"
#include "timeline/ClipRaster.h"

namespace lumivane {

std::size_t TilePictures::KeyHash::operator()(const Key& key) const {
    std::size_t seed = std::hash<qint64>{}(key.image);
    hashCombine(seed, std::hash<int>{}(key.width));
    hashCombine(seed, std::hash<int>{}(key.height));
    return seed;
}

QImage TilePictures::fitted(const QImage& picture, QSize size) {
    const std::lock_guard lock(mutex_);
    const Entry* found = entry(picture, size);
    return found ? found->fitted : QImage();
}

QImage TilePictures::fittedOver(const QImage& picture, QSize size, double opacity, QRgb under) {
    const std::lock_guard lock(mutex_);
    Entry* found = entry(picture, size);
    if (!found || found->fitted.isNull()) return QImage();
    for (const Over& over : found->overs)
        if (over.opacity == opacity && over.under == under) return over.image;
    Over made{opacity, under, ClipRaster::composite(found->fitted, opacity, under)};
    if (found->overs.size() < oversKept) return found->overs.emplace_back(std::move(made)).image;
    // The list fills in order, so slot 0 is the oldest when it is full, and the index then goes
    // round 0, 1, 2, 3.
    Over& replaced = found->overs[found->nextOver];
    found->nextOver = (found->nextOver + 1) % oversKept;
    replaced = std::move(made);
    return replaced.image;
}

// The caller must hold the mutex, and the pointer is good only until the next call, which may
// empty the map.
TilePictures::Entry* TilePictures::entry(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty()) return nullptr;
    Key key{picture.cacheKey(), size.width(), size.height()};
    if (auto found = entries_.find(key); found != entries_.end()) return &found->second;
    // The centre of the picture with the tile's shape, scaled to the tile.
    const double w = picture.width();
    const double h = picture.height();
    // The larger ratio fills the tile: 400 x 300 into 100 x 100 gives 1/3, so a 300 x 300 square
    // is seen, cut from x = 50.
    const double scale = std::max(size.width() / w, size.height() / h);
    const QSizeF seen(size.width() / scale, size.height() / scale);
    const QRect crop = QRectF(QPointF((w - seen.width()) / 2, (h - seen.height()) / 2), seen).toAlignedRect().intersected(picture.rect());
    QImage made = picture.copy(crop).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (made.format() != QImage::Format_RGB32 && made.format() != QImage::Format_ARGB32_Premultiplied)
        made = made.convertToFormat(made.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Emptied before the insertion, so that the entry returned survives.
    if (entries_.size() > limit) entries_.clear();
    return &entries_.insert_or_assign(key, Entry{picture, std::move(made), {}, 0}).first->second;
}

}  // namespace lumivane
