#pragma once

#include <chrono>

namespace lumivane {

// After a termination signal the program saves the work and ends its children while its event loop
// still runs. What is left after that (destroying the windows, the editor and its services, letting
// background work finish) must not keep it from ending when a worker is caught in long work that no
// stop reaches: once the deadline is armed, the process ends with the given status `grace` later,
// unless it has ended by itself before. Nothing saved is lost: every file is written atomically, so a
// write cut short leaves the earlier file as it was.
//
// Thread contract: any thread. Only the first arm counts.
class QuitDeadline {
public:
    static constexpr std::chrono::milliseconds defaultGrace{3000};

    static void arm(int status, std::chrono::milliseconds grace = defaultGrace);
};

}  // namespace lumivane
