/*
 * Carries out a caption call in two passes around a wait. The first pass checks the arguments, so
 * that a bad call is refused before any waiting, and picks the clips whose transcripts are needed.
 * After the wait a planner runs the same checks on the reread project, finds the captions to
 * correct on a preview copy and packs everything into one edit. The answer is then built from the
 * project which that edit produced.
 */
#include "agents/tools/MCPCaptionsTool.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>

#include "agents/MCPServer.h"
#include "analysis/CaptionBlocks.h"
#include "analysis/CaptionCommands.h"
#include "analysis/Transcripts.h"
#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "model/NumberText.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;
using Heard = std::shared_ptr<const Transcript>;

// Holds a copy of the block found on the preview, so the edit can apply the correction after the
// preview is gone.
struct Correction {
    CaptionBlock block;
    std::string text;
};

// What the call decided before it waits.
struct Request {
    // The clips the caller named; empty means that no list was given, which prepare and removal
    // treat as a case of its own. The targets are the clips the call will act on.
    UuidSet ids;
    bool remove = false;
    UuidSet targets;
};

// Goes by the order of the project's clips, not by the order of the targets; none when no target
// is in the project.
std::optional<Uuid> shownOn(const UuidSet& targets, const Project& project) {
    for (const auto& clip : project.clips)
        if (targets.contains(clip.id)) return clip.id;
    return std::nullopt;
}

Request prepare(const MCPToolContext& context, const Transcripts& store) {
    const Project& project = context.project;
    Request request;
    const auto texts = Frame::stringListArgument(context.arguments(), "clip_ids").value_or(std::vector<std::string>{});
    // Texts that don't parse are skipped: with one good id out of two the call goes on with that
    // one, and it is refused only when none parses.
    for (const auto& text : texts)
        if (const auto id = Uuid::parse(text)) request.ids.insert(*id);
    if (!texts.empty() && request.ids.empty()) refuse("clip_ids aren't clip ids from get_project.");
    request.remove = Frame::boolArgument(context.arguments(), "remove") == true;
    // Decided before the check for speech recognition, so captions can be removed on a computer
    // without the speech model.
    if (request.remove) {
        request.targets = captionTargets(project, request.ids);
        return request;
    }
    if (!store.available()) refuse("Captions need speech recognition, which needs the English speech model on this computer.");
    // Named clips come first. Without names, a project that has no caption track yet gets its
    // speech clips, while one that has a track keeps the targets empty, so a call can change just
    // the style or the wording.
    if (!request.ids.empty()) request.targets = captionTargets(project, request.ids);
    else if (!project.captions) request.targets = speechClips(project);
    request.targets = unlockedClips(project, request.targets);
    if (!request.ids.empty() && request.targets.empty()) refuse("Those clips have no sound to caption.");
    if (!project.captions && request.targets.empty())
        refuse("There's no one talking to caption: give clip_ids of clips with speech.");
    return request;
}

std::vector<Correction> corrections(const nlohmann::json& arguments, const std::vector<CaptionBlock>& preview) {
    std::vector<Correction> out;
    const nlohmann::json* edits = Frame::argument(arguments, "edit");
    // One element that isn't an object makes the whole list count as absent, and the call then
    // goes on without corrections.
    if (!edits || !edits->is_array() || !std::all_of(edits->begin(), edits->end(), [](const auto& e) { return e.is_object(); }))
        return out;
    // Every edit is looked up on the same unchanged preview, so an earlier correction can't shift
    // what a later one finds. The lines below dereference both values and rely on refuse not
    // returning.
    for (const auto& edit : *edits) {
        const auto at = Frame::timeArgument(edit, "at");
        const auto text = Frame::stringArgument(edit, "text");
        if (!at || !text) refuse("Each edit needs at (timeline seconds) and text.");
        const auto block = MCPCaptionsTool::captionAt(preview, *at);
        if (!block) refuse("No caption at " + fixedText(*at, 2) + "s.");
        out.push_back({*block, *text});
    }
    return out;
}

MagicEdit removal(const Request& request, const Project& project) {
    const UuidSet targets = request.targets;
    // Depends on the ids the caller named, not on the targets: without names the track, the
    // corrections and the mark on each clip all go, while named clips go through removeCaptions.
    const bool everything = request.ids.empty();
    return MagicEdit::change(shownOn(targets, project), everything ? "No captions" : "Remove captions", [targets, everything](Project& p) {
        if (!everything) return removeCaptions(p, targets);
        p.captions.reset();
        p.captionFixes.reset();
        for (std::size_t i = 0; i < p.clips.size(); ++i)
            if (p.clips[i].captioned) p.clips.edit(i).captioned.reset();
    });
}

}  // namespace

std::optional<CaptionBlock> MCPCaptionsTool::captionAt(const std::vector<CaptionBlock>& blocks, double at) {
    // The end is exclusive: with blocks at 1–2 s and 2–3 s, a time of 2 s means the second.
    for (const auto& block : blocks)
        if (block.start <= at && at < block.end) return block;
    const CaptionBlock* nearest = nullptr;
    for (const auto& block : blocks)
        if (!nearest || std::abs((block.start + block.end) / 2 - at) < std::abs((nearest->start + nearest->end) / 2 - at))
            nearest = &block;
    // With blocks at 1–2 s and 4–5 s, 2.3 s is nearest to the first one's middle and lies before
    // 2.5 s, so the first is returned; 2.5 s itself gives none.
    if (nearest && nearest->start - 0.5 <= at && at < nearest->end + 0.5) return *nearest;
    return std::nullopt;
}

