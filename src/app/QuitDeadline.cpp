#include "app/QuitDeadline.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace lumivane {

namespace {

std::atomic<bool> deadlineArmed{false};

}  // namespace

void QuitDeadline::arm(Wait wait) {
    if (deadlineArmed.exchange(true)) return;
    std::thread([wait = std::move(wait)] {
        if (wait) wait(defaultGrace);
        else std::this_thread::sleep_for(defaultGrace);
        // Standard error is unbuffered; what else the process holds (threads, locks) is not waited for.
        static const char line[] = "Lumivane: background work did not stop; ending without it.\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
        std::_Exit(abandonedStatus);
    }).detach();
}

}  // namespace lumivane
