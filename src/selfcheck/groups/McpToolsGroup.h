#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/MediaAsset.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class EditorModel;

// The MCP TOOLS group: eight of the tool server's editing tools called in process on a live editor of its
// own, each awaited before the next: two clips of the sound video added back to back, the first trimmed to
// 2.5 s, a dissolve asked for across the gap (refused), the second graded "Mono" and split at 4 s, its right
// piece deleted with ripple, and a move of a clip that does not exist (refused). The timeline is then read,
// seven undos must empty it, and one line reports.

// The id the answer lists first under the key ("added" or "right"): the answer is an object, the key holds a
// list of objects, the first has a text "id". The empty text in every other case (the tool then refuses it).
std::string listedClipID(const std::optional<nlohmann::json>& answer, const std::string& key);

struct McpToolsMeasurements {
    std::vector<std::string> ranges;   // the video clips by start, "start-end"
    bool layout = false;               // two video clips: 0.0-2.5 and 3.0-4.0 (within 1e-6)
    bool grade = false;                // the last of them graded "Mono", exposure 0.3
    bool audio = false;                // two sound clips before the undos
    bool undo = false;                 // seven undos leave no clip
    std::optional<std::string> error;  // the refused move's error text
};

// The eight calls on the editor with the asset (the group's gate), the checks and the undos. Main thread.
McpToolsMeasurements measureMcpTools(EditorModel& editor, const MediaAsset& asset);

bool mcpToolsPasses(const McpToolsMeasurements& measured);
// "MCP TOOLS OK v1=["0.0-2.5", "3.0-4.0"] grade=true audio=true undo=true error=No clip with id nope.
// get_project has them."; "MCP TOOLS FAIL " (with its blank) when the gate found no video with sound.
std::string mcpToolsLine(const std::optional<McpToolsMeasurements>& measured);

// The group's own editor and gate, the calls when the gate passes, the line and the result.
void runMcpToolsGroup(SelfTestRun& run);

}  // namespace lumivane
