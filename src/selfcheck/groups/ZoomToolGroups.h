#pragma once

#include <functional>
#include <optional>
#include <string>

#include "agents/MCPToolRegistry.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class EditorModel;

// Two groups of the media-and-audio checks that set zoom moves from two sides: the tool server's
// "set_transform" on a live editor (ZOOM TOOL) and the on-device assistant's zoom requests (LOCAL ZOOM).
// Each prints one line.

// ZOOM TOOL: a 6 s solid alone on the first video track of a fresh editor; zoom in (from 1 s for 1.5 s,
// focus x 0.75), "get_project", zoom out (the last 2 s, linear), zoom off, and the word "sideways".
struct ZoomToolResult {
    bool in = false;          // scale exactly 2, x −0.5, a zoom in over 1–2.5 s, untouched before, full after
    bool shown = false;       // get_project's text holds "zoom" in double quotes
    bool out = false;         // a linear zoom out over 4–6 s
    bool off = false;         // no zoom move, the scale still 2
    bool refusesBad = false;  // "sideways" refused
    std::optional<std::string> inError;  // the zoom-in call's error text

    bool passes() const { return refusesBad && in && shown && out && off; }
};
// The "get_project" call on the editor: the tool's content items; none when the call fails.
using ProjectReport = std::function<std::optional<MCPContent>(EditorModel& editor)>;
std::optional<MCPContent> getProjectContent(EditorModel& editor);
// Main thread.
ZoomToolResult measureZoomTool(const ProjectReport& report = getProjectContent);
// Ends with one blank, then the zoom-in call's error text when it failed.
std::string zoomToolLine(const ZoomToolResult& result);
void runZoomToolGroup(SelfTestRun& run);

// LOCAL ZOOM: two 4 s solids back to back; no editor, the requests are applied to project values.
struct LocalZoomResult {
    bool asks = false;             // a zoom request is told from an add request
    bool selected = false;         // "@selected" zooms the selected first solid, not the one under the playhead
    bool inOutAtPlayhead = false;  // "zoom in and out 1.5x" zooms the second solid, under the playhead
    bool off = false;              // "remove the zoom" keeps the first solid's scale 2

    bool passes() const { return asks && selected && inOutAtPlayhead && off; }
};
LocalZoomResult measureLocalZoom();
std::string localZoomLine(const LocalZoomResult& result);
void runLocalZoomGroup(SelfTestRun& run);

}  // namespace lumivane
