#pragma once

namespace lumivane {

// (3 - 2u) u²: the S-curve of eased speed ramps, zoom moves and smooth fades, for u in 0...1.
inline double smoothstep(double u) { return (3 - 2 * u) * (u * u); }

}  // namespace lumivane
