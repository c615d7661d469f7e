#include "platform/audio/AudioLane.h"

#include <cmath>

#include "platform/audio/PlaybackTuning.h"

namespace lumivane {

void AudioLane::enqueue(Chunk chunk) {
    if (chunk.frames <= 0 || !(chunk.rate > 0) || chunk.samples.size() < static_cast<std::size_t>(chunk.frames) * 2)
        return;
    std::vector<Chunk> spent;
    std::lock_guard guard(lock_);
    spent.swap(spent_);  // freed when this returns, outside the mixer
    queue_.push_back(std::move(chunk));
}

void AudioLane::flush() {
    std::deque<Chunk> dropped;
    std::vector<Chunk> spent;
    std::lock_guard guard(lock_);
    dropped.swap(queue_);
    spent.swap(spent_);
}

bool AudioLane::isReadyForMoreData(double now) const {
    std::lock_guard guard(lock_);
    return queue_.empty() || queue_.back().end() - now < tuning::laneQueueLimit;
}

std::optional<double> AudioLane::queuedEnd() const {
    std::lock_guard guard(lock_);
    if (queue_.empty()) return std::nullopt;
    return queue_.back().end();
}

// The sample of frame `index` counted from the start of queue_[chunk]; indices outside the chunk are
// read from its neighbour when the two join without a gap (same rate, within half a sample), and are
// held at the chunk's edge otherwise, so a join interpolates smoothly and a real break does not ring.
float AudioLane::frameSample(std::size_t chunk, long index, int channel) const {
    const Chunk* c = &queue_[chunk];
    if (index < 0) {
        if (chunk > 0) {
            const Chunk& prev = queue_[chunk - 1];
            if (prev.rate == c->rate && std::abs(prev.end() - c->start) * c->rate < 0.5 && prev.frames + index >= 0)
                return prev.samples[static_cast<std::size_t>(prev.frames + index) * 2 + channel];
        }
        index = 0;
    } else if (index >= c->frames) {
        if (chunk + 1 < queue_.size()) {
            const Chunk& next = queue_[chunk + 1];
            const long inNext = index - c->frames;
            if (next.rate == c->rate && std::abs(c->end() - next.start) * c->rate < 0.5 && inNext < next.frames)
                return next.samples[static_cast<std::size_t>(inNext) * 2 + channel];
        }
        index = c->frames - 1;
    }
    return c->samples[static_cast<std::size_t>(index) * 2 + channel];
}

void AudioLane::mixInto(float* out, int frames, double renderStart, double step) {
    const float gain = volume();
    std::lock_guard guard(lock_);
    std::size_t cursor = 0;
    for (int i = 0; i < frames && gain != 0.0f; ++i) {
        const double r = renderStart + i * step;
        while (cursor < queue_.size() && queue_[cursor].end() <= r) ++cursor;
        if (cursor >= queue_.size()) break;
        const Chunk& c = queue_[cursor];
        // A gap before the next sound; less than half a sample is rounding at a join, not a gap.
        if (r < c.start - 0.5 / c.rate) continue;
        const double position = (r - c.start) * c.rate;
        const long k = static_cast<long>(std::floor(position));
        const float f = static_cast<float>(position - k);
        for (int ch = 0; ch < 2; ++ch) {
            // Four-point cubic (Catmull-Rom) interpolation between frames k and k + 1.
            const float xm1 = frameSample(cursor, k - 1, ch), x0 = frameSample(cursor, k, ch);
            const float x1 = frameSample(cursor, k + 1, ch), x2 = frameSample(cursor, k + 2, ch);
            const float c1 = 0.5f * (x1 - xm1);
            const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
            const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
            out[i * 2 + ch] += gain * (((c3 * f + c2) * f + c1) * f + x0);
        }
    }
    // Sound that ended before this callback's last frame has played; keep a few frames of it for the
    // interpolation of the next piece.
    const double played = renderStart + (frames - 1) * step;
    while (!queue_.empty() && queue_.front().end() + 4.0 / queue_.front().rate < played) {
        spent_.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
}

}  // namespace lumivane
