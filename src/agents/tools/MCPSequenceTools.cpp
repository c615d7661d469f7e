/*
 * Handlers for the agent tools that change the sequence itself: its tracks, size and rate, markers
 * and in/out range. addTrack and setSequence make their change at once, on the draft if there is
 * one and otherwise through the editor. The others check the arguments against context.project and
 * return a plan of one edit and one answer. Both parts run after the handler has returned, so they
 * capture what they need by value, and the answer reads context.current() to report the state
 * after the edit. Arguments are checked before a change is made or planned, so a refused call
 * leaves the project as it was.
 */
#include "agents/tools/MCPSequenceTools.h"

#include <QString>

#include <algorithm>
#include <tuple>

#include "agents/MCPDraft.h"
#include "agents/MCPToolPieces.h"
#include "agents/tools/MCPProjectTools.h"
#include "assistant/LocalTracks.h"
#include "editor/EditorModel.h"
#include "model/MarkerEdits.h"
#include "model/ProjectQueries.h"
#include "model/TimeGrid.h"
#include "model/Utf8.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;

// A given time on the frame grid; negative times count as 0.
std::optional<double> gridTime(const MCPToolContext& context, const char* key) {
    // An absent time stays absent rather than becoming 0, because callers read it as "leave
    // unchanged" or refuse it.
    const auto t = Frame::timeArgument(context.arguments(), key);
    if (!t) return std::nullopt;
    return frameAligned(std::max(0.0, *t), context.project.fps);
}

// Has the same four fields as the markers in the project JSON, which are written separately; a
// change to one belongs in the other.
nlohmann::json markerJSON(const Marker& m) {
    return {{"id", m.id.string()},
            {"time", Frame::threeDecimals(m.time)},
            {"name", m.name},
            {"color", std::string(rawValue(m.tint))}};
}

// The marker list itself is optional; a project without one counts as having 0.
std::size_t markerCount(const Project& project) { return project.markers ? project.markers->size() : 0; }

MCPToolPlan planOf(std::string label, MagicEdit::Body body, std::function<MCPContent(const MCPToolContext&)> answer) {
    MCPToolPlan plan;
    plan.edits.push_back(MagicEdit::change(std::nullopt, std::move(label), std::move(body)));
    plan.answer = std::move(answer);
    return plan;
}

}  // namespace

MCPContent MCPSequenceTools::addTrack(MCPToolContext& context) {
    // Only "audio" makes an audio track; a missing kind or another word makes a video track.
    const bool audio = Frame::stringArgument(context.arguments(), "kind") == "audio";
    const TrackKind kind = audio ? TrackKind::audio : TrackKind::video;
    if (context.onDraft())
        context.call.draft->record({addTrackEdit(kind, Uuid::random())});
    else
        context.model().addTrackOfKind(kind);
    // Counted after the change, so the number includes the new track: with two audio tracks
    // before, the answer is "Added A3."
    const Project& after = context.current();
    const std::size_t count = audio ? after.audioTracks.size() : after.videoTracks.size();
    return Frame::textContent(std::string("Added ") + (audio ? "A" : "V") + std::to_string(count) + ".");
}

MCPContent MCPSequenceTools::setSequence(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    // The size is taken only as a pair; a width or height given alone leaves it unset.
    std::optional<std::pair<std::int64_t, std::int64_t>> size;
    if (const auto width = Frame::integerArgument(args, "width"))
        if (const auto height = Frame::integerArgument(args, "height")) size = std::pair{*width, *height};
    // Both limits are allowed. The check runs before anything is changed, so a refused size keeps
    // a rate given with it from being set too.
    const auto inRange = [](std::int64_t side) { return side >= 16 && side <= 8192; };
    if (size && !(inRange(size->first) && inRange(size->second))) refuse("Width and height are 16\u20268192.");
    const std::optional<double> fps = MCPToolPieces::setSequence(Frame::numberArgument("fps", args));

    if (context.onDraft()) {
        // On a draft the size and the rate go into one recorded edit, unlike the two commands of
        // the live editor.
        context.call.draft->record({MagicEdit::change(std::nullopt, "Sequence", [size, fps](Project& p) {
            if (size) std::tie(p.width, p.height) = *size;
            if (fps) p.fps = *fps;
            p.settingsLocked = true;
        })});
    } else {
        // Two commands, so a size and a rate are two undo steps.
        if (size) (void)context.model().commitFrameSize(size->first, size->second);
        if (fps) (void)context.model().commitFrameRate(*fps);
    }
    // The results of the commands above are dropped, so the answer is read back from the project
    // and shows what holds now, not what was asked for.
    const Project& after = context.current();
    return Frame::jsonContent({{"width", after.width}, {"height", after.height}, {"fps", Frame::plainNumber(after.fps)}});
}

