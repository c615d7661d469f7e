#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace lumivane {

// Pictures made to the exact pixel size of the tiles the timeline shows them in (filling the tile,
// centred, the overflow cut off), so that every paint places them pixel for pixel instead of scaling
// them again. Kept by the source picture's identity and the size, with the source held so its identity
// cannot be reused; emptied whole when an insertion finds more than 600.
//
// Thread contract: any thread; calls are serialised (the canvas's clip painters share one).
class TilePictures {
public:
    static constexpr std::size_t limit = 600;

    // The picture fitted to `size` device pixels; a null image for an empty picture or size.
    QImage fitted(const QImage& picture, QSize size);

    // The fitted picture already drawn at `opacity` over an even `under` (ClipRaster::composite), kept with
    // it: the last few such per picture and size. A null image where `fitted` gives one.
    QImage fittedOver(const QImage& picture, QSize size, double opacity, QRgb under);

    std::size_t size() const {
        const std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    struct Key {
        qint64 image = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Over {
        double opacity = 0;
        QRgb under = 0;
        QImage image;
    };
    struct Entry {
        QImage source;
        QImage fitted;
        std::vector<Over> overs;  // at most oversKept, the oldest replaced first
        std::size_t nextOver = 0;
    };
    static constexpr std::size_t oversKept = 4;

    Entry* entry(const QImage& picture, QSize size);

    mutable std::mutex mutex_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
};

}  // namespace lumivane
