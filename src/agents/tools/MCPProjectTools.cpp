/*
 * Turns a project into the JSON that the agent tools answer with. The builders that show clips
 * first make a RecordIndex from the project's tracks, library items and clips, and writeClip then
 * resolves track names, items and links through it instead of searching the project for every
 * record. The whole-project text and the clip results share that writer, so a clip reads alike in
 * both, except that only the project text can mark clips whose file is gone. The functions that
 * return a JSON value parse the written text back. The index points into the project, so the
 * project has to stay alive and unchanged while an answer is written.
 */
#include "agents/tools/MCPProjectTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include "agents/MCPToolPieces.h"
#include "editor/EditorModel.h"
#include "editor/MissingMedia.h"
#include "model/GradeRecipe.h"
#include "model/ProjectQueries.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;

// What the records of one project look up again and again, found once.
class RecordIndex {
public:
    // `missing`, when given, names the library items whose files are gone; it must outlive the index.
    explicit RecordIndex(const Project& project, const UuidSet* missing = nullptr) : project_(project), missing_(missing) {
        // Track names are positions counted from 1 and are stored nowhere in the track: index 0 is
        // V1. Adding or removing a track can therefore rename others, so a name holds only for the
        // project state it was read from.
        for (std::size_t i = 0; i < project.videoTracks.size(); ++i)
            trackNames_[project.videoTracks[i].id] = "V" + std::to_string(i + 1);
        // Video names are entered first and try_emplace doesn't overwrite, so an id found in both
        // lists would keep its V name.
        for (std::size_t i = 0; i < project.audioTracks.size(); ++i)
            trackNames_.try_emplace(project.audioTracks[i].id, "A" + std::to_string(i + 1));
        for (const MediaAsset& asset : project.assets) assets_.try_emplace(asset.id, &asset);
        links_.reserve(project.clips.size());
        for (const Clip& clip : project.clips)
            if (clip.linkID) {
                // Keeps at most two clips per link. If clips a, b and c share one, in that order,
                // the entry ends as (a, b): partner gives b for a, and a for both b and c. The
                // comparison of ids stops a clip from becoming its own partner.
                auto [it, added] = links_.try_emplace(*clip.linkID, clip.id, std::nullopt);
                if (!added && !it->second.second && it->second.first != clip.id) it->second.second = clip.id;
            }
    }

    std::string trackName(const Uuid& id) const {
        // A clip may name a track that the project doesn't have; its record then shows "?" as the
        // track instead of failing.
        const auto it = trackNames_.find(id);
        return it == trackNames_.end() ? "?" : it->second;
    }
    const MediaAsset* asset(const std::optional<Uuid>& id) const {
        if (!id) return nullptr;
        const auto it = assets_.find(*id);
        return it == assets_.end() ? nullptr : it->second;
    }
    // The first other clip in project order that shares the clip's link.
    std::optional<Uuid> partner(const Clip& clip) const {
        if (!clip.linkID) return std::nullopt;
        const auto it = links_.find(*clip.linkID);
        // The clip is handed in separately from the project, so its link may not be in the index
        // at all.
        if (it == links_.end()) return std::nullopt;
        // For the first clip of the link the answer is the second one stored, which is empty when
        // no other clip shares the link.
        return it->second.first != clip.id ? std::optional<Uuid>(it->second.first) : it->second.second;
    }
    const Project& project() const { return project_; }
    // Whether the clip's library item is one whose file is gone.
    bool missing(const Clip& clip) const { return missing_ && clip.assetID && missing_->count(*clip.assetID); }

private:
    // Held by reference, and assets_ points at elements of its asset list, so the index must not
    // outlive the project, and the list must not grow or shrink meanwhile.
    const Project& project_;
    // Null when the caller gave no set; then no clip is reported as missing, whatever the state of
    // its file.
    const UuidSet* missing_;
    std::unordered_map<Uuid, std::string> trackNames_;
    std::unordered_map<Uuid, const MediaAsset*> assets_;
    // link -> its first clip and the first other clip, in project order
    std::unordered_map<Uuid, std::pair<Uuid, std::optional<Uuid>>> links_;
};

