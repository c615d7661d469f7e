#pragma once

#include <memory>
#include <string>

#include "model/CubeLUT.h"

namespace lumivane {

// Where the grade bake gets the LUT that a look names by path. The model never touches files itself;
// the platform implements this with a process-wide cache of LUT files.
class LUTSource {
public:
    virtual ~LUTSource() = default;

    // The LUT read from the file at exactly this path, or null when there is none that can be read.
    // Implementations must be safe to call from any thread.
    virtual std::shared_ptr<const CubeLUT> cached(const std::string& path) = 0;
};

}  // namespace lumivane
