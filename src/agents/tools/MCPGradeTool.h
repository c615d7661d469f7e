#pragma once

#include <optional>

#include "agents/tools/MCPToolFrame.h"
#include "model/Project.h"

namespace lumivane {

// "set_grade": puts a look on clips (a built-in look, or a 3D LUT in a .cube file), takes it off, and
// sets its strength, exposure, contrast, saturation, temperature and tint. Every listed clip and every
// setting is checked first; then one step colours them all, each listed clip alone (no linked clips,
// locks not looked at). Per clip the edits come as: look (or "No look"), exposure, contrast,
// saturation, "Colour".
//
// Thread contract: main thread.
struct MCPGradeTool {
    static MCPToolPlan setGrade(MCPToolContext& context);

    // The clip's grade (or the neutral one) loses its look; a grade left neutral goes altogether.
    static void removeLook(Project& project, const Uuid& id);
    // The clip's grade (or the neutral one) takes the given values: the intensity held to 0...1,
    // temperature and tint to -50...50. The grade stays even when it is now neutral.
    static void applyGradeValues(Project& project, const Uuid& id, std::optional<double> lookIntensity,
                                 std::optional<double> temperature, std::optional<double> tint);
};

}  // namespace lumivane
