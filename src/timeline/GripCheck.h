#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumivane {

// The fixed cases of the grip arithmetic that the self-test runs: nine grip drags on a 400-point bar
// (lengths 20…400, mirror 1) and two mirrored ones, each start and end within 0.01. Returns one line per
// failure, "GRIP FAIL <case>: <start> <end>", or "GRIP FAIL playhead anchor" when a mirrored drag loses
// the playhead's place; empty when all pass. `drag` is the function checked (gripDrag unless a test
// hands in another).
using GripFunction = std::function<std::pair<double, double>(int, double, double, double, double, double, double, double)>;
std::vector<std::string> gripCheckFailures(const GripFunction& drag = {});

}  // namespace lumivane
