#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/tools/MCPToolFrame.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The two read-only tools that show an agent the edit, "get_project" and "list_looks", and the JSON
// records every editing tool answers with.
//
//   project JSON  {"name", "sequence", "playhead", "tracks", "clips", "markers", "in_out", "captions"}
//   clip record   seven keys always ("id", "name", "kind", "track", "start", "end", "duration"), the
//                 others only when they say something (a speed that is not 1, a grade, a link, media
//                 whose file is gone, …)
//   clip result   the records of the given ids in their order, ids of clips that are gone left out
//
// Times, lengths and levels are written with three decimals at most; keys come out sorted.
//
// Thread contract: main thread for the handlers; the builders are pure.
struct MCPProjectTools {
    static MCPContent getProjectTool(MCPToolContext& context);
    static MCPContent listLooks(MCPToolContext& context);

    // The project JSON; tracks top video first, clips by track name (as text), then start. Written as
    // text straight away (a long timeline makes a large answer); getProject reads it back as a value.
    // The records of clips whose library item is among missing (its file is gone) say "missing": true.
    static std::string projectText(const Project& project, const std::string& documentName, double playhead,
                                   const UuidSet& missing = {});
    static nlohmann::json getProject(const Project& project, const std::string& documentName, double playhead);
    static nlohmann::json clipJSON(const Clip& clip, const Project& project);
    static nlohmann::json clipResult(const std::vector<Uuid>& ids, const Project& project);
    static std::string clipResultText(const std::vector<Uuid>& ids, const Project& project);
    static void writeClipResult(JsonWriter& out, const std::vector<Uuid>& ids, const Project& project);
    // The answer of an editing tool: the clip result of the ids, read from the project after the edit.
    static std::function<MCPContent(const MCPToolContext&)> clipResultAnswer(std::vector<Uuid> ids);
    // "#" and six upper-case hex digits; each channel × 255 rounded half away from zero (held to 0...255).
    static std::string hexColorString(double red, double green, double blue);
    // A clip's name as the tools show it: "Solid"; a title's text on one line ("Text" when empty); else
    // its library item's name, or "Missing".
    static std::string clipName(const Clip& clip, const Project& project);
    // The in/out range from the in point (or 0) to the out point (or the project's length); none when
    // neither point is set.
    static std::optional<std::pair<double, double>> inOutRange(const Project& project);
};

}  // namespace lumivane
