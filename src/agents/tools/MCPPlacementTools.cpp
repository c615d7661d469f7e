/*
 * Turns each request into a plan: a list of edits in the order they must run, and an answer
 * function called with the context later. The methods read their arguments against the working
 * project and refuse before a plan is returned, so a refused call leaves no half-built list
 * behind. Ids for clips, and for tracks made inside the plan, are chosen here, which lets a later
 * edit and the answer refer to something an earlier edit creates. An edit that adds a track
 * therefore comes before the one that places clips on it.
 */
#include "agents/tools/MCPPlacementTools.h"

#include <algorithm>
#include <map>

#include "agents/MCPToolPieces.h"
#include "agents/tools/MCPProjectTools.h"
#include "assistant/LocalTracks.h"
#include "editor/EditorModel.h"
#include "editor/GraphemeStops.h"
#include "model/ClipDefaults.h"
#include "model/ProjectQueries.h"
#include "model/SourceBounds.h"
#include "model/TimeGrid.h"
#include "model/Utf8.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;

// The track name is looked up in the project after the edits, since the track may have been
// created by the same plan. Start and end come from the planned clip itself.
nlohmann::json addedJSON(const Clip& clip, const Project& after) {
    return {{"id", clip.id.string()},
            {"track", Frame::trackName(clip.trackID, after)},
            {"start", Frame::threeDecimals(clip.start)},
            {"end", Frame::threeDecimals(clip.end())}};
}

// The latest end among the clips on the track, 0 when it has none.
double trackEnd(const Project& project, const Uuid& track) {
    double end = 0;
    for (const Clip& c : project.clips)
        if (c.trackID == track) end = std::max(end, c.end());
    return end;
}

}  // namespace

MCPToolPlan MCPPlacementTools::addClip(MCPToolContext& context) {
    const Project& project = context.project;
    const nlohmann::json& args = context.arguments();
    const MediaAsset item = Frame::assetArgument(args, project);
    const bool sound = item.kind == MediaKind::audio;
    const Uuid track = Frame::trackArgument(Frame::stringArgument(args, "track").value_or(sound ? "A1" : "V1"), sound, project);

    // Without a start the clip goes behind the last one on its track; a negative start becomes 0.
    const double start = std::max(0.0, Frame::timeArgument(args, "start").value_or(trackEnd(project, track)));
    // Seconds of the file, from where its content starts at the earliest.
    const double sourceStart =
        std::max(item.firstSecond(), Frame::timeArgument(args, "source_start").value_or(item.firstSecond()));
    // These limits hold for a photo, which has no length of its own: 5 seconds unless asked
    // otherwise, 3600 at most. For sound and video both are replaced by what is left of the file.
    double longest = 3600, length = 5;
    if (item.kind != MediaKind::image) {
        // Checked before the subtraction, so a start beyond the content is refused and doesn't
        // yield a negative length.
        if (!sourceBounds(item, false).holds(sourceStart))
            refuse("source_start is past the end of " + item.name + " (" + Frame::numberText(item.endSecond) + "s).");
        longest = length = item.endSecond - sourceStart;
    }
    // The upper limit is applied first and the one-frame minimum second. With a file ending at 12
    // and a source start of 4, 8 seconds are left: a duration of 10 is cut to 8, none given means
    // 8, and 0 is raised to one frame.
    const double frame = oneFrame(project.fps);
    const double duration =
        frameAligned(project, std::max(std::min(Frame::timeArgument(args, "duration").value_or(length), longest), frame));

    // The sound goes on the first free unlocked audio track; else on A1 over what lies there, unless A1 is
    // locked (or missing): then on a new audio track made in the same step.
    std::optional<Uuid> newTrack;
    // A sound item uses its own track for both arguments of makeClips. A photo or a silent video
    // never causes a new audio track; if no other track is found, this value simply stays the
    // picture's track.
    Uuid soundTrack = track;
    if (!sound) {
        if (const auto free = freeTrack(project, TrackKind::audio, start, duration)) {
            soundTrack = *free;
        } else if (!project.audioTracks.empty() && !project.audioTracks[0].locked) {
            soundTrack = project.audioTracks[0].id;
        } else if (item.kind == MediaKind::video && item.hasAudio) {
            newTrack = Uuid::random();
            soundTrack = *newTrack;
        }
    }

    std::vector<Clip> clips = context.model().makeClips(DragPayload::asset(item.id), track, soundTrack,
                                                        frameAligned(project, start));
    if (clips.empty()) refuse("Couldn't make a clip from " + item.name + ".");
    // Every clip made for the item gets the same source start and duration, which keeps a linked
    // picture and sound in step. A photo has no position in its source, so it gets 0.
    for (Clip& c : clips) {
        c.sourceStart = item.kind == MediaKind::image ? 0 : sourceStart;
        c.duration = duration;
    }

    MCPToolPlan plan;
    // Must come first: the place edit refers to this track's id.
    if (newTrack) plan.edits.push_back(addTrackEdit(TrackKind::audio, *newTrack));
    plan.edits.push_back(MagicEdit::place(clips, item.id));
    plan.answer = [clips](const MCPToolContext& c) {
        auto added = nlohmann::json::array();
        for (const Clip& clip : clips) added.push_back(addedJSON(clip, c.current()));
        return Frame::jsonContent({{"added", std::move(added)}});
    };
    return plan;
}

