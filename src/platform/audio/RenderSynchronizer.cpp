/*
 * Maps host time to render time along a line held as an anchor pair and a rate, and mixes lanes at
 * the render time that line gives. setRate starts a new line; mix() then nudges the anchors so the
 * line follows the device's pace. Both work under one lock, and mix() takes each lane's own lock
 * inside it.
 */
#include "platform/audio/RenderSynchronizer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/PlaybackTuning.h"

namespace lumivane {

void RenderSynchronizer::setRate(double rate, double renderTime, double hostTime) {
    std::lock_guard guard(lock_);
    rate_ = std::max(rate, 0.0);
    hostAnchor_ = hostTime;
    renderAnchor_ = renderTime;
    startHost_ = hostTime;
    // Tells mix() that its continuation point belongs to an older run, so the next callback starts
    // from the new line.
    ++generation_;
}

void RenderSynchronizer::setRate(double rate) {
    const double now = clock_.now();
    // No lock is held here: renderTime and the other setRate each take the mutex, which can't be
    // locked twice by one thread.
    setRate(rate, renderTime(now), now);
}

double RenderSynchronizer::rate() const {
    std::lock_guard guard(lock_);
    return rate_;
}

double RenderSynchronizer::renderTime(double hostTime) const {
    std::lock_guard guard(lock_);
    // Host times before the start are raised to it, so a run set for host second 10 from render
    // second 3 reads 3 at host second 9.
    return renderAnchor_ + (std::max(hostTime, startHost_) - hostAnchor_) * rate_;
}

std::optional<double> RenderSynchronizer::hostTime(double renderTime) const {
    std::lock_guard guard(lock_);
    // A stopped clock has no single answer, and the division below needs a rate other than zero.
    if (rate_ == 0) return std::nullopt;
    return hostAnchor_ + (renderTime - renderAnchor_) / rate_;
}

void RenderSynchronizer::addLane(std::shared_ptr<AudioLane> lane) {
    if (!lane) return;
    std::lock_guard guard(lock_);
    // Adding a lane twice would mix its sound twice.
    if (std::find(lanes_.begin(), lanes_.end(), lane) == lanes_.end()) lanes_.push_back(std::move(lane));
}

void RenderSynchronizer::removeLane(const AudioLane* lane) {
    std::shared_ptr<AudioLane> removed;  // let go of outside the lock
    std::lock_guard guard(lock_);
    auto it = std::find_if(lanes_.begin(), lanes_.end(), [&](const auto& l) { return l.get() == lane; });
    if (it == lanes_.end()) return;
    removed = std::move(*it);
    lanes_.erase(it);
}

std::size_t RenderSynchronizer::laneCount() const {
    std::lock_guard guard(lock_);
    return lanes_.size();
}

void RenderSynchronizer::mix(float* out, int frames, double hostTime, double deviceRate) {
    std::lock_guard guard(lock_);
    if (rate_ == 0 || frames <= 0) {
        following_ = false;
        return;
    }
    // Frames heard before the run begins stay silent.
    const int first = std::clamp(static_cast<int>(std::ceil((startHost_ - hostTime) * deviceRate - 1e-9)), 0, frames);
    // With a start 5 ms after hostTime at 48000 Hz, first is 240, so that many frames stay silent;
    // a shorter buffer ends here.
    if (first >= frames) return;
    const double firstHost = hostTime + first / deviceRate;
    const double expected = renderAnchor_ + (firstHost - hostAnchor_) * rate_;
    double start = expected;
    if (following_ && followedGeneration_ == generation_ && first == 0 &&
        std::abs(expected - nextRender_) < tuning::renderClockSnap) {
        // Continue exactly where the last callback ended, and let the line follow the device's clock.
        start = nextRender_;
        hostAnchor_ = firstHost;
        // The sound runs on without a jump while the line moves 5% of the way: expected 5.010 and
        // nextRender_ 5.000 put the anchor at 5.0095. From 20 ms apart on, the branch is skipped
        // and playback jumps to expected.
        renderAnchor_ = expected + tuning::renderClockFollow * (start - expected);
    }
    const double step = rate_ / deviceRate;
    for (const auto& lane : lanes_) lane->mixInto(out + first * 2, frames - first, start, step);
    following_ = true;
    followedGeneration_ = generation_;
    // Counts the frames actually handed out, so the next callback joins on without a gap or
    // repeat.
    nextRender_ = start + (frames - first) * step;
}

}  // namespace lumivane
