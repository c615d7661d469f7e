#pragma once

#include <functional>

namespace lumivane {

// The program's concurrent ParallelFor (model/ParallelFor.h): runs body(0) … body(count − 1), each
// exactly once, spread over all cores, and returns when every call has finished.
//
// The calling thread takes part, and helpers come from one process-wide concurrent queue,
// "lumivane.parallel", with one worker fewer than there are cores. Since the caller works through the
// calls itself when the helpers are busy, it never waits on a queue: calls from several threads at once,
// and calls nested inside body, are safe. body must not throw and must be safe to run concurrently for
// different indices. May be called from any thread.
void runConcurrently(int count, const std::function<void(int index)>& body);

}  // namespace lumivane