MCPToolPlan MCPSequenceTools::setMarker(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    std::optional<MarkerTint> tint;
    if (const auto color = Frame::stringArgument(args, "color")) {
        tint = enumFromRaw<MarkerTint>(*color);
        if (!tint) {
            std::string names;
            // The list is built from the enum's cases, so a newly added color appears in the
            // message by itself.
            for (const MarkerTint t : allCases<MarkerTint>()) names += (names.empty() ? "" : ", ") + std::string(rawValue(t));
            refuse("color is " + names + ".");
        }
    }
    const std::optional<double> time = gridTime(context, "time");
    const std::optional<std::string> name = Frame::stringArgument(args, "name");

    Uuid id;
    MagicEdit::Body body;
    if (const auto wanted = Frame::stringArgument(args, "marker_id")) {
        const auto sorted = sortedMarkers(context.project);
        const auto found = MCPToolPieces::markerWithID(std::vector<Marker>(sorted.begin(), sorted.end()), *wanted);
        if (!found) refuse("No marker " + quotedExcerpt(*wanted) + "; get_project lists them.");
        // Only the id is kept from the search. The edit finds the marker again by it in whichever
        // project it is given.
        id = found->id;
        body = [id, time, name, tint](Project& p) {
            // Fields that weren't given keep their values; with marker_id alone nothing changes
            // and the answer just shows the marker.
            updateMarker(p, id, [&](Marker& m) {
                if (time) m.time = *time;
                if (name) m.name = *name;
                if (tint) m.tint = *tint;
            });
        };
    } else {
        if (!time) refuse("time is needed for a new marker.");
        // The id is made here and not inside the edit, so that the answer can look for the same
        // marker. The default name comes from the count: with three markers it is "Marker 4".
        // Names may repeat; the id is what identifies a marker.
        const Marker marker{Uuid::random(), *time, name.value_or("Marker " + std::to_string(markerCount(context.project) + 1)),
                            tint.value_or(MarkerTint::yellow)};
        id = marker.id;
        body = [marker](Project& p) { appendMarker(p, marker); };
    }
    return planOf("Marker", std::move(body), [id](const MCPToolContext& c) {
        for (const Marker& m : sortedMarkers(c.current()))
            if (m.id == id) return Frame::jsonContent(markerJSON(m));
        refuse("The marker didn't stick.");
    });
}

MCPToolPlan MCPSequenceTools::deleteMarkers(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    UuidSet ids;
    // An absent or false "all" falls through to marker_ids; when it is true the list is ignored.
    if (Frame::boolArgument(args, "all") == true) {
        for (const Marker& m : sortedMarkers(context.project)) ids.insert(m.id);
    } else if (const nlohmann::json* list = Frame::argument(args, "marker_ids"); list && list->is_array()) {
        // Entries that aren't strings or don't parse as ids are skipped, and the set drops
        // repeats. If nothing usable remains, the call is refused below.
        for (const auto& item : *list)
            if (item.is_string())
                if (const auto id = Uuid::parse(item.get<std::string>())) ids.insert(*id);
    }
    if (ids.empty()) refuse("Give marker_ids, or all: true.");
    return planOf(
        "Markers",
        [ids](Project& p) {
            for (const Uuid& id : ids) removeMarker(p, id);
        },
        [](const MCPToolContext& c) {
            const std::size_t left = markerCount(c.current());
            return Frame::textContent(std::to_string(left) + (left == 1 ? " marker" : " markers") + " left.");
        });
}

