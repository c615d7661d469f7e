#include "platform/av/PlayerItem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/PlaybackTuning.h"
#include "platform/av/StreamDecoder.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"

namespace lumivane::av {

namespace {

// Frame sources are let go of here: their destructor waits for a frame being composed, which the main
// thread must never do.
DispatchQueue& releaseQueue() {
    static const auto queue = DispatchQueue::serial("lumivane.release");
    return *queue;
}

// Frames kept ready while standing still: the one showing and the next, so that playing starts at once.
constexpr std::int64_t standingFrames = 2;

// An item's frames are played as they come: a picture that takes long gives way to a nearby one. Its
// readers decode a picture at a time as playing needs it, on no more threads than keep pace (they stay
// open while the item stands still).
CompositionFrameSource::Options played(CompositionFrameSource::Options options) {
    options.live = true;
    if (options.decoderThreads == 0) options.decoderThreads = StreamDecoder::paced;
    return options;
}

}  // namespace

std::shared_ptr<PlayerItem> PlayerItem::make(std::shared_ptr<const Composition> composition,
                                             VideoComposition videoComposition, CompositionFrameSource::Options options) {
    return std::shared_ptr<PlayerItem>(new PlayerItem(std::move(composition), std::move(videoComposition), options));
}

PlayerItem::PlayerItem(std::shared_ptr<const Composition> composition, VideoComposition videoComposition,
                       CompositionFrameSource::Options options)
    : composition_(std::move(composition)), videoComposition_(std::move(videoComposition)), options_(played(options)) {
    source_ = std::make_shared<CompositionFrameSource>(composition_, videoComposition_, options_);
    frameCount_ = source_->frameCount();
}

PlayerItem::~PlayerItem() { releaseSource(); }

void PlayerItem::releaseSource() {
    if (!source_) return;
    source_->cancelAllPending();
    releaseQueue().async([source = std::move(source_)]() mutable { source.reset(); });
}

void PlayerItem::takeReadersFrom(PlayerItem& previous) {
    if (!source_ || !previous.source_) return;
    // Frames still queued there would open the files again once the readers have moved here.
    previous.source_->cancelAllPending();
    source_->takeReadersFrom(*previous.source_);
}

int PlayerItem::readerSeeks() const { return source_ ? source_->readerSeeks() : 0; }
int PlayerItem::readerThreads() const { return source_ ? source_->readerThreads() : 0; }

void PlayerItem::setVideoComposition(VideoComposition videoComposition, Composed composed) {
    // Frames kept must still fit: the same times and the same size.
    if (composed == Composed::keep &&
        !(videoComposition.frameDuration == videoComposition_.frameDuration &&
          videoComposition.renderWidth == videoComposition_.renderWidth &&
          videoComposition.renderHeight == videoComposition_.renderHeight))
        composed = Composed::remake;
    videoComposition_ = std::move(videoComposition);
    // The new source reads on from where the old one's readers stand, and composes the frames it
    // composed last again from the pictures already read.
    std::shared_ptr<CompositionFrameSource> next =
        source_ ? source_->withVideoComposition(videoComposition_)
                : std::make_shared<CompositionFrameSource>(composition_, videoComposition_, options_);
    releaseSource();
    source_ = std::move(next);
    frameCount_ = source_->frameCount();
    if (composed == Composed::keep) {
        dropRequests();
    } else {
        restart();
        if (composed == Composed::drop) return;
    }
    if (lastPrefetch_) prefetch(lastPrefetch_->first, lastPrefetch_->second);
}

double PlayerItem::frameDuration() const {
    const MediaTime step = videoComposition_.frameDuration;
    return step.value > 0 ? step.seconds() : 1.0 / 30;
}

double PlayerItem::duration() const {
    MediaTime end = composition_ ? composition_->duration() : MediaTime{};
    if (videoComposition_.instruction) end = std::max(end, videoComposition_.instruction->timeRange.end());
    return end.seconds();
}

double PlayerItem::playbackEnd() const {
    const double d = duration();
    return forwardEnd_ ? std::min(*forwardEnd_, d) : d;
}

std::int64_t PlayerItem::frameIndex(double time) const {
    const auto n = static_cast<std::int64_t>(std::floor(time / frameDuration() + 1e-6));
    return std::clamp<std::int64_t>(n, 0, std::max<std::int64_t>(frameCount_ - 1, 0));
}

void PlayerItem::restart() {
    dropRequests();
    std::lock_guard guard(ring_->lock);
    ring_->frames.clear();
    lastCopied_.reset();
}

void PlayerItem::dropRequests() {
    if (source_) source_->cancelAllPending();
    std::lock_guard guard(ring_->lock);
    ++ring_->generation;
    ring_->requested.clear();
}

void PlayerItem::request(std::int64_t index) {
    std::weak_ptr<Ring> weakRing = ring_;
    std::weak_ptr<PlayerItem> weakItem = weak_from_this();
    std::uint64_t generation;
    {
        std::lock_guard guard(ring_->lock);
        generation = ring_->generation;
        ring_->requested.insert(index);
    }
    const double time = source_->frameTime(index);
    source_->requestFrame(time, [weakRing, weakItem, generation, index](Result<VideoFrame> result) {
        auto ring = weakRing.lock();
        if (!ring) return;
        {
            std::lock_guard guard(ring->lock);
            if (ring->generation != generation) return;
            ring->requested.erase(index);
            if (!result.ok() && result.error().kind == ErrorKind::cancelled) return;
            ring->frames[index] = result.ok() ? std::optional<VideoFrame>(std::move(result).value()) : std::nullopt;
            ++ring->composed;
        }
        runOnMain([weakItem] {
            if (auto item = weakItem.lock())
                if (item->onFrame) item->onFrame();
        });
    });
}

void PlayerItem::prefetch(double time, bool playing) {
    if (!source_ || frameCount_ <= 0) return;
    lastPrefetch_ = std::make_pair(time, playing);
    const std::int64_t first = frameIndex(time);
    const std::int64_t window = playing ? tuning::frameRingSize : standingFrames;
    const std::int64_t last = std::min(first + window, frameCount_);
    std::vector<std::int64_t> missing;
    bool behind;
    {
        std::lock_guard guard(ring_->lock);
        // Frames before the one showing have played (or were passed by a seek); the newest of them stays
        // while the frame due now isn't there, since it is the one to show until then.
        auto showing = ring_->frames.upper_bound(first);
        if (showing != ring_->frames.begin()) --showing;
        ring_->frames.erase(ring_->frames.begin(), showing);
        // A request further behind than a shown frame may lag will never be shown.
        behind = !ring_->requested.empty() &&
                 *ring_->requested.begin() + static_cast<std::int64_t>(tuning::staleFrames) < first;
    }
    // Composing has fallen behind the play position: drop the requests that would come too late and ask
    // for what plays next, rather than compose frames nobody will see.
    if (behind) dropRequests();
    {
        std::lock_guard guard(ring_->lock);
        for (std::int64_t n = first; n < last; ++n)
            if (!ring_->frames.count(n) && !ring_->requested.count(n)) missing.push_back(n);
    }
    for (std::int64_t n : missing) request(n);
}

bool PlayerItem::isComposed(double time) const {
    std::lock_guard guard(ring_->lock);
    return ring_->frames.count(frameIndex(time)) > 0;
}

bool PlayerItem::hasNewFrame(double time) const {
    const std::int64_t n = frameIndex(time);
    std::lock_guard guard(ring_->lock);
    auto it = ring_->frames.upper_bound(n);
    if (it == ring_->frames.begin()) return false;
    --it;
    return it->second.has_value() && it->first != lastCopied_;
}

std::optional<PlayerItem::Frame> PlayerItem::copyFrame(double time) {
    const std::int64_t n = frameIndex(time);
    std::lock_guard guard(ring_->lock);
    auto it = ring_->frames.upper_bound(n);
    if (it == ring_->frames.begin()) return std::nullopt;
    --it;
    if (!it->second) return std::nullopt;
    lastCopied_ = it->first;
    return Frame{*it->second, source_ ? source_->frameTime(it->first) : 0};
}

std::int64_t PlayerItem::composedCount() const {
    std::lock_guard guard(ring_->lock);
    return ring_->composed;
}

}  // namespace lumivane::av
