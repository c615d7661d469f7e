/*
 * Controls playback, history and saving, and starts the automatic edit. Playback and history work
 * on the draft when the call has one and on the live editor otherwise, and then report the state
 * they find after the step. Saving and the automatic edit are turned down on a draft. autoEdit is
 * the one coroutine here: it waits for the editor to be free, starts the run, and polls until the
 * run is over before describing the project.
 */
#include "agents/tools/MCPPlaybackTools.h"

#include <cstdio>

#include "agents/MCPDraft.h"
#include "agents/MCPServer.h"
#include "agents/tools/MCPProjectTools.h"
#include "assistant/MagicState.h"
#include "editor/EditorModel.h"
#include "editor/MissingMedia.h"
#include "model/NumberText.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;

std::string playheadText(double seconds) { return fixedText(seconds, 3); }

}  // namespace

MCPContent MCPPlaybackTools::playback(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    const auto action = Frame::stringArgument(args, "action");
    // A draft only has a playhead to move. Any action other than seek changes nothing and gets the
    // same answer.
    if (context.onDraft()) {
        MCPDraft& draft = *context.call.draft;
        if (action == "seek") draft.playhead = std::max(0.0, Frame::secondsArgument(args, "time"));
        return Frame::textContent("Playhead at " + playheadText(draft.playhead) +
                                  "s. Playback is off while making a Magic edit; use get_frame to see the cut.");
    }
    EditorModel& model = context.model();
    if (action == "play") {
        model.play();
    } else if (action == "pause") {
        model.pause();
    } else if (action == "seek") {
        // A negative time goes to the beginning: -2 becomes 0.
        model.seek(std::max(0.0, Frame::secondsArgument(args, "time")));
    } else {
        refuse("action is play, pause or seek.");
    }
    return Frame::textContent("Playhead at " + playheadText(model.playhead) + "s, " +
                              (model.isPlaying() ? "playing" : "paused") + ".");
}

MCPContent MCPPlaybackTools::history(MCPToolContext& context) {
    const auto action = Frame::stringArgument(context.arguments(), "action");
    // A missing action is an empty optional, which differs from both words and is refused too.
    // Past this line, not undo means redo.
    if (action != "undo" && action != "redo") refuse("action is undo or redo.");
    const bool undo = action == "undo";
    if (MCPDraft* draft = context.call.draft.get()) {
        // The draft is asked beforehand whether it can step; the live model below tells by its
        // return value.
        if (undo ? !draft->canUndo() : !draft->canRedo()) refuse(undo ? "Nothing to undo." : "Nothing to redo.");
        undo ? draft->undo() : draft->redo();
    } else {
        // Through the editor's door no show plays in and no gesture is held: the step taken back is the
        // last that landed (a person's whole gesture, say), and the answer follows what the history did.
        EditorModel& model = context.model();
        if (!(undo ? model.undo() : model.redo())) refuse(undo ? "Nothing to undo." : "Nothing to redo.");
    }
    return Frame::textContent("Done. " + std::to_string(context.current().clips.size()) + " clips on the timeline.");
}

MCPContent MCPPlaybackTools::saveProject(MCPToolContext& context) {
    Frame::notInMagicEdit(context.onDraft(), "save_project");
    EditorModel& model = context.model();
    const auto file = model.fileURL();
    // Saving only overwrites the project's own file; no path is taken from the arguments.
    if (!file) refuse("This project has never been saved; ask the person to save it (File > Save).");
    if (const auto saved = model.saveTo(*file); !saved) refuse(saved.error().message);
    // Reached only after a successful save, so a failed one doesn't enter the recent list.
    model.noteRecent(*file);
    return Frame::textContent("Saved.");
}

Task<MCPToolOutcome> MCPPlaybackTools::autoEdit(MCPToolContext context, const MCPToolSeams* seams) {
    if (context.onDraft()) co_return makeError(ErrorKind::unsupported, "auto_edit isn't available while making a Magic edit.");
    if (!seams->startMagicRun) co_return makeError(ErrorKind::unsupported, "auto_edit isn't available in this build yet.");
    // This reference and the seams pointer are used again after each wait, so what they refer to
    // has to outlive the run.
    const MagicState& magic = context.call.server->magicState();
    QPointer<EditorModel> model(context.call.model);
    // The run starts once no other edit plays and no gesture is held: its show would end the gesture
    // and empty the selection under the person's pointer.
    const Result<void> free = co_await Frame::waitForStage(context);
    if (!free) co_return free.error();
    // A returned text is the reason the run didn't start; an empty result means it did.
    if (const auto why = seams->startMagicRun(*model))
        co_return makeError(ErrorKind::failed, "The automatic edit didn't start: " + *why);
    // Sleeps before the first look, so at least one interval passes even for a very short run.
    do {
        co_await sleepOnMain(seams->runLook);
    } while (magic.busy());
    // The editor may have gone during the waits, which leaves the QPointer null.
    if (!model) co_return makeError(ErrorKind::failed, "Lumivane isn't ready yet.");
    // Read from the model and not from the context, whose project dates from before the run.
    co_return Frame::textContent(MCPProjectTools::projectText(model->project(), model->displayName(), model->playhead,
                                                              missingAssetIDs(model->project())));
}

}  // namespace lumivane
