#pragma once

#include <optional>
#include <string>

#include "agents/tools/MCPToolFrame.h"
#include "model/ClipTransform.h"
#include "model/Project.h"

namespace lumivane {

// "set_transform" places, scales and animates the picture of a video, photo or solid (a zoom move that
// pushes in, pushes in and back out, or pulls out over the clip); "set_title_style" changes a title's
// words and look. Each is one step on the named clip alone.
//
//   zoom "in" on a 4 s clip at scale 1:   scale 2, move (0, 1, 4, 4): full frame to 2x over the first second
//
// Thread contract: main thread.
struct MCPTransformTools {
    static MCPToolPlan setTransform(MCPToolContext& context);
    static MCPToolPlan setTitleStyle(MCPToolContext& context);

    // The given transform on the first clip with the id; none when it is the identity.
    static void applyTransform(Project& project, const Uuid& id, const ClipTransform& transform);
    struct TitleStyle {
        std::optional<std::string> font;  // "" is the system font
        std::optional<RGBA> color;
        std::optional<double> size;
        std::optional<bool> bold;
        std::optional<double> x;
        std::optional<double> y;
    };
    // Each given field on the first clip with the id; the others stay.
    static void applyTitleStyle(Project& project, const Uuid& id, const TitleStyle& style);
    // The installed family named so, ignoring case, under the system's own spelling.
    static std::optional<std::string> installedFontFamily(const std::string& name);
};

}  // namespace lumivane