// The name "Missing" says that no library item was found for the clip. That is different from the
// record's "missing" key, which goes by the item's id being in the set of items whose files are
// gone.
std::string nameOf(const Clip& clip, const MediaAsset* asset) {
    switch (clip.kind) {
        case ClipKind::solid: return "Solid";
        case ClipKind::text: {
            std::string name = clip.text.string;
            std::replace(name.begin(), name.end(), '\n', ' ');
            return name.empty() ? "Text" : name;
        }
        default: return asset ? asset->name : "Missing";
    }
}

// Every object below writes its keys in sorted order, as all JSON results of the tools have them.

void writeGrade(JsonWriter& w, const ColorGrade& grade) {
    // Values at their neutral setting are left out, so a grade with nothing changed comes out as
    // an empty object, while a clip without a grade has no "grade" key at all. A new key has to be
    // put at its alphabetical place by hand.
    w.beginObject();
    if (grade.contrast != 0) Frame::writeThreeDecimals(w.key("contrast"), grade.contrast);
    if (grade.exposure != 0) Frame::writeThreeDecimals(w.key("exposure"), grade.exposure);
    if (grade.look) {
        const std::string& look = *grade.look;
        // A look that has a recipe is shown under its own name. Anything else is treated as a path
        // and shortened to the file name without extension: "films/dusk.cube" gives look "dusk"
        // and look_file "films/dusk.cube". The full path is added only when shortening changed
        // something.
        const std::string shown = GradeRecipe::forLook(look) ? look : std::filesystem::path(look).stem().string();
        Frame::writeText(w.key("look"), shown);
        if (shown != look) Frame::writeText(w.key("look_file"), look);
    }
    // The neutral intensity is 1, not 0 as for the other levels.
    if (grade.lookIntensity != 1) Frame::writePlain(w.key("look_intensity"), grade.lookIntensity);
    if (grade.saturation != 0) Frame::writeThreeDecimals(w.key("saturation"), grade.saturation);
    if (grade.temperature != 0) Frame::writeThreeDecimals(w.key("temperature"), grade.temperature);
    if (grade.tint != 0) Frame::writeThreeDecimals(w.key("tint"), grade.tint);
    w.endObject();
}

void writePair(JsonWriter& w, double a, double b) {
    w.beginArray();
    Frame::writeThreeDecimals(w, a);
    Frame::writeThreeDecimals(w, b);
    w.endArray();
}

void writeTransform(JsonWriter& w, const ClipTransform& t) {
    w.beginObject();
    Frame::writeThreeDecimals(w.key("scale"), t.scale);
    Frame::writeThreeDecimals(w.key("x"), t.x);
    Frame::writeThreeDecimals(w.key("y"), t.y);
    if (t.zoom) {
        const ZoomMove& z = *t.zoom;
        w.key("zoom");
        w.beginObject();
        // The first pair is written unless the move is zoomOut, the second unless it is zoomIn, so
        // only inOut carries both. The two conditions stand on either side of "mode" to keep the
        // keys sorted.
        if (z.mode != ZoomMove::Mode::zoomOut) writePair(w.key("in"), z.p1, z.p2);
        const std::string_view mode = z.mode == ZoomMove::Mode::zoomIn ? "in" : z.mode == ZoomMove::Mode::inOut ? "in_out" : "out";
        w.key("mode");
        w.value(mode);
        if (z.mode != ZoomMove::Mode::zoomIn) writePair(w.key("out"), z.p3, z.p4);
        w.key("smooth");
        w.value(z.smooth);
        w.endObject();
    }
    w.endObject();
}

