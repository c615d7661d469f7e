#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace lumivane {

// The clock of the display's input events, as far as this program can read it. Input events carry the
// window system's own times, in milliseconds, whose start and pace belong to the display (a display on
// another machine keeps another clock than this process). The display's time now is taken as the time
// of the latest input event the application was handed, moved on by this process's own clock since
// then: never ahead of the display's, whatever the two clocks read.
//
// `watch` puts one observer on the application (once) that notes every input event with a time that
// the window system hands to a window; `now`
// is none until one has been seen. Tests note events by hand and set the process's clock.
//
// Thread contract: main thread only.
class DisplayClock {
public:
    // Starts noting the times of the application's input events (later calls do nothing).
    static void watch();
    // Notes an input event made at `timestamp` on the display's clock, handed over now.
    static void observe(std::uint64_t timestamp);
    // The display's time now, or none before any input event with a time was seen.
    static std::optional<std::uint64_t> now();
    // Forgets the events seen (tests).
    static void forget();

    // This process's own steady clock, in milliseconds. Tests set their own; none brings back the
    // system's.
    using ProcessClock = std::function<std::uint64_t()>;
    static void setProcessClock(ProcessClock clock);
    static std::uint64_t processNow();
};

}  // namespace lumivane
