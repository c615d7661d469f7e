#pragma once

#include <functional>

namespace lumivane {

// Runs body(0), body(1), … body(count − 1), each exactly once, and returns when all have finished.
// An implementation may run the calls at the same time on several threads, so body must be safe to call
// concurrently for different indices. Heavy model work (such as baking a grade cube) takes one of these,
// so that the model itself stays free of threads; the platform supplies a concurrent one.
using ParallelFor = std::function<void(int count, const std::function<void(int index)>& body)>;

// The default: every call in order on the calling thread.
void runSerially(int count, const std::function<void(int index)>& body);

}  // namespace lumivane