void writeClip(JsonWriter& w, const Clip& c, const RecordIndex& index) {
    const MediaAsset* asset = index.asset(c.assetID);
    const bool timed = isTimed(c.kind);
    w.beginObject();
    // The key is present for every timed kind, with an empty string when the clip has no library
    // item, so a reader needn't test for it.
    if (timed) w.key("asset_id").value(std::string_view(c.assetID ? c.assetID->string() : std::string()));
    if (c.kind == ClipKind::solid)
        w.key("color").value(std::string_view(MCPProjectTools::hexColorString(c.color.r, c.color.g, c.color.b)));
    Frame::writeThreeDecimals(w.key("duration"), c.duration);
    // The end is shortened to three decimals on its own, so it can differ in the last digit from
    // the sum of the start and duration shown.
    Frame::writeThreeDecimals(w.key("end"), c.end());
    if (c.fadeIn > 0) Frame::writeThreeDecimals(w.key("fade_in"), c.fadeIn);
    if (c.fadeOut > 0) Frame::writeThreeDecimals(w.key("fade_out"), c.fadeOut);
    if (c.isFreeze()) w.key("freeze_frame").value(true);
    // Audio clips show their gain even at 0; other kinds only when it differs from 0.
    if (c.kind == ClipKind::audio || c.gainDB != 0) Frame::writeThreeDecimals(w.key("gain_db"), c.gainDB);
    if (c.grade) writeGrade(w.key("grade"), *c.grade);
    w.key("id").value(std::string_view(c.id.string()));
    w.key("kind").value(rawValue(c.kind));
    if (const auto partner = index.partner(c)) w.key("linked_to").value(std::string_view(partner->string()));
    if (index.missing(c)) w.key("missing").value(true);
    Frame::writeText(w.key("name"), nameOf(c, asset));
    if (c.isReversed()) w.key("reversed").value(true);
    if (timed) Frame::writeThreeDecimals(w.key("source_start"), c.sourceStart);
    if (c.speed != 1) Frame::writePlain(w.key("speed"), c.speed);
    // A ramp stored on a clip that can't be retimed is not shown.
    if (c.ramp && c.isRetimable()) {
        const SpeedRamp& r = *c.ramp;
        w.key("speed_ramp").beginObject();
        // The ramp's four stored times become two ease lengths and the stretch between them. With
        // inFrom 1, inTo 1.5, outFrom 3 and outTo 4 the record says ease_in 0.5, from 1.5, to 3
        // and ease_out 1; the outer times follow as from minus ease_in and to plus ease_out.
        Frame::writePlain(w.key("ease_in"), r.inTo - r.inFrom);
        Frame::writePlain(w.key("ease_out"), r.outTo - r.outFrom);
        Frame::writePlain(w.key("end_speed"), r.endSpeed);
        Frame::writePlain(w.key("from"), r.inTo);
        Frame::writePlain(w.key("start_speed"), r.startSpeed);
        Frame::writePlain(w.key("to"), r.outFrom);
        w.endObject();
    }
    Frame::writeThreeDecimals(w.key("start"), c.start);
    if (c.kind == ClipKind::text) {
        const TextStyle& s = c.text;
        w.key("style").beginObject();
        w.key("bold").value(s.bold);
        w.key("color").value(std::string_view(MCPProjectTools::hexColorString(s.color.r, s.color.g, s.color.b)));
        Frame::writeText(w.key("font"), s.fontName.empty() ? std::string_view("System") : std::string_view(s.fontName));
        Frame::writeThreeDecimals(w.key("size"), s.size);
        Frame::writeThreeDecimals(w.key("x"), s.x);
        Frame::writeThreeDecimals(w.key("y"), s.y);
        w.endObject();
        Frame::writeText(w.key("text"), s.string);
    }
    w.key("track").value(std::string_view(index.trackName(c.trackID)));
    // A transform that leaves the picture as it is (scale 1, no offset, no zoom) is treated like
    // none.
    if (c.transform && !(c.transform->scale == 1 && c.transform->x == 0 && c.transform->y == 0 && !c.transform->zoom))
        writeTransform(w.key("transform"), *c.transform);
    if (c.transitionIn) {
        w.key("transition_in").beginObject();
        Frame::writePlain(w.key("duration"), c.transitionIn->duration);
        w.key("kind").value(rawValue(c.transitionIn->kind));
        w.endObject();
    }
    w.endObject();
}

