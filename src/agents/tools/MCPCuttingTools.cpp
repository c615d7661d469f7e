/*
 * Turns tool arguments into plans of edits without changing the project itself. A handler finds
 * the clip, widens it to its link group, puts requested times on the frame grid and refuses what
 * can't be done, then returns the edits with a function that writes the answer. Ids of clips that
 * an edit will create are chosen beforehand, so that the edit and the answer agree on them.
 */
#include "agents/tools/MCPCuttingTools.h"

#include <algorithm>
#include <limits>
#include <map>

#include "agents/tools/MCPProjectTools.h"
#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "model/ClipDefaults.h"
#include "model/ClipOperations.h"
#include "model/ClipPlacement.h"
#include "model/ProjectQueries.h"
#include "model/SourceBounds.h"
#include "model/TimeGrid.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;

// The ids may name a clip that exists only after the edit has run, as with the held frame.
MCPToolPlan oneEdit(MagicEdit edit, std::vector<Uuid> answerIDs) {
    MCPToolPlan plan;
    plan.edits.push_back(std::move(edit));
    plan.answer = MCPProjectTools::clipResultAnswer(std::move(answerIDs));
    return plan;
}

UuidSet setOf(const std::vector<Uuid>& ids) { return UuidSet(ids.begin(), ids.end()); }

}  // namespace

MCPToolPlan MCPCuttingTools::moveClip(MCPToolContext& context) {
    const Project& project = context.project;
    const Clip clip = Frame::clipArgument(context.arguments(), project);
    // A negative start is moved to 0 before it is put on the frame grid.
    const double target = frameAligned(project, std::max(0.0, Frame::secondsArgument(context.arguments(), "start")));
    std::map<Uuid, Uuid> tracks;
    // Only the named clip gets an entry here; its linked partners have none, even when a track is
    // given.
    if (const auto named = Frame::stringArgument(context.arguments(), "track"))
        tracks[clip.id] = Frame::trackArgument(*named, clip.kind == ClipKind::audio, project);
    std::vector<Uuid> ids = Frame::unlockedLinkGroup(project, clip);
    return oneEdit(MagicEdit::move(ids, clip.start, target, std::move(tracks)), ids);
}

MCPToolPlan MCPCuttingTools::trimClip(MCPToolContext& context) {
    const Project& project = context.project;
    const nlohmann::json& args = context.arguments();
    const Clip clip = Frame::clipArgument(args, project);
    const std::vector<Uuid> ids = Frame::unlockedLinkGroup(project, clip);

    // Starting from the present edges means that an argument left out keeps its edge and adds no
    // edit below.
    double newStart = clip.start, newEnd = clip.end();
    if (const auto start = Frame::timeArgument(args, "start")) {
        // The head cannot reach before the beginning of the file's content.
        const double earliest = clip.isRetimable() ? clip.start - headMargin(project, clip) : 0;
        // For a clip at 10 s with 2 s of unused content before it, a requested start of 5 s
        // becomes 8 s.
        newStart = frameAligned(project, std::max({0.0, earliest, *start}));
    }
    if (const auto end = Frame::timeArgument(args, "end")) {
        // Nor the tail past its end.
        double latest = std::numeric_limits<double>::infinity();
        // Without known bounds the limit stays infinite and the requested end is used. For a clip
        // at 10 s whose content from its source start to the file's end spans 6 s, the limit is 16
        // s.
        if (const auto bounds = sourceBounds(project, clip); bounds && clip.isRetimable())
            latest = clip.start + clip.timelineSpan(clip.sourceStart, bounds->end);
        newEnd = frameAligned(project, std::min(*end, latest));
    }
    // Also catches a start placed after the end, where the difference is negative.
    if (newEnd - newStart < oneFrame(project.fps)) refuse("That would leave the clip with no length.");

    MCPToolPlan plan;
    // Exact comparison works because an edge that wasn't asked for still holds the very same
    // value. When neither edge moves, the plan has no edits but still answers.
    if (newStart != clip.start) plan.edits.push_back(MagicEdit::trimHead(ids, clip.start, newStart));
    if (newEnd != clip.end()) plan.edits.push_back(MagicEdit::trimTail(ids, clip.end(), newEnd));
    plan.answer = MCPProjectTools::clipResultAnswer(ids);
    return plan;
}

