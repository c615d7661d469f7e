// MediaStore: thumbnails, posters, scrub and viewer frames, filmstrip pictures and the deferred warm-ups.

#include <QTimer>

#include <algorithm>
#include <cmath>

#include "media/MediaStore.h"
#include "platform/dispatch/MainThread.h"

namespace lumivane {

namespace {

// The grabbers of each kind: time tolerance (none = the exact frame) and the largest picture.
struct GrabberKind {
    std::optional<double> tolerance;
    int maxWidth, maxHeight;
};
constexpr GrabberKind posterGrabber{std::nullopt, 480, 480};
constexpr GrabberKind scrubGrabber{1.0 / 10, 400, 240};
constexpr GrabberKind viewerGrabber{1.0 / 30, 1920, 1920};

std::shared_ptr<av::FrameGrabber> make(const FrameGrabberFactory& factory, const MediaRuntime& runtime,
                                       const GrabberKind& kind) {
    return factory(runtime, kind.tolerance, kind.maxWidth, kind.maxHeight);
}

std::size_t bytesOf(const QImage& image) { return static_cast<std::size_t>(std::max<qsizetype>(0, image.sizeInBytes())); }

// Inserts a picture into a cache that is emptied whole once it holds more than `limit` pictures, or
// when the pictures it holds and this one would pass `byteLimit`; a picture larger than that on its
// own is not kept.
void cachePicture(std::unordered_map<ThumbKey, QImage, ThumbKeyHash>& cache, std::size_t limit, std::size_t byteLimit,
                  const ThumbKey& key, QImage image) {
    cache.erase(key);
    std::size_t bytes = bytesOf(image);
    if (bytes > byteLimit) return;
    for (const auto& [held, picture] : cache) bytes += bytesOf(picture);
    if (cache.size() > limit || bytes > byteLimit) cache.clear();
    cache[key] = std::move(image);
}

}  // namespace

std::optional<QImage> MediaStore::thumbnail(const Uuid& id, double seconds) {
    const auto key = ThumbKey::at(id, seconds);
    if (!key) return std::nullopt;
    if (auto cached = thumbs.find(*key); cached != thumbs.end()) return cached->second;
    if (pendingThumbs.count(*key)) return std::nullopt;
    auto found = runtimes.find(id);
    if (found == runtimes.end() || !found->second->generator) return std::nullopt;
    pendingThumbs.insert(*key);
    QPointer<MediaStore> self(this);
    std::weak_ptr<MediaRuntime> asked = found->second;
    found->second->generator->requestImage(
        seconds, [self, asked, key = *key](std::optional<QImage> image, double, std::optional<Error>) {
            runOnMain([self, asked, key, image = std::move(image)] {
                if (!self || !self->holds(key.asset, asked.lock())) return;
                self->pendingThumbs.erase(key);
                if (!image) return;
                cachePicture(self->thumbs, thumbLimit, thumbBytes, key, *image);
                self->scheduleVisualUpdate();
            });
        });
    return std::nullopt;
}

void MediaStore::requestPoster(const MediaAsset& asset, std::shared_ptr<MediaRuntime> runtime, int attempt) {
    if (!runtime) return;
    posterLine_.push_back(PosterTurn{asset, runtime, attempt});
    askNextPosters();
}

void MediaStore::askNextPosters() {
    while (postersAsked_ < postersAtOnce && !posterLine_.empty()) {
        PosterTurn turn = std::move(posterLine_.front());
        posterLine_.pop_front();
        // A runtime the store let go of meanwhile would have its answer dropped: it is not asked at all.
        std::shared_ptr<MediaRuntime> runtime = turn.runtime.lock();
        if (!runtime || !holds(turn.asset.id, runtime)) continue;
        // A grabber of its own for each attempt, kept alive by its request until the answer has come.
        auto grabber = make(grabberFactory, *runtime, posterGrabber);
        if (!grabber) continue;
        QPointer<MediaStore> self(this);
        // The request's place is given back when its completion goes, called or not, on the main thread.
        ++postersAsked_;
        std::shared_ptr<void> place(nullptr, [self](void*) {
            runOnMain([self] {
                if (!self) return;
                --self->postersAsked_;
                self->askNextPosters();
            });
        });
        const MediaAsset asset = std::move(turn.asset);
        const int attempt = turn.attempt;
        std::weak_ptr<MediaRuntime> asked = runtime;
        const double time = asset.firstSecond() + std::min(asset.contentLength() * 0.1, 1.0);
        av::FrameGrabber* requester = grabber.get();
        requester->requestImage(time, [self, asked, asset, attempt, grabber = std::move(grabber), place = std::move(place)](
                                          std::optional<QImage> image, double, std::optional<Error>) mutable {
            // The grabber goes with the answer, so it is let go of on the main thread.
            runOnMain([self, asked, asset, attempt, grabber = std::move(grabber), image = std::move(image)] {
                auto runtime = asked.lock();
                if (!self || !self->holds(asset.id, runtime)) return;
                if (image) {
                    self->setPoster(asset.id, *image);
                    return;
                }
                if (attempt >= 5) return;
                QTimer::singleShot(self->posterRetryDelay * (1 << attempt), self.data(), [self, asset, runtime, attempt] {
                    // A runtime replaced meanwhile has a poster request of its own.
                    if (self->holds(asset.id, runtime)) self->requestPoster(asset, runtime, attempt + 1);
                });
            });
        });
    }
}

void MediaStore::scrubFrame(const Uuid& id, double seconds, std::function<void(QImage)> completion) {
    const auto key = ThumbKey::at(id, seconds);
    if (!key || !completion) return;
    if (auto cached = scrubFrames.find(*key); cached != scrubFrames.end()) {
        completion(cached->second);
        return;
    }
    auto found = runtimes.find(id);
    if (found == runtimes.end() || !found->second->videoTrack) return;
    MediaRuntime& runtime = *found->second;
    if (!runtime.scrubGenerator) runtime.scrubGenerator = make(grabberFactory, runtime, scrubGrabber);
    if (!runtime.scrubGenerator) return;
    // Only the latest hover position is worth decoding.
    runtime.scrubGenerator->cancelAll();
    QPointer<MediaStore> self(this);
    std::weak_ptr<MediaRuntime> asked = found->second;
    runtime.scrubGenerator->requestImage(seconds, [self, asked, key = *key, completion = std::move(completion)](
                                                      std::optional<QImage> image, double, std::optional<Error>) {
        if (!image) return;
        runOnMain([self, asked, key, completion, image = std::move(*image)] {
            if (!self || !self->holds(key.asset, asked.lock())) return;
            cachePicture(self->scrubFrames, scrubFrameLimit, scrubFrameBytes, key, image);
            completion(image);
        });
    });
}

void MediaStore::viewerFrame(const Uuid& id, double seconds, bool cancelEarlier, std::function<void(QImage)> completion) {
    if (!completion) return;
    askViewerFrame(id, seconds, cancelEarlier, [completion = std::move(completion)](std::optional<QImage> image) {
        if (image) completion(std::move(*image));
    });
}

bool MediaStore::viewerFrameOrNone(const Uuid& id, double seconds, std::function<void(std::optional<QImage>)> completion) {
    return completion && askViewerFrame(id, seconds, false, std::move(completion));
}

bool MediaStore::askViewerFrame(const Uuid& id, double seconds, bool cancelEarlier,
                                std::function<void(std::optional<QImage>)> completion) {
    if (!std::isfinite(seconds)) return false;
    auto found = runtimes.find(id);
    if (found == runtimes.end() || !found->second->videoTrack) return false;
    MediaRuntime& runtime = *found->second;
    if (!runtime.viewerGenerator) runtime.viewerGenerator = make(grabberFactory, runtime, viewerGrabber);
    if (!runtime.viewerGenerator) return false;
    if (cancelEarlier) runtime.viewerGenerator->cancelAll();
    runtime.viewerGenerator->requestImage(
        seconds, [completion = std::move(completion)](std::optional<QImage> image, double, std::optional<Error>) {
            runOnMain([completion, image = std::move(image)] { completion(image); });
        });
    return true;
}

std::optional<QImage> MediaStore::stripImage(const MediaAsset& asset, double position) {
    if (auto image = strips->image(asset.id, position)) return image;
    if (auto found = runtimes.find(asset.id); found != runtimes.end())
        strips->enqueue(asset.id, found->second, true, asset.endSecond);
    return std::nullopt;
}

std::optional<std::string> MediaStore::audioURL(const Uuid& id) const {
    auto found = runtimes.find(id);
    if (found == runtimes.end() || !found->second->audioTrack) return std::nullopt;
    return found->second->path();
}

void MediaStore::warmUpVideo(std::shared_ptr<MediaRuntime> runtime, const MediaAsset& asset) {
    emit videoSettled(runtime->path(), asset);
    strips->enqueue(asset.id, runtime, false, asset.endSecond);
    // Log and HDR sources get no scrub proxy.
    if (runtime->sourceColor == SourceColor::standard) scrubCache->enqueue(asset.id, runtime->path(), asset.endSecond);
}

void MediaStore::warmUpAudio(std::shared_ptr<MediaRuntime> runtime) {
    emit soundSettled(runtime->path());
}

}  // namespace lumivane
