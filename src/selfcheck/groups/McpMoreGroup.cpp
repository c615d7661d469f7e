#include "selfcheck/groups/McpMoreGroup.h"

#include "agents/MCPDraft.h"
#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "selfcheck/groups/ToolGroupSetUp.h"

namespace lumivane {

namespace {

using Json = nlohmann::json;

// What the group's steps share: its editor, its check set, the run (for its lines and output folder), and
// the 3 s clip its first call added, as the answer named it and as a UUID.
struct McpMoreStretch {
    SelfTestRun& run;
    EditorModel& editor;
    McpMoreChecks& checks;
    std::string clipID;
    std::optional<Uuid> clip;

    ToolOutcome call(const std::string& tool, const Json& arguments, std::shared_ptr<MCPDraft> draft = nullptr) {
        return runToolCall(tool, arguments, std::move(draft), editor);
    }
    const Project& project() const { return editor.project(); }
};

// Markers, the in/out range and a transform.
void checkMarkersRangeAndTransform(McpMoreStretch& s) {
    const std::string markerID =
        addedItemID(s.call("set_marker", {{"time", 1.0}, {"name", "Beat"}, {"color", "red"}}).result).value_or("");
    s.call("set_marker", {{"marker_id", markerID}, {"name", "Drop"}});
    s.call("set_marker", {{"time", 2.0}});
    s.checks["markers"] = markersHold(s.project());
    s.call("delete_markers", {{"marker_ids", Json::array({markerID})}});
    s.checks["delete"] = oneMarkerLeft(s.project());
    s.call("set_in_out", {{"in", 0.5}, {"out", 2.5}});
    s.checks["in_out"] = inOutHolds(s.project());
    s.call("set_transform", {{"clip_id", s.clipID}, {"scale", 1.5}, {"x", 0.1}});
    s.checks["transform"] = transformHolds(s.project(), s.clip);
}

// A title, a solid and captions.
void checkTitleSolidAndCaptions(McpMoreStretch& s) {
    const std::string titleID =
        addedItemID(s.call("add_title", {{"text", "Hi"}, {"start", 0.0}, {"duration", 1.0}}).result).value_or("");
    const bool fontRefused =
        s.call("set_title_style", {{"clip_id", titleID}, {"font", "No Such Font Anywhere"}}).error.has_value();
    s.call("set_title_style", {{"clip_id", titleID},
                               {"text", "Hello"},
                               {"size", 80.0},
                               {"color", "#FF0000"},
                               {"x", 0.3},
                               {"bold", false}});
    const std::optional<Clip> title = clipNamed(s.project(), titleID);
    s.checks["title"] = titleHolds(title);
    s.checks["bad_font"] = badFontRefused(titleID, fontRefused);
    if (const auto line = titleDiagnostic(title, s.checks["title"])) s.run.log(*line);

    const std::string solidID =
        addedItemID(s.call("add_solid", {{"color", "#112233"}, {"start", 5.0}, {"duration", 1.0}}).result).value_or("");
    s.call("set_solid_color", {{"clip_id", solidID}, {"color", "#445566"}});
    s.checks["solid"] = solidHolds(clipNamed(s.project(), solidID));

    const auto captions =
        s.call("set_captions", {{"clip_ids", Json::array({s.clipID})}, {"size", 80.0}, {"highlight", false}}).error;
    s.checks["captions"] = captionsHold(captions, s.project());
    if (!s.checks["captions"]) s.run.log(captionsDiagnostic(captions));
    s.call("set_captions", {{"remove", true}});
    s.checks["captions_off"] = captionsOffHold(s.project());
}

// A freeze frame, reversing, detaching, duplicating, a track's settings and media search.
void checkClipToolsAndSearch(McpMoreStretch& s) {
    const std::optional<double> endBefore = latestVideoEnd(s.project());
    s.call("freeze_frame", {{"clip_id", s.clipID}, {"at", 1.0}, {"seconds", 1.0}});
    s.checks["freeze"] = freezeHolds(s.project(), endBefore);
    s.call("reverse_clip", {{"clip_id", s.clipID}});
    s.checks["reverse"] = reverseHolds(s.project(), s.clip);
    s.call("detach_audio", {{"clip_id", s.clipID}});
    s.checks["detach"] = detachHolds(s.project(), s.clip);
    s.call("duplicate_clip", {{"clip_id", s.clipID}, {"start", 12.0}});
    s.checks["duplicate"] = duplicateHolds(s.project());
    s.call("set_track", {{"track", "A1"}, {"muted", true}, {"gain_db", -3.0}});
    s.checks["track"] = trackHolds(s.project());
    const auto nothing = s.call("search_media", {{"shows", "zzqqxx"}}).result;
    const auto unasked = s.call("search_media", Json::object()).error;
    s.checks["search"] = searchHolds(nothing, unasked);
}

// The export refused in a draft and made live (the tool waits for its queue item), the exported file
// removed again, and the group's edits undone.
void checkExportAndUndo(McpMoreStretch& s) {
    const std::shared_ptr<MCPDraft> draft = MCPDraft::open(s.project());
    const bool refused = s.call("export", {{"name", "mcp-export"}}, draft).error.has_value();
    draft->close();
    const ToolOutcome live = s.call("export", {{"name", "mcp-export"}, {"height", 360}, {"wait", true}});
    s.checks["export"] = exportHolds(live, s.run.outDir());
    s.checks["export_refused_in_magic"] = refused;
    (void)removeExportedFile(exportedPath(live.result), s.run.outDir());

    for (int pass = 0; pass < 40; ++pass)
        if (s.editor.canUndo()) s.editor.undo();
    s.checks["undo"] = undoHolds(s.project());
}

// The editor's media store opens the loaded project's files one after another in the background, and the
// tools reach a video's sound through what the store opened (set_captions transcribes it from there): the
// calls begin once the gate video's opening has ended, looked at every 50 ms for at most 2 minutes.
void awaitOpened(const SelfTestRun& run, EditorModel& editor, const Uuid& asset) {
    for (int look = 0; look < 2400 && editor.media().opening.contains(asset); ++look)
        run.limits().pause(std::chrono::milliseconds(50));
}

}  // namespace

void runMcpMoreGroup(SelfTestRun& run) {
    ToolGroupStart start = startToolGroup(run);
    start.editor->setExportTarget("selftest", run.outDir().string());
    McpMoreChecks checks;
    if (start.gate) {
        awaitOpened(run, *start.editor, start.gate->id);
        const ToolOutcome added =
            runToolCall("add_clip", {{"asset_id", start.gate->id.string()}, {"duration", 3.0}}, nullptr, *start.editor);
        McpMoreStretch stretch{run, *start.editor, checks, addedItemID(added.result).value_or(""), std::nullopt};
        stretch.clip = Uuid::parse(stretch.clipID);
        checkMarkersRangeAndTransform(stretch);
        checkTitleSolidAndCaptions(stretch);
        checkClipToolsAndSearch(stretch);
        checkExportAndUndo(stretch);
    }
    run.report(mcpMoreLine(checks), mcpMorePasses(checks));
}

}  // namespace lumivane
