#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include <QImage>

namespace lumivane {

// Pictures drawn once and asked for again (titles, caption lines), kept under one lock and bounded
// twice: before a store the cache is emptied whole when it already holds more than `maxCount` pictures
// or when the new one would take it past `maxBytes`. A picture larger than `maxBytes` on its own is not
// kept. Any thread.
template <class Key, class Hash>
class ImageCache {
public:
    ImageCache(std::size_t maxCount, std::size_t maxBytes) : maxCount_(maxCount), maxBytes_(maxBytes) {}

    std::optional<QImage> find(const Key& key) const {
        std::lock_guard guard(lock_);
        auto found = images_.find(key);
        if (found == images_.end()) return std::nullopt;
        return found->second;
    }

    void store(Key key, const QImage& image) {
        const std::size_t size = bytesOf(image);
        if (size > maxBytes_) return;
        std::lock_guard guard(lock_);
        if (auto found = images_.find(key); found != images_.end()) {
            bytes_ -= bytesOf(found->second);
            images_.erase(found);
        }
        if (images_.size() > maxCount_ || bytes_ + size > maxBytes_) {
            images_.clear();
            bytes_ = 0;
        }
        images_.emplace(std::move(key), image);
        bytes_ += size;
    }

    std::size_t count() const {
        std::lock_guard guard(lock_);
        return images_.size();
    }
    // The pixel bytes of the pictures held.
    std::size_t bytes() const {
        std::lock_guard guard(lock_);
        return bytes_;
    }

private:
    static std::size_t bytesOf(const QImage& image) { return static_cast<std::size_t>(std::max<qsizetype>(0, image.sizeInBytes())); }

    const std::size_t maxCount_;
    const std::size_t maxBytes_;
    mutable std::mutex lock_;
    std::unordered_map<Key, QImage, Hash> images_;
    std::size_t bytes_ = 0;
};

}  // namespace lumivane