// The name is passed in because it comes from the track's place in its list. Each kind shows only
// its own settings: hidden for video; gain, mute and solo for audio.
void writeTrack(JsonWriter& w, const Track& t, const std::string& name) {
    w.beginObject();
    if (t.kind == TrackKind::video) {
        w.key("hidden").value(t.hidden);
        w.key("kind").value(std::string_view("video"));
        w.key("locked").value(t.locked);
        w.key("name").value(std::string_view(name));
    } else {
        Frame::writePlain(w.key("gain_db"), t.gainDB);
        w.key("kind").value(std::string_view("audio"));
        w.key("locked").value(t.locked);
        w.key("muted").value(t.muted);
        w.key("name").value(std::string_view(name));
        w.key("solo").value(t.solo);
    }
    w.endObject();
}

}  // namespace

std::string MCPProjectTools::hexColorString(double red, double green, double blue) {
    auto channel = [](double v) {
        // A value that isn't finite becomes 0 here, because clamping lets NaN through and
        // converting NaN to int is undefined. For example (1.2, 0.5, 0) scales to 306, 127.5 and
        // 0, and ends as "#FF8000".
        const double scaled = std::isfinite(v) ? std::round(v * 255) : 0;
        return static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    };
    // Room for "#", six digits and the closing zero; this fits because each channel is held to
    // 255, two hex digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(red), channel(green), channel(blue));
    return text;
}

std::string MCPProjectTools::clipName(const Clip& clip, const Project& project) {
    return nameOf(clip, asset(project, clip.assetID));
}

std::optional<std::pair<double, double>> MCPProjectTools::inOutRange(const Project& project) {
    if (!project.inPoint && !project.outPoint) return std::nullopt;
    // With a project 10 long, an in point at 4 alone gives (4, 10) and an out point at 6 alone
    // gives (0, 6).
    return std::pair{project.inPoint.value_or(0), project.outPoint ? *project.outPoint : duration(project)};
}

nlohmann::json MCPProjectTools::clipJSON(const Clip& clip, const Project& project) {
    JsonWriter w(false);
    // Builds the index of the whole project for a single record; for several clips writeClipResult
    // does so just once. Without a set of missing items the record never has the "missing" key.
    writeClip(w, clip, RecordIndex(project));
    return nlohmann::json::parse(w.take());
}

void MCPProjectTools::writeClipResult(JsonWriter& out, const std::vector<Uuid>& ids, const Project& project) {
    const RecordIndex index(project);
    out.beginArray();
    // An id given twice is written twice, and one that is gone is skipped, so the array can be
    // shorter than ids and positions in the two needn't match.
    for (const Uuid& id : ids)
        if (const Clip* c = lumivane::clip(project, id)) writeClip(out, *c, index);
    out.endArray();
}

std::string MCPProjectTools::clipResultText(const std::vector<Uuid>& ids, const Project& project) {
    JsonWriter w(true);
    writeClipResult(w, ids, project);
    return w.take();
}

nlohmann::json MCPProjectTools::clipResult(const std::vector<Uuid>& ids, const Project& project) {
    return nlohmann::json::parse(clipResultText(ids, project));
}

std::function<MCPContent(const MCPToolContext&)> MCPProjectTools::clipResultAnswer(std::vector<Uuid> ids) {
    // The closure owns the ids, so it can run after the caller has returned, and it looks up the
    // project only when called. The ids must be settled before the edit, including those of clips
    // the edit will create.
    return [ids = std::move(ids)](const MCPToolContext& context) {
        return Frame::textContent(clipResultText(ids, context.current()));
    };
}

