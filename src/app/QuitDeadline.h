#pragma once

#include <chrono>
#include <functional>

namespace lumivane {

// After a termination signal the program saves the work and ends its children while its event loop
// still runs. What is left after that (destroying the windows, the editor and its services, letting
// background work finish) must not keep it from ending when a worker is caught in long work that no
// stop reaches: once the deadline is armed, the process ends `defaultGrace` later with `abandonedStatus`,
// unless it has ended by itself before. Nothing saved is lost: every file is written atomically, so a
// write cut short leaves the earlier file as it was.
//
// Thread contract: any thread. Only the first arm counts.
class QuitDeadline {
public:
    static constexpr std::chrono::milliseconds defaultGrace{3000};
    // The status of an end the deadline made: work was left unfinished, so the end is no success.
    static constexpr int abandonedStatus = 1;

    // Waits out the grace on the deadline's own thread; when it returns, the process ends. Empty: the
    // thread sleeps for it.
    using Wait = std::function<void(std::chrono::milliseconds grace)>;

    static void arm(Wait wait = {});
};

}  // namespace lumivane
