#pragma once

#include <functional>

#include "model/ColorGrade.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// Applies `change` to the grade of every clip of `ids` (starting from the neutral grade for a clip that
// has none) and stores the result, or no grade when the result changes nothing. A change sets only the
// fields it names, so every clip keeps its own other values. Pure: any thread.
void applyGradeChange(Project& project, const UuidSet& ids, const std::function<void(ColorGrade&)>& change);

}  // namespace lumivane
