/*
 * Item time is a straight line over host time, through anchorTime_ at anchorHost_ with slope
 * rate_, and calls that move the line raise timebaseGeneration_ so that end checks planned for the
 * old line do nothing. Seek and preroll share one waiter, so a new one ends the old with false.
 * Frames arriving from the item settle the waiter and then ask for the next pictures.
 */
#include "platform/av/Player.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/dispatch/MainThread.h"

namespace lumivane::av {

namespace {

// While playing, the end of the item is looked for at least this often (the forward end may move).
constexpr double endCheckInterval = 0.25;

}  // namespace

Player::Player(HostClock clock) : clock_(std::move(clock)) {}

// The item is shared and may outlive the player, so its callback, which captures this, is taken
// away. Delayed end checks hold alive_ weakly and find it gone.
Player::~Player() {
    *alive_ = false;
    if (item_) item_->onFrame = nullptr;
}

// The rate is kept: a playing player runs the new item from 0 at once.
void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
    if (item_ == item) return;
    finishWaiter(false);
    if (item_) item_->onFrame = nullptr;
    item_ = std::move(item);
    anchorTime_ = 0;
    anchorHost_ = clock_.now();
    ++timebaseGeneration_;
    if (!item_) return;
    std::weak_ptr<bool> alive = alive_;
    item_->onFrame = [this, alive] {
        if (alive.lock()) frameArrived();
    };
    item_->prefetch(0, rate_ != 0);
    scheduleEndCheck();
}

void Player::setRate(double rate, std::optional<double> time, double hostTime) {
    // itemTime still needs the old anchor and rate, so this comes before they are overwritten.
    anchorTime_ = time ? *time : itemTime(hostTime);
    anchorHost_ = hostTime;
    rate_ = std::max(rate, 0.0);
    ++timebaseGeneration_;
    if (item_) item_->prefetch(anchorTime_, rate_ != 0);
    scheduleEndCheck();
}

double Player::itemTime(double hostTime) const {
    if (holding()) return anchorTime_;
    double t = anchorTime_ + std::max(0.0, hostTime - anchorHost_) * rate_;
    // An anchor already past the forward end stays where it is instead of jumping back to that
    // end.
    if (item_ && rate_ > 0) t = std::min(t, std::max(item_->playbackEnd(), anchorTime_));
    return t;
}

std::optional<double> Player::hostTime(double itemTime) const {
    if (rate_ == 0 || holding()) return std::nullopt;
    return anchorHost_ + (itemTime - anchorTime_) / rate_;
}

void Player::seek(double time, double, double, std::function<void(bool)> done) {
    ++seekCount_;
    // The old waiter goes first, since ending a held one may move anchorHost_.
    finishWaiter(false);
    if (!item_) {
        if (done) runOnMain([done] { done(false); });
        return;
    }
    // In a 10-second item, 12 becomes 10, and -3 or NaN becomes 0.
    anchorTime_ = std::clamp(std::isfinite(time) ? time : 0.0, 0.0, item_->duration());
    anchorHost_ = clock_.now();
    ++timebaseGeneration_;
    item_->restart();
    item_->prefetch(anchorTime_, rate_ != 0);
    waiter_ = Waiter{item_->frameIndex(anchorTime_), std::move(done), true};
    scheduleEndCheck();
}

void Player::preroll(std::function<void(bool)> done) {
    finishWaiter(false);
    if (!item_) {
        if (done) runOnMain([done] { done(false); });
        return;
    }
    const double t = currentTime();
    waiter_ = Waiter{item_->frameIndex(t), std::move(done)};
    item_->prefetch(t, true);
    // A frame that is already there may bring no further onFrame, so the waiter is settled here.
    if (item_->isComposed(t)) finishWaiter(true);
}

void Player::frameArrived() {
    if (!item_) return;
    if (waiter_ && item_->isComposed(waiter_->frame * item_->frameDuration() + 1e-9)) finishWaiter(true);
    if (item_) item_->prefetch(currentTime(), rate_ != 0);
}

void Player::finishWaiter(bool finished) {
    if (!waiter_) return;
    const bool held = waiter_->holdsClock;
    auto done = std::move(waiter_->done);
    // Once the waiter is gone holding() is false, so the end check planned below sees a running
    // clock.
    waiter_.reset();
    if (held && rate_ != 0) {
        // The clock stood at the target: it runs from there from now on (or from a later start).
        anchorHost_ = std::max(anchorHost_, clock_.now());
        ++timebaseGeneration_;
        scheduleEndCheck();
    }
    if (done) runOnMain([done, finished] { done(finished); });
}

void Player::scheduleEndCheck() {
    if (!item_ || rate_ == 0) return;
    const double now = clock_.now();
    // With the start 0.1 s away and 1 s of item left at rate 2, 0.6 s remain, so the next look
    // comes after 0.25 s.
    const double remaining = std::max(anchorHost_ - now, 0.0) + (item_->playbackEnd() - itemTime(now)) / rate_;
    const double wait = std::clamp(remaining, 0.0, endCheckInterval);
    std::weak_ptr<bool> alive = alive_;
    const std::uint64_t generation = timebaseGeneration_;
    runOnMainAfter(std::chrono::milliseconds(static_cast<long>(std::ceil(wait * 1000))), [this, alive, generation] {
        if (alive.lock()) checkEnd(generation);
    });
}

void Player::checkEnd(std::uint64_t generation) {
    if (generation != timebaseGeneration_ || !item_ || rate_ == 0) return;
    const double now = clock_.now();
    const double end = item_->playbackEnd();
    if (now >= anchorHost_ && itemTime(now) >= end - 1e-9) {
        anchorTime_ = end;
        anchorHost_ = now;
        rate_ = 0;
        ++timebaseGeneration_;
        // The player already stands at the end here, so a handler may seek or start it again.
        if (onItemEnd) onItemEnd(item_);
        return;
    }
    scheduleEndCheck();
}

}  // namespace lumivane::av