MCPToolPlan MCPPlacementTools::addTitle(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    std::string text = Frame::stringArgument(args, "text").value_or("");
    // Trims white space at both ends; text of nothing else becomes empty and is refused. "  Hi \n"
    // has its first other character at 2 and its last at 3, so 3 - 2 + 1 = 2 characters are kept.
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
    if (text.empty()) refuse("The title needs some text.");
    const double start = std::max(0.0, Frame::timeArgument(args, "start").value_or(0));
    const double duration = std::max(0.2, Frame::timeArgument(args, "duration").value_or(3));

    MCPToolPlan plan;
    Uuid track;
    if (const auto named = Frame::stringArgument(args, "track")) {
        track = Frame::trackArgument(*named, false, context.project);
    } else {
        const auto& video = context.project.videoTracks;
        // Leaves out the first video track, so an unnamed title isn't put on it. The check for an
        // empty list keeps begin() + 1 from running past the end.
        const std::vector<Track> above(video.begin() + (video.empty() ? 0 : 1), video.end());
        if (const auto free = MCPToolPieces::addTitle(above, context.project, start, duration)) {
            track = free->id;
        } else if (context.onDraft()) {
            track = Uuid::random();
            plan.edits.push_back(addTrackEdit(TrackKind::video, track));
        } else {
            // Live, the new track is a step of its own, ahead of the title's; this plan runs once the call
            // is through the editor's door.
            context.model().addTrack(TrackKind::video);
            // Takes the last video track for the one just added, so it relies on addTrack
            // appending.
            track = context.model().project().videoTracks.back().id;
        }
    }

    Clip title = makeClip(ClipKind::text, track, frameAligned(context.project, start),
                          frameAligned(context.project, duration));
    // The clip is placed without text and the next edit types it in, so place has to come before
    // type, which finds the clip by its id.
    title.text.string.clear();
    plan.edits.push_back(MagicEdit::place({title}, std::nullopt));
    plan.edits.push_back(MagicEdit::type(title.id, text, graphemeStops));
    plan.answer = [title](const MCPToolContext& c) { return Frame::jsonContent({{"added", addedJSON(title, c.current())}}); };
    return plan;
}

MCPToolPlan MCPPlacementTools::addSolid(MCPToolContext& context) {
    const Project& project = context.project;
    const nlohmann::json& args = context.arguments();
    const RGBA color = Frame::colorArgument(Frame::argument(args, "color")).value_or(RGBA{0, 0, 0, 1});
    // Start and duration are aligned to frames before a free track is looked for, so the span
    // tested is the span placed.
    const double start = frameAligned(project, std::max(0.0, Frame::timeArgument(args, "start").value_or(0)));
    const double duration =
        frameAligned(project, std::max(oneFrame(project.fps), Frame::timeArgument(args, "duration").value_or(3)));

    MCPToolPlan plan;
    Uuid track;
    if (const auto named = Frame::stringArgument(args, "track")) {
        // All video tracks are candidates here, the first one included, unlike for a title.
        track = Frame::trackArgument(*named, false, project);
    } else if (const auto free = MCPToolPieces::addSolid(std::vector<Track>(project.videoTracks.begin(), project.videoTracks.end()),
                                                         project, start, duration)) {
        track = free->id;
    } else {
        track = Uuid::random();
        plan.edits.push_back(addTrackEdit(TrackKind::video, track));
    }
    Clip solid = makeClip(ClipKind::solid, track, start, duration);
    solid.color = color;
    plan.edits.push_back(MagicEdit::place({solid}, std::nullopt));
    plan.answer = MCPProjectTools::clipResultAnswer({solid.id});
    return plan;
}

