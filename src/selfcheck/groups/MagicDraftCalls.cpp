/*
 * Prepares one draft session and leaves its outcome behind for a later judge. A fresh editor gives
 * up two readings of its project, one kept as the reference and one that the draft is opened on. A
 * fixed script of tool calls then runs against the draft, and the ids and outcomes that matter are
 * gathered in a shared hand-over object. That object is placed on the run only at the very end, so
 * whoever finds it there finds it filled.
 */
#include "selfcheck/groups/MagicDraftCalls.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "agents/MCPDraft.h"
#include "editor/EditorModel.h"
#include "selfcheck/DraftHandOver.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/groups/ToolGroupSetUp.h"
#include "selfcheck/kit/ToolCalls.h"

namespace lumivane {

using Json = nlohmann::json;

std::shared_ptr<MCPDraft> makeMagicDraftCalls(SelfTestRun& run) {
    // A hand-over from an earlier pass must not survive: the failure path below returns without
    // setting one, and the check would then judge stale results.
    run.draftHandOver.reset();
    ToolGroupStart start = startToolGroup(run);
    Project before = start.editor->project();
    // Opened before the gate, so that the failure path closes a draft too.
    std::shared_ptr<MCPDraft> draft = MCPDraft::open(start.editor->project());
    if (!start.gate) {
        run.report("MAGIC DRAFT FAIL no video with sound", false);
        // With no hand-over the check returns at once and never reaches its own token removal, so
        // this path has to do it.
        removeDraftToken(*draft);
        return draft;
    }
    auto handOver = std::make_shared<DraftHandOver>();
    // From here the hand-over owns the editor, and start.editor must not be used again. The calls
    // dereference handOver->editor, so this has to come before them.
    handOver->editor = std::move(start.editor);
    handOver->before = std::move(before);
    handOver->draft = draft;
    handOver->soundAsset = *start.gate;
    callToolsInDraft(*handOver);
    run.draftHandOver = std::move(handOver);
    return draft;
}

void runMagicDraftCalls(SelfTestRun& run) { makeMagicDraftCalls(run); }

void callToolsInDraft(DraftHandOver& handOver) {
    EditorModel& editor = *handOver.editor;
    const auto call = [&](const std::string& tool, const Json& arguments) {
        return runToolInDraft(tool, arguments, editor, handOver.draft);
    };
    // A failed add gives an empty id instead of stopping the script. The later calls still run,
    // and hasDraftShape fails on that id.
    const auto addedID = [&](const Json& arguments) {
        return firstAddedID(call("add_clip", arguments).result).value_or("");
    };
    const std::string asset = handOver.soundAsset.id.string();
    handOver.idA = addedID({{"asset_id", asset}, {"duration", 3.0}});
    // B is added over 1.0 to 3.0 s of the file, which leaves the ramp's 1.5 to 2.2 s inside it.
    handOver.idB = addedID({{"asset_id", asset}, {"source_start", 1.0}, {"duration", 2.0}});
    handOver.idC = addedID({{"asset_id", asset}, {"source_start", 0.5}, {"duration", 1.5}});
    const std::string& a = handOver.idA;
    const std::string& b = handOver.idB;
    const std::string& c = handOver.idC;
    call("trim_clip", {{"clip_id", a}, {"start", 0.5}});
    call("set_grade", {{"clip_ids", Json::array({b})}, {"look", "Mono"}, {"exposure", 0.2}});
    call("add_title", {{"text", "Hello"}, {"start", 0.0}, {"duration", 1.5}});
    call("set_transition", {{"clip_id", b}, {"kind", "dissolve"}});
    call("move_clip", {{"clip_id", c}, {"start", 8.0}});
    // Must directly follow the move, since undo takes back the latest edit. With another call in
    // between, C would stay at 8.0 and hasDraftShape would fail.
    call("history", {{"action", "undo"}});  // takes back the move
    call("set_audio", {{"clip_id", c}, {"gain_db", -12.0}, {"fade_out", 0.5}});
    ToolOutcome speed = call("set_speed", {{"clip_id", b}, {"speed", 4.0}});
    handOver.speedResult = std::move(speed.result);
    handOver.speedFailed = speed.error.has_value();
    handOver.rampError = call("set_speed_ramp", {{"clip_id", b},
                                                 {"speed", 0.25},
                                                 {"from", 1.5},
                                                 {"to", 2.2},
                                                 {"ease", 0.2},
                                                 {"around", 4.0}})
                             .error;
    call("set_sequence", {{"width", 1080}, {"height", 1920}});
    call("delete_clips", {{"clip_ids", Json::array({a})}, {"ripple", true}});
    call("delete_clips", {{"clip_ids", Json::array({c})}, {"ripple", true}});
    // The two flags read in opposite ways: a failed save is what the check wants, a failed frame
    // is not.
    handOver.saveFailed = call("save_project", Json::object()).error.has_value();
    handOver.frameFailed = call("get_frame", {{"time", 1.0}}).error.has_value();
}

}  // namespace lumivane