nlohmann::json MCPCaptionsTool::captionsJSON(const Project& project, const std::vector<CaptionBlock>& blocks) {
    if (!project.captions) return nullptr;
    auto ids = nlohmann::json::array();
    for (const auto& clip : captionedClips(project)) ids.push_back(clip.id.string());
    auto shown = nlohmann::json::array();
    for (std::size_t i = 0; i < blocks.size() && i < 60; ++i) {
        std::string text;
        for (const auto& word : blocks[i].words) text += (text.empty() ? "" : " ") + word.text;
        shown.push_back({{"start", Frame::threeDecimals(blocks[i].start)}, {"end", Frame::threeDecimals(blocks[i].end)}, {"text", text}});
    }
    const auto& track = *project.captions;
    // The count covers all blocks, so a caller can tell that the list was cut: 75 blocks give a
    // count of 75 and 60 captions.
    return {{"hidden", track.hidden},
            {"size", Frame::plainNumber(track.style.size)},
            {"position", Frame::plainNumber(track.style.y)},
            {"highlight", track.style.highlight},
            {"clip_ids", ids},
            {"count", blocks.size()},
            {"captions", shown}};
}

// The context is taken by value so that it lives in the coroutine's frame and is still there after
// each wait.
Task<MCPToolOutcome> MCPCaptionsTool::setCaptions(MCPToolContext context, const MCPToolSeams* seams) {
    Transcripts& store = seams->transcripts ? *seams->transcripts : Transcripts::shared();
    Result<Request> prepared = Frame::attempt([&] { return prepare(context, store); });
    if (!prepared) co_return prepared.error();
    const Request request = std::move(prepared.value());
    // Turns null if the editor is destroyed during a wait, so it is checked again after waiting
    // and before it is used.
    QPointer<EditorModel> model(context.call.model);

    if (!request.remove) {
        // The transcripts of the clips asked for, one wait per sound file: clips cut from one file share it.
        QPointer<Transcripts> alive(&store);
        const double limit = seams->transcriptWait;
        std::set<std::string> waited;
        for (const auto& clip : context.project.clips) {
            // Once the editor is gone the remaining clips are passed over, and the check after the
            // loop ends the call.
            if (!request.targets.contains(clip.id) || !clip.assetID || !model) continue;
            const MediaAsset* media = asset(context.project, clip.assetID);
            if (!media) continue;
            const auto sound = model->media().audioURL(media->id);
            if (!sound || !waited.insert(*sound).second) continue;
            std::function<void(std::function<void(Heard)>)> wait = [alive, path = *sound, limit](std::function<void(Heard)> done) {
                // The callback must be called even when the store is gone, or the coroutine would
                // stay suspended for good.
                if (!alive) return done(nullptr);
                alive->ready(path, limit, std::move(done));
            };
            // The transcript handed back is dropped, and a null one doesn't stop the call; the
            // wait only gives recognition time to finish.
            co_await awaitCompletion<Heard>(wait);
        }
        if (!model) co_return makeError(ErrorKind::failed, std::string("The editor closed."));
    }

    // The targets, the preview and the corrections are read again when the edit runs, from the project
    // as it is then: the clips may have changed while the call waited.
    MCPServer::Planner plan = [&]() -> Result<std::vector<MagicEdit>> {
        context.reread();
        return Frame::attempt([&] {
            const Request now = prepare(context, store);
            const Project& start = context.project;
            std::vector<MagicEdit> edits;
            if (now.remove) {
                edits.push_back(removal(now, start));
                return edits;
            }
            // Captions are added to a copy first, so a correction can name a caption that this
            // same call creates.
            Project preview = start;
            addCaptions(preview, now.targets);
            std::vector<Correction> corrected = corrections(context.arguments(), captionBlocks(preview, model->media()));
            const nlohmann::json& args = context.arguments();
            const auto size = Frame::numberArgument("size", args);
            const auto position = Frame::numberArgument("position", args);
            const auto highlight = Frame::boolArgument(args, "highlight");
            const auto hidden = Frame::boolArgument(args, "hidden");
            const UuidSet targets = now.targets;
            // Captures copies, because the edit may run after the planner's locals are gone.
            edits.push_back(MagicEdit::change(shownOn(targets, start), "Captions", [=](Project& p) {
                addCaptions(p, targets);
                // The lines below dereference the track, so without one there is nothing left to
                // do.
                if (!p.captions) return;
                // Out-of-range values are pulled to the nearest limit, so a size of 200 becomes
                // 140; an absent argument leaves the track's value as it is.
                if (size) p.captions->style.size = std::clamp(*size, 28.0, 140.0);
                if (position) p.captions->style.y = std::clamp(*position, 0.1, 0.95);
                if (highlight) p.captions->style.highlight = *highlight;
                if (hidden) p.captions->hidden = *hidden;
                // Comes after addCaptions because the blocks were found on a preview that already
                // had these captions.
                for (const auto& c : corrected) editCaption(p, c.block, c.text);
            }));
            return edits;
        });
    };
    Task<Result<Project>> performing = Frame::perform(context, std::move(plan));
    const Result<Project> done = co_await performing;
    if (!done) co_return done.error();
    if (!model) co_return makeError(ErrorKind::failed, std::string("The editor closed."));
    const Project& after = *done;
    const nlohmann::json answer = {{"captions", captionsJSON(after, captionBlocks(after, model->media()))}};
    co_return Frame::jsonContent(answer);
}

}  // namespace lumivane
