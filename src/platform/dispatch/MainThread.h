#pragma once

#include <chrono>
#include <functional>

namespace lumivane {

// The one way results of background work reach the Qt main thread. Safe to call from any thread.
// The work is queued on the main event loop of the QCoreApplication; calls made from one thread run in
// the order they were made. Without a QCoreApplication the work is dropped.

// Runs the work on the main thread at its next pass of the event loop (never inline, even when called
// from the main thread).
void runOnMain(std::function<void()> work);

// Runs the work on the main thread once the delay has passed.
void runOnMainAfter(std::chrono::milliseconds delay, std::function<void()> work);

// True on the thread that runs the QCoreApplication's event loop.
bool isMainThread();

}  // namespace lumivane
