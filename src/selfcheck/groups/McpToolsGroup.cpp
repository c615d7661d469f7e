/*
 * Drives one editor through a chain of tool calls in which later calls use clip ids read out of
 * earlier answers, then judges the timeline that results. The calls and checks run only when the
 * set-up yields a gate asset; verdict and report line are both worked out from the same stored
 * measurements. The order inside the measurement is fixed: ids are read before the calls that need
 * them, and the timeline is checked before the undos that empty it.
 */
#include "selfcheck/groups/McpToolsGroup.h"

#include <cmath>

#include "editor/EditorModel.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/groups/ToolGroupSetUp.h"
#include "selfcheck/kit/ToolCalls.h"

namespace lumivane {

namespace {

using Json = nlohmann::json;

constexpr double timeTolerance = 1e-6;

// Strictly less than the tolerance apart, so a NaN is near nothing.
bool near(double value, double expected, double tolerance = timeTolerance) {
    return std::fabs(value - expected) < tolerance;
}

}  // namespace

std::string listedClipID(const std::optional<Json>& answer, const std::string& key) {
    if (!answer || !answer->is_object()) return "";
    const auto listed = answer->find(key);
    if (listed == answer->end() || !listed->is_array() || listed->empty()) return "";
    // One entry that is no object spoils the whole list, even behind a good first one. It also
    // guarantees that front() is an object when find is called on it below.
    for (const Json& item : *listed)
        if (!item.is_object()) return "";
    const auto id = listed->front().find("id");
    return id != listed->front().end() && id->is_string() ? id->get<std::string>() : "";
}

McpToolsMeasurements measureMcpTools(EditorModel& editor, const MediaAsset& asset) {
    const std::string assetID = asset.id.string();
    const ToolOutcome first = runToolLive("add_clip", {{"asset_id", assetID}, {"duration", 3.0}}, editor);
    const ToolOutcome second =
        runToolLive("add_clip", {{"asset_id", assetID}, {"source_start", 1.0}, {"duration", 2.0}}, editor);
    // A failed add gives the empty text here and the later calls still run with it, so the failure
    // shows in the measurements instead of stopping the chain.
    const std::string firstID = listedClipID(first.result, "added");
    const std::string secondID = listedClipID(second.result, "added");
    runToolLive("trim_clip", {{"clip_id", firstID}, {"end", 2.5}}, editor);
    runToolLive("set_transition", {{"clip_id", secondID}, {"kind", "dissolve"}, {"duration", 0.4}}, editor);
    runToolLive("set_grade", {{"clip_ids", Json::array({secondID})}, {"look", "Mono"}, {"exposure", 0.3}}, editor);
    // The second clip lies at 3.0-5.0, so this split gives 3.0-4.0 and 4.0-5.0. Nothing follows
    // the right piece, so deleting it with ripple leaves the left one at 3.0-4.0.
    const ToolOutcome split = runToolLive("split_clip", {{"clip_id", secondID}, {"at", 4.0}}, editor);
    const std::string rightID = listedClipID(split.result, "right");
    runToolLive("delete_clips", {{"clip_ids", Json::array({rightID})}, {"ripple", true}}, editor);
    const ToolOutcome move = runToolLive("move_clip", {{"clip_id", "nope"}, {"start", 1.0}}, editor);

    McpToolsMeasurements m;
    const Project& project = editor.project();
    const std::vector<Clip> videos = clipsByStart(videoClips(project.clips));
    for (const Clip& clip : videos)
        m.ranges.push_back(ReportText::of(clip.start) + "-" + ReportText::of(clip.start + clip.duration));
    m.layout = videos.size() == 2 && near(videos[0].start + videos[0].duration, 2.5) && near(videos[1].start, 3.0) &&
               near(videos[1].start + videos[1].duration, 4.0);
    if (!videos.empty()) {
        // Sorted by start, the last clip is the left half of the split, which must still carry the
        // grade set before the split.
        const std::optional<ColorGrade>& grade = videos.back().grade;
        m.grade = grade && grade->look == "Mono" && near(grade->exposure, 0.3, 1e-9);
    }
    m.error = move.error;
    m.audio = audioClips(project.clips).size() == 2;
    // One undo for each call before the move; the refused dissolve made no step, so the last finds none.
    for (int i = 0; i < 7; ++i) editor.undo();
    m.undo = editor.project().clips.empty();
    return m;
}

bool mcpToolsPasses(const McpToolsMeasurements& m) {
    // The error only has to be present; its wording goes into the line but is not compared.
    return m.layout && m.grade && m.undo && m.error.has_value() && m.audio;
}

std::string mcpToolsLine(const std::optional<McpToolsMeasurements>& measured) {
    if (!measured) return "MCP TOOLS FAIL ";
    const McpToolsMeasurements& m = *measured;
    using ReportText::of;
    return "MCP TOOLS " + ReportText::verdict(mcpToolsPasses(m)) + " v1=" + ReportText::quoted(m.ranges) +
           " grade=" + of(m.grade) + " audio=" + of(m.audio) + " undo=" + of(m.undo) +
           " error=" + m.error.value_or("none");
}

void runMcpToolsGroup(SelfTestRun& run) {
    ToolGroupStart start = startToolGroup(run);
    std::optional<McpToolsMeasurements> measured;
    if (start.gate) measured = measureMcpTools(*start.editor, *start.gate);
    run.report(mcpToolsLine(measured), measured && mcpToolsPasses(*measured));
}

}  // namespace lumivane