MCPToolPlan MCPPlacementTools::setSolidColor(MCPToolContext& context) {
    const Clip clip = Frame::clipArgument(context.arguments(), context.project);
    if (clip.kind != ClipKind::solid) refuse("That clip isn't a solid.");
    const auto color = Frame::colorArgument(Frame::argument(context.arguments(), "color"));
    if (!color) refuse("color is needed, like #000000.");
    MCPToolPlan plan;
    // The edit captures id and colour by value and looks the clip up again in the project it is
    // given; if the clip isn't there, nothing changes.
    plan.edits.push_back(MagicEdit::change(clip.id, "Colour", [id = clip.id, color = *color](Project& p) {
        if (Clip* c = p.clips.editFirst([&](const Clip& x) { return x.id == id; })) c->color = color;
    }));
    plan.answer = MCPProjectTools::clipResultAnswer({clip.id});
    return plan;
}

// Copies the clip together with everything linked to it, keeping the offsets between them. Without
// a start the copies begin where the latest of the originals ends.
MCPToolPlan MCPPlacementTools::duplicateClip(MCPToolContext& context) {
    const Project& project = context.project;
    const Clip clip = Frame::clipArgument(context.arguments(), project);
    Frame::refuseLockedPartner(project, clip);
    std::vector<Clip> group;
    // The qualified name is needed because the local variable clip hides the function.
    for (const Uuid& id : Frame::linkGroup(project, clip)) group.push_back(*lumivane::clip(project, id));

    // front() needs at least one clip, so linkGroup has to return an id even for a clip without a
    // link.
    double anchor = group.front().start, end = group.front().end();
    for (const Clip& c : group) {
        anchor = std::min(anchor, c.start);
        end = std::max(end, c.end());
    }
    const double start = frameAligned(project, std::max(0.0, Frame::timeArgument(context.arguments(), "start").value_or(end)));

    std::map<Uuid, Uuid> links;  // old link -> the copies' link
    std::vector<Clip> copies;
    std::vector<Uuid> ids;
    for (Clip copy : group) {
        copy.id = Uuid::random();
        // Shifts the group as a whole. With originals at 4 and 4.5 and a start of 10, anchor is 4
        // and the copies land at 10 and 10.5.
        copy.start = start + (copy.start - anchor);
        if (copy.linkID) {
            // The first copy with a given link adds the entry and gives it a fresh id; later ones
            // with that link reuse it. The copies are thus linked to each other and not to the
            // originals.
            auto [link, added] = links.try_emplace(*copy.linkID);
            if (added) link->second = Uuid::random();
            copy.linkID = link->second;
        }
        ids.push_back(copy.id);
        copies.push_back(std::move(copy));
    }
    MCPToolPlan plan;
    plan.edits.push_back(MagicEdit::place(std::move(copies), clip.assetID));
    plan.answer = MCPProjectTools::clipResultAnswer(std::move(ids));
    return plan;
}

MCPToolPlan MCPPlacementTools::deleteClips(MCPToolContext& context) {
    const Project& project = context.project;
    UuidSet named;
    // One unknown id refuses the whole call. The set drops repeats, so an id given twice counts
    // once.
    for (const std::string& text : Frame::stringListArgument(context.arguments(), "clip_ids").value_or(std::vector<std::string>{})) {
        const auto id = Uuid::parse(text);
        if (!id || !lumivane::clip(project, *id)) refuse("No clip with id " + quotedExcerpt(text) + ".");
        named.insert(*id);
    }
    // Linked partners are added first and clips on locked tracks dropped afterwards, so a locked
    // partner stays while the rest goes. The reported count includes partners: naming one picture
    // with unlocked linked sound gives "Deleted 2 clips."
    const UuidSet doomed = unlockedClips(project, withLinked(project, named));
    if (doomed.empty()) refuse("Nothing to delete (locked tracks?).");
    const bool ripple = Frame::boolArgument(context.arguments(), "ripple").value_or(false);
    const std::size_t count = doomed.size();

    MCPToolPlan plan;
    plan.edits.push_back(MagicEdit::remove(std::vector<Uuid>(doomed.begin(), doomed.end()), ripple));
    plan.answer = [count](const MCPToolContext&) {
        return Frame::textContent("Deleted " + std::to_string(count) + " clip" + (count == 1 ? "" : "s") + ".");
    };
    return plan;
}

}  // namespace lumivane
