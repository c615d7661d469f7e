#pragma once

#include <functional>
#include <string_view>

namespace lumivane {

// Writes one report line to standard error: the text and a line feed in a single unbuffered write, so
// lines keep their order and stay whole even when the process ends right after. Every self-test,
// format-check and benchmark line goes through it. Any thread.
void selfTestLog(std::string_view line);

// Where a run's lines go: selfTestLog, or a collector in tests.
using SelfTestLineSink = std::function<void(std::string_view line)>;

}  // namespace lumivane
