#include "platform/av/ReverseFrames.h"

#include <algorithm>
#include <cmath>

namespace lumivane {

namespace {

constexpr auto chunkWait = std::chrono::seconds(3);
constexpr auto idleLimit = std::chrono::seconds(2);
constexpr std::size_t chunksKept = 3;
constexpr double nudge = 0.000001;

std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}
std::vector<std::weak_ptr<ReverseFrames>>& registry() {
    static std::vector<std::weak_ptr<ReverseFrames>> sources;
    return sources;
}

void waitFor(const std::shared_ptr<ReverseFrames::Chunk>& chunk) {
    (void)chunk->decoded.wait_for(chunkWait);  // a chunk that takes longer is answered from what it has
}

}  // namespace

ReverseFrames::ReverseFrames(std::shared_ptr<const av::MediaFileInfo> asset_, av::TrackInfo track_, double width,
                             double height, PixelFormat format, double fps_,
                             std::optional<av::VideoOutput> readSettings_)
    : asset(std::move(asset_)),
      track(std::move(track_)),
      naturalWidth(width),
      naturalHeight(height),
      pixelFormat(format),
      fps(fps_ > 1 ? fps_ : 30),
      readSettings(std::move(readSettings_)) {}

double ReverseFrames::chunkLength(std::int64_t limit, double fps) {
    if (limit <= 2000) return std::clamp(16 / fps, 0.15, 0.5);
    return std::clamp(8 / fps, 0.1, 0.25);
}

DispatchQueue& ReverseFrames::decodeQueue() {
    std::call_once(queueMade_, [this] { decodeQueue_ = DispatchQueue::concurrent("lumivane.reverse", 3); });
    return *decodeQueue_;
}

std::optional<av::VideoFrame> ReverseFrames::frame(std::int64_t limit, double t) { return lookup(limit, t, true); }

std::optional<av::VideoFrame> ReverseFrames::forwardFrame(std::int64_t limit, double t) {
    return lookup(limit, t, false);
}

std::optional<av::VideoFrame> ReverseFrames::lookup(std::int64_t limit, double t, bool reverse) {
    const double length = chunkLength(limit, fps);
    const double shifted = reverse ? t - nudge : t + nudge;
    const auto index = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(shifted / length)));

    auto current = chunk(index, limit, length);
    waitFor(current);
    if (reverse) {
        if (index >= 1) (void)chunk(index - 1, limit, length);
    } else {
        (void)chunk(index + 1, limit, length);
    }
    {
        std::lock_guard hold(lock_);
        const auto& frames = current->frames;
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
            if (reverse ? it->first < shifted : it->first <= shifted) return it->second;
        if (index == 0) {
            if (frames.empty()) return std::nullopt;
            return frames.front().second;
        }
    }
    auto previous = chunk(index - 1, limit, length);
    waitFor(previous);
    std::lock_guard hold(lock_);
    if (!previous->frames.empty()) return previous->frames.back().second;
    if (!current->frames.empty()) return current->frames.front().second;
    return std::nullopt;
}

std::shared_ptr<ReverseFrames::Chunk> ReverseFrames::chunk(std::int64_t index, std::int64_t limit, double length) {
    const Key key{index, limit};
    std::shared_ptr<Chunk> made;
    auto promise = std::make_shared<std::promise<void>>();
    {
        std::lock_guard hold(lock_);
        ++clock_;
        lastTouched_ = std::chrono::steady_clock::now();
        if (auto found = chunks_.find(key); found != chunks_.end()) {
            found->second->lastUsed = clock_;
            return found->second;
        }
        made = std::make_shared<Chunk>();
        made->decoded = promise->get_future().share();
        made->lastUsed = clock_;
        chunks_[key] = made;
        if (chunks_.size() > chunksKept) {
            // Keep the new chunk and the most recently used others.
            std::vector<std::pair<std::int64_t, Key>> others;
            for (const auto& [k, c] : chunks_)
                if (!(k == key)) others.emplace_back(c->lastUsed, k);
            std::sort(others.begin(), others.end());
            const std::size_t excess = chunks_.size() - chunksKept;
            for (std::size_t i = 0; i < excess; ++i) chunks_.erase(others[i].second);
        }
    }

    // Other instances idle for a while give their chunks up.
    for (const auto& other : liveSources())
        if (other.get() != this) other->dropChunksIfIdle();

    ++decodes_;
    auto self = shared_from_this();
    decodeQueue().async([self, made, promise, limit, from = index * length, to = (index + 1) * length] {
        auto frames = self->decode(limit, from, to);
        {
            std::lock_guard hold(self->lock_);
            made->frames = std::move(frames);
        }
        promise->set_value();
    });
    return made;
}

void ReverseFrames::dropChunksIfIdle() {
    std::lock_guard hold(lock_);
    if (std::chrono::steady_clock::now() - lastTouched_ > idleLimit) chunks_.clear();
}

std::vector<ReverseFrames::Frame> ReverseFrames::decode(std::int64_t limit, double from, double to) const {
    av::VideoOutput out = readSettings.value_or(av::VideoOutput{});
    const double longer = std::max(naturalWidth, naturalHeight);
    const double scale = longer > 1.02 * static_cast<double>(limit) ? static_cast<double>(limit) / longer : 1.0;
    if (scale < 1) {
        // Even sides, rounded halves away from zero.
        out.width = static_cast<int>(2 * std::round(naturalWidth * scale / 2));
        out.height = static_cast<int>(2 * std::round(naturalHeight * scale / 2));
    }
    std::vector<Frame> frames;
    auto reader = av::MediaReader::openVideo(asset->path, track.streamIndex, av::TimeRange{from, to - from}, out);
    if (!reader.ok()) return frames;
    for (;;) {
        auto next = (*reader)->nextVideoFrame();
        if (!next.ok() || !*next) break;
        double p = (*next)->time;
        if (p >= from - 0.0001 && p < to - 0.0001) frames.emplace_back(p, std::move(**next));
    }
    return frames;
}

std::vector<ReverseFrames::Key> ReverseFrames::chunkKeys() {
    std::lock_guard hold(lock_);
    std::vector<Key> keys;
    for (const auto& [k, c] : chunks_) keys.push_back(k);
    return keys;
}

void ReverseFrames::ageLastTouched(std::chrono::steady_clock::duration by) {
    std::lock_guard hold(lock_);
    lastTouched_ -= by;
}

void ReverseFrames::registerSource(const std::shared_ptr<ReverseFrames>& source) {
    std::lock_guard guard(registryLock());
    auto& sources = registry();
    sources.erase(std::remove_if(sources.begin(), sources.end(), [](const auto& w) { return w.expired(); }),
                  sources.end());
    sources.push_back(source);
}

std::vector<std::shared_ptr<ReverseFrames>> ReverseFrames::liveSources() {
    std::lock_guard guard(registryLock());
    std::vector<std::shared_ptr<ReverseFrames>> live;
    for (const auto& weak : registry())
        if (auto s = weak.lock()) live.push_back(std::move(s));
    return live;
}

}  // namespace lumivane