MCPToolPlan MCPSequenceTools::setInOut(MCPToolContext& context) {
    // Clearing comes first, so in or out given along with clear: true is not looked at.
    if (Frame::boolArgument(context.arguments(), "clear") == true)
        return planOf(
            "Clear in/out",
            [](Project& p) {
                p.inPoint.reset();
                p.outPoint.reset();
            },
            [](const MCPToolContext&) { return Frame::textContent("No in/out range."); });
    const auto in = gridTime(context, "in");
    const auto out = gridTime(context, "out");
    if (!in && !out) refuse("Give in and/or out, or clear: true.");
    // Compared after both were put on the frame grid, so two different times that land on the same
    // frame count as equal and are refused.
    if (in && out && !(*out > *in)) refuse("out has to be after in.");
    return planOf(
        "In/out",
        [in, out](Project& p) {
            // A new point wins over a stored one it conflicts with. With a range of 2 to 5, in 6
            // alone drops the out point. With in 6 and out 9, the first step drops the old 5 and
            // the second sets 9, leaving 6 to 9.
            if (in) {
                p.inPoint = *in;
                if (p.outPoint && *in >= *p.outPoint) p.outPoint.reset();
            }
            if (out) {
                p.outPoint = *out;
                if (p.inPoint && *out <= *p.inPoint) p.inPoint.reset();
            }
        },
        [](const MCPToolContext& c) {
            const auto range = MCPProjectTools::inOutRange(c.current());
            if (!range) return Frame::jsonContent({{"in", nullptr}, {"out", nullptr}});
            return Frame::jsonContent({{"in", Frame::threeDecimals(range->first)}, {"out", Frame::threeDecimals(range->second)}});
        });
}

MCPToolPlan MCPSequenceTools::setTrack(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    const auto given = Frame::stringArgument(args, "track");
    if (!given) refuse("track is needed (V1, A1\u2026).");
    // Only "V" and "A" name tracks; the letter and the number are read from the trimmed name.
    const std::string name = QString::fromStdString(*given).toUpper().trimmed().toStdString();
    const bool audio = !name.empty() && name[0] == 'A';
    const std::string number = name.empty() ? std::string() : name.substr(1);
    // At most nine digits are accepted, so the number fits an unsigned long and stoul can't throw.
    const bool digits = !number.empty() && number.size() < 10 &&
                        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    const auto& tracks = audio ? context.project.audioTracks : context.project.videoTracks;
    // 0 stands for "no usable number", so "V", "Vx" and "V0" all end in the same refusal, while "
    // a2 " has become "A2" and gives place 2.
    const std::size_t place = digits ? std::stoul(number) : 0;
    // The letter needs its own test: anything but "A" picked the video list above, so "B1" would
    // otherwise mean V1.
    if ((name.empty() || (name[0] != 'V' && name[0] != 'A')) || place < 1 || place > tracks.size())
        refuse("There's no " + quotedExcerpt(*given) + ".");
    const Uuid id = tracks[place - 1].id;

    const auto hidden = Frame::boolArgument(args, "hidden");
    const auto muted = Frame::boolArgument(args, "muted");
    const auto solo = Frame::boolArgument(args, "solo");
    const auto locked = Frame::boolArgument(args, "locked");
    std::optional<double> gain = Frame::numberArgument("gain_db", args);
    // A gain out of range is held to the limits rather than refused: 20 becomes 12 and -100
    // becomes -60.
    if (gain) gain = std::clamp(*gain, -60.0, 12.0);
    // Tests whether a setting was given, not its value, so hidden: false is enough to go on.
    if (!hidden && !muted && !solo && !locked && !gain) refuse("Give hidden, muted, solo, locked or gain_db.");

    return planOf(
        "Track",
        [id, hidden, muted, solo, locked, gain](Project& p) {
            updateTrack(p, id, [&](Track& t) {
                if (hidden) t.hidden = *hidden;
                if (muted) t.muted = *muted;
                if (solo) t.solo = *solo;
                if (locked) t.locked = *locked;
                if (gain) t.gainDB = *gain;
            });
        },
        [name, audio, place](const MCPToolContext& c) {
            const auto& list = audio ? c.current().audioTracks : c.current().videoTracks;
            // The answer finds the track by place, not id. This plan neither adds nor moves
            // tracks, but the place is checked again before it is used as an index.
            if (place > list.size()) refuse("There's no " + name + ".");
            const Track& t = list[place - 1];
            // Shows every setting for both kinds of track, while the project JSON lists only those
            // of the track's kind.
            return Frame::jsonContent({{"track", name},
                                       {"hidden", t.hidden},
                                       {"muted", t.muted},
                                       {"solo", t.solo},
                                       {"locked", t.locked},
                                       {"gain_db", Frame::threeDecimals(t.gainDB)}});
        });
}

}  // namespace lumivane