std::string MCPProjectTools::projectText(const Project& project, const std::string& documentName, double playhead,
                                         const UuidSet& missing) {
    const RecordIndex index(project, &missing);
    JsonWriter w(true);
    w.reserve(1024 + 512 * project.clips.size());
    w.beginObject();

    // The top-level keys are written in alphabetical order too, from "captions" to "tracks";
    // moving a block would break the sorted output.
    w.key("captions");
    if (!project.captions) {
        w.null();
    } else {
        const CaptionTrack& track = *project.captions;
        w.beginObject();
        w.key("clip_ids").beginArray();
        // Lists only audio clips that are captioned and neither frozen nor reversed, in project
        // order rather than in the order of "clips" below.
        for (const Clip& c : project.clips)
            if (c.kind == ClipKind::audio && c.isCaptioned() && !c.isFreeze() && !c.isReversed())
                w.value(std::string_view(c.id.string()));
        w.endArray();
        w.key("hidden").value(track.hidden);
        w.key("highlight").value(track.style.highlight);
        Frame::writePlain(w.key("position"), track.style.y);
        Frame::writePlain(w.key("size"), track.style.size);
        w.endObject();
    }

    // Clips by track name as text ("A1" < "V1" < "V10" < "V2"), then start; ties keep project order.
    struct Sorted {
        // The name is looked up once per clip and kept, so the comparisons of the sort need no
        // lookups.
        std::string track;
        const Clip* clip;
    };
    std::vector<Sorted> order;
    order.reserve(project.clips.size());
    for (const Clip& c : project.clips) order.push_back({index.trackName(c.trackID), &c});
    std::stable_sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) {
        if (a.track != b.track) return a.track < b.track;
        return a.clip->start < b.clip->start;
    });
    w.key("clips").beginArray();
    for (const Sorted& s : order) writeClip(w, *s.clip, index);
    w.endArray();

    w.key("in_out");
    if (const auto range = inOutRange(project)) {
        w.beginObject();
        Frame::writeThreeDecimals(w.key("in"), range->first);
        Frame::writeThreeDecimals(w.key("out"), range->second);
        w.endObject();
    } else {
        w.null();
    }

    w.key("markers").beginArray();
    for (const Marker& m : sortedMarkers(project)) {
        w.beginObject();
        w.key("color").value(rawValue(m.tint));
        w.key("id").value(std::string_view(m.id.string()));
        Frame::writeText(w.key("name"), m.name);
        Frame::writeThreeDecimals(w.key("time"), m.time);
        w.endObject();
    }
    w.endArray();

    Frame::writeText(w.key("name"), documentName);
    Frame::writeThreeDecimals(w.key("playhead"), playhead);

    w.key("sequence").beginObject();
    Frame::writeThreeDecimals(w.key("duration"), duration(project));
    Frame::writePlain(w.key("fps"), project.fps);
    w.key("height").value(static_cast<std::int64_t>(project.height));
    w.key("width").value(static_cast<std::int64_t>(project.width));
    w.endObject();

    // Tracks: the top video track first, down to V1, then A1 upward.
    w.key("tracks").beginArray();
    // The index is unsigned, so it is tested before it is lowered: three tracks give 2, 1, 0, that
    // is V3, V2, V1, and an empty list never enters the loop.
    for (std::size_t i = project.videoTracks.size(); i-- > 0;)
        writeTrack(w, project.videoTracks[i], "V" + std::to_string(i + 1));
    for (std::size_t i = 0; i < project.audioTracks.size(); ++i)
        writeTrack(w, project.audioTracks[i], "A" + std::to_string(i + 1));
    w.endArray();

    w.endObject();
    return w.take();
}

nlohmann::json MCPProjectTools::getProject(const Project& project, const std::string& documentName, double playhead) {
    // Passes no set of missing items, so unlike the tool's answer this value has no "missing"
    // marks.
    return nlohmann::json::parse(projectText(project, documentName, playhead));
}

MCPContent MCPProjectTools::getProjectTool(MCPToolContext& context) {
    return Frame::textContent(
        projectText(context.project, context.model().displayName(), context.playhead, missingAssetIDs(context.project)));
}

MCPContent MCPProjectTools::listLooks(MCPToolContext&) {
    return Frame::jsonContent(MCPToolPieces::lookNames());
}

}  // namespace lumivane