MCPToolPlan MCPCuttingTools::splitClip(MCPToolContext& context) {
    const Project& project = context.project;
    const Clip clip = Frame::clipArgument(context.arguments(), project);
    const double t = frameAligned(project, Frame::secondsArgument(context.arguments(), "at"));
    // The cut must lie more than half a frame inside, so rounding can't let an edge pass as a cut.
    // At 25 fps the margin is 0.02 s: a clip from 2 s to 4 s can be cut from 2.04 s to 3.96 s.
    const double half = halfFrame(project.fps);
    if (!(t > clip.start + half && t < clip.end() - half))
        refuse(Frame::numberText(t) + "s isn't inside the clip (" + Frame::numberText(clip.start) + "\u2013" +
               Frame::numberText(clip.end()) + ").");

    const std::vector<Uuid> ids = Frame::unlockedLinkGroup(project, clip);
    std::map<Uuid, Uuid> pieces;
    std::vector<Uuid> rights;
    // Fills the map for the edit and the list for the answer with the same new ids; the list keeps
    // the order of the group and remains after the map is moved away.
    for (const Uuid& id : ids) rights.push_back(pieces[id] = Uuid::random());

    MCPToolPlan plan;
    // The last id is the new link for the right pieces, which keeps them apart from the left ones.
    plan.edits.push_back(MagicEdit::blade(ids, t, std::move(pieces), Uuid::random()));
    plan.answer = [ids, rights](const MCPToolContext& c) {
        JsonWriter out(true);
        out.beginObject();
        MCPProjectTools::writeClipResult(out.key("left"), ids, c.current());
        MCPProjectTools::writeClipResult(out.key("right"), rights, c.current());
        out.endObject();
        return Frame::textContent(out.take());
    };
    return plan;
}

MCPToolPlan MCPCuttingTools::detachAudio(MCPToolContext& context) {
    const Clip clip = Frame::clipArgument(context.arguments(), context.project);
    if (!clip.linkID) refuse("That clip isn't linked to anything.");
    // Takes the whole group, clips on locked tracks included, unlike the tools that change timing.
    const std::vector<Uuid> ids = Frame::linkGroup(context.project, clip);
    return oneEdit(MagicEdit::change(clip.id, "Detach", [group = setOf(ids)](Project& p) { unlinkClips(p, group); }), ids);
}

MCPToolPlan MCPCuttingTools::freezeFrame(MCPToolContext& context) {
    const Project& project = context.project;
    const nlohmann::json& args = context.arguments();
    const Clip clip = Frame::clipArgument(args, project);
    if (clip.kind != ClipKind::video || clip.isFreeze()) refuse("Freeze frames are made from a video clip.");
    // Without a time the middle is used: 12 s for a clip that starts at 10 s and lasts 4 s.
    const double t = frameAligned(project, Frame::timeArgument(args, "at").value_or(clip.start + clip.duration * 0.5));
    if (!(clip.start < t && t < clip.end()))
        refuse("at has to be inside the clip (" + Frame::numberText(clip.start) + "\u2026" + Frame::numberText(clip.end()) + ").");
    // A partner that could not move along would drift out of sync.
    Frame::refuseLockedPartner(project, clip);
    // Two seconds by default; zero or a negative length becomes one frame, so the held clip is
    // never empty.
    const double hold = std::max(Frame::timeArgument(args, "seconds").value_or(2), oneFrame(project.fps));
    // Worked out on the project as it is now and handed to the edit as a fixed value.
    const double fileTime = frozenSecond(project, clip, t);

    const Uuid held = Uuid::random();
    return oneEdit(MagicEdit::change(clip.id, "Freeze",
                                     [clip, held, t, hold, fileTime](Project& p) {
                                         MCPCuttingTools::freezeFrame(p, clip, held, t, hold, fileTime);
                                     }),
                   {held});
}

void MCPCuttingTools::freezeFrame(Project& project, const Clip& clip, const Uuid& id, double time, double hold,
                                  double fileTime) {
    // The namespace is spelled out because the plain name would find this struct's own overloads.
    // The clip comes back under an id made there, which is then replaced by the one the caller has
    // already put into its answer.
    const Uuid made = lumivane::freezeFrame(project, clip, time, hold, fileTime);
    if (Clip* frame = project.clips.editFirst([&](const Clip& c) { return c.id == made; })) {
        frame->id = id;
        frame->color = newClipColor;
    }
}

MCPToolPlan MCPCuttingTools::reverseClip(MCPToolContext& context) {
    const Project& project = context.project;
    const Clip clip = Frame::clipArgument(context.arguments(), project);
    if (!clip.isRetimable() || clip.reversedFrom) refuse("Only video and sound from a file can be reversed.");
    const std::vector<Uuid> ids = Frame::unlockedLinkGroup(project, clip);
    // An unset flag counts as forwards. The named clip alone decides the direction, and the whole
    // group is set to it, so partners that differed before end up the same.
    const bool on = !clip.reversed.value_or(false);
    // Sound is prepared only when turning reverse on, and only for the group's audio clips that
    // have an asset.
    if (on)
        for (const Uuid& id : ids)
            if (const Clip* c = lumivane::clip(project, id); c && c->kind == ClipKind::audio && c->assetID)
                context.model().media().prepareReversedAudio(*c->assetID);
    return oneEdit(MagicEdit::change(clip.id, on ? "Reverse" : "Forwards",
                                     [group = setOf(ids), on](Project& p) { reverse(p, group, on); }),
                   ids);
}

}  // namespace lumivane
