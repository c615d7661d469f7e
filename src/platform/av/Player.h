#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/audio/HostClock.h"
#include "platform/av/PlayerItem.h"

namespace lumivane::av {

// Plays one PlayerItem's pictures on the host clock, the counterpart of a muted platform player: a
// timebase (item time as a line over host time, which may start at an exact future host instant),
// seeks that complete once the frame at the target is composed, preroll, and a pause at the item's
// (forward) end announced through onItemEnd. Sound is not its business (AudioStream plays it on the
// same host clock).
//
// The clock follows the picture: while a seek waits for its frame the clock stands at the target, also
// when the rate is not 0, and it starts from there once the frame is composed. So a seek far from a
// keyframe, which takes a while to decode, is never overtaken by its own clock.
//
// Threads: main thread only. Completions and onItemEnd run on the main thread, never inside the call
// that caused them.
class Player {
public:
    explicit Player(HostClock clock = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);
    const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }

    double rate() const { return rate_; }
    // Plays at `rate` from item second `time` (none: where it stands) starting at host second hostTime.
    // Until then the picture stands at `time`.
    void setRate(double rate, std::optional<double> time, double hostTime);
    void setRate(double rate) { setRate(rate, std::nullopt, clock_.now()); }
    void pause() { setRate(0); }

    // The item second at host second h (held at the item's end, and at a seek's target until its frame
    // is there), and now.
    double itemTime(double hostTime) const;
    double currentTime() const { return itemTime(clock_.now()); }
    // The host second at which item second t plays; none while standing or while a seek waits.
    std::optional<double> hostTime(double itemTime) const;

    // Moves to item second `time` (tolerances are accepted but every seek lands exactly); done(finished)
    // runs once the frame there is composed, or with false when another seek, a preroll or a new item
    // came first. Until then the clock stands at `time`, whatever the rate.
    void seek(double time, double toleranceBefore, double toleranceAfter, std::function<void(bool)> done);
    // done(true) once the frame at the current position is composed (false when overtaken).
    void preroll(std::function<void(bool)> done);
    bool isReadyToPlay() const { return item_ != nullptr; }
    // Whether a seek waits for the frame at its target.
    bool isSeeking() const { return holding(); }

    // Called on the main thread when playing reaches the item's (forward) end; the player has paused.
    std::function<void(const std::shared_ptr<PlayerItem>&)> onItemEnd;

    const HostClock& clock() const { return clock_; }
    // How many seeks were asked of this player (checks).
    int seekCount() const { return seekCount_; }

private:
    struct Waiter {
        std::int64_t frame;
        std::function<void(bool)> done;
        bool holdsClock = false;  // a seek's: the clock stands at the target until the frame is there
    };
    bool holding() const { return waiter_ && waiter_->holdsClock; }
    void frameArrived();
    void finishWaiter(bool finished);
    void scheduleEndCheck();
    void checkEnd(std::uint64_t generation);

    const HostClock clock_;
    std::shared_ptr<PlayerItem> item_;
    double rate_ = 0;
    double anchorTime_ = 0;  // item second at anchorHost_
    double anchorHost_ = 0;
    std::uint64_t timebaseGeneration_ = 0;
    std::optional<Waiter> waiter_;
    int seekCount_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lumivane::av
