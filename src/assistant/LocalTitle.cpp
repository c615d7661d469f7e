/*
 * Recognises a request for a title on an existing edit and plans that title. isLocalTitleRequest
 * turns away timelines without pictures and requests for a fresh cut; runLocalTitle then measures
 * the span of the picture clips, asks titlePlacement where the title goes and looks for a free
 * track above the first. The edits must stay in order, since later ones refer to the track and
 * clip that earlier ones add.
 */
#include "assistant/LocalTitle.h"

#include <algorithm>
#include <cmath>

#include "assistant/LocalTracks.h"
#include "assistant/LocalWords.h"
#include "assistant/MagicMention.h"
#include "assistant/MagicTimes.h"
#include "editor/GraphemeStops.h"
#include "model/ClipDefaults.h"
#include "model/TimeGrid.h"

namespace lumivane {

namespace {

using namespace Qt::Literals::StringLiterals;
using localwords::anyContained;

bool isPicture(ClipKind kind) { return kind == ClipKind::video || kind == ClipKind::image; }

}  // namespace

bool isFreshCutRequest(const QString& request, CombinedWith combined) {
    const QString lower = request.toLower();
    if (anyContained({"new cut"_L1, "new edit"_L1, "new video"_L1, "montage"_L1, "recut"_L1, "re-cut"_L1,
                      "from scratch"_L1, "start over"_L1},
                     lower))
        return true;
    // A wish for the whole library counts only when the request isn't combined with something
    // else.
    if (combined == CombinedWith::nothing && localwords::wantsWholeLibrary(request)) return true;
    // This last rule needs both a making phrase and a thing to make: "make a reel" passes it,
    // "make a title" doesn't.
    return anyContained({"make a"_L1, "make an"_L1, "make me"_L1, "create"_L1, "build a"_L1, "cut a"_L1, "edit a"_L1},
                        lower) &&
           anyContained({"video"_L1, "cut"_L1, "edit"_L1, "montage"_L1, "reel"_L1, "recap"_L1, "vlog"_L1, "movie"_L1,
                         "film"_L1},
                        lower);
}

bool asksTitleAtEnd(const QString& request) {
    return anyContained({"at the end"_L1, "the end"_L1, "at end"_L1, "in the end"_L1, "to the end"_L1, "end of"_L1,
                         "ending"_L1, "end screen"_L1, "end card"_L1, "end title"_L1, "outro"_L1, "closing"_L1,
                         "at the close"_L1, "last shot"_L1, "at the finish"_L1, "final shot"_L1, "finale"_L1},
                        request.toLower());
}

// The first rule that fits wins: a typed time, then the end, then the playhead, then the start. A
// request with both a single time and "at the end" therefore goes to the time. A typed range names
// no single moment, so its times are ignored.
TitlePlacement titlePlacement(const QString& request, double frameRate) {
    if (!MagicTimes::typedRange(request, frameRate))
        for (const MagicTimes::Typed& typed : MagicTimes::find(request, frameRate))
            if (!typed.unitOnly) return {TitlePlacement::Kind::at, typed.seconds};
    if (asksTitleAtEnd(request)) return {TitlePlacement::Kind::end, 0};
    if (anyContained({"playhead"_L1, "here"_L1, "right now"_L1, "this point"_L1}, request.toLower()))
        return {TitlePlacement::Kind::playhead, 0};
    return {TitlePlacement::Kind::start, 0};
}

bool isLocalTitleRequest(const QString& request, const Project& project, CombinedWith combined) {
    if (!project.clips.find([](const Clip& c) { return isPicture(c.kind); })) return false;
    if (isFreshCutRequest(request, combined)) return false;
    // A title without text counts as asked; runLocalTitle then writes "Title".
    return localwords::requestedTitle(request).has_value();
}

// The title lies over the edit's own time, above the picture:
//
//   V2        [Title]            start within [first, last - length]
//   V1  [  A  |   D   ]
LocalPointed::Outcome runLocalTitle(const QString& request, const Project& project, double playhead) {
    bool any = false;
    double first = 0;
    double last = 0;
    for (const Clip& c : project.clips) {
        if (!isPicture(c.kind)) continue;
        // The first picture clip sets both ends; comparing with the initial 0 would pull the start
        // of an edit beginning at 5 s back to 0.
        first = any ? std::min(first, c.start) : c.start;
        last = any ? std::max(last, c.end()) : c.end();
        any = true;
    }
    if (!any) return {std::nullopt, "There's no edit on the timeline to put a title on."};

    const double quarter = (last - first) * 0.25;
    // A quarter of the edit, kept between 1 and 3 s: 20 s gives 3, 8 s gives 2 and 2 s gives 1.
    const double length = std::clamp(quarter, 1.0, 3.0);
    // The last start at which the title still ends with the picture. In an edit shorter than the
    // title this would fall before the first clip, so it is held at first.
    const double latest = std::max(first, last - length);
    const TitlePlacement placement = titlePlacement(request, project.fps);
    double start = first;
    switch (placement.kind) {
        case TitlePlacement::Kind::start: start = first; break;
        case TitlePlacement::Kind::end: start = latest; break;
        // Held within the edit: with pictures from 0 to 20 s and a title of 3 s, a playhead at 40
        // s gives 17 s.
        case TitlePlacement::Kind::playhead: start = std::min(latest, std::max(first, playhead)); break;
        case TitlePlacement::Kind::at: start = std::min(latest, std::max(first, placement.time)); break;
    }
    const std::optional<QString> asked = localwords::requestedTitle(request);
    const QString title = asked && !asked->isEmpty() ? *asked : u"Title"_s;

    const double fps = usableFps(project.fps);
    // Aligned before the track search, so overlaps are tested with the times the clip will have.
    const double clipStart = frameAligned(start, fps);
    const double clipLength = frameAligned(length, fps);

    std::vector<MagicEdit> edits;
    std::optional<Uuid> trackID;
    // Starts at 1, so the title never lands on the first video track, and stops at the first one
    // that is unlocked and free for the title's time.
    for (std::size_t i = 1; i < project.videoTracks.size() && !trackID; ++i) {
        const Track& t = project.videoTracks[i];
        // Clips that only touch the title don't block the track: one ending exactly at clipStart
        // leaves it free.
        const bool busy = project.clips.find([&](const Clip& c) {
            return c.trackID == t.id && c.start < clipStart + clipLength && clipStart < c.end();
        });
        if (!t.locked && !busy) trackID = t.id;
    }
    if (!trackID) {
        // The id is made here so that the place edit can name a track that doesn't exist until the
        // plan runs.
        const Uuid added = Uuid::random();
        edits.push_back(addTrackEdit(TrackKind::video, added));
        trackID = added;
    }
    Clip clip = makeClip(ClipKind::text, *trackID, clipStart, clipLength);
    // Emptied so that the type edit below supplies all of the text.
    clip.text.string.clear();
    clip.text.size = 130;
    edits.push_back(MagicEdit::place({clip}, std::nullopt));
    edits.push_back(MagicEdit::type(clip.id, title.toStdString(), graphemeStops));
    edits.push_back(MagicEdit::fadeIn(clip.id, 0.4));
    edits.push_back(MagicEdit::fadeOut(clip.id, 0.5));

    QString where;
    switch (placement.kind) {
        case TitlePlacement::Kind::start: where = u"at the start"_s; break;
        case TitlePlacement::Kind::end:
            where = u"over the last "_s + QString::number(static_cast<long long>(roundHalfAway(length))) + u" seconds"_s;
            break;
        case TitlePlacement::Kind::playhead: where = u"at the playhead"_s; break;
        // Tells the start after limiting, not the time typed: 40 s asked in the 20 s edit above is
        // reported as 17 s.
        case TitlePlacement::Kind::at: where = u"at "_s + MagicMention::timeText(start); break;
    }
    const QString said = u"Added a title, \u201C"_s + title + u"\u201D, "_s + where + u'.';
    return {MagicPlan::schedule(project, edits), said.toStdString()};
}

}  // namespace lumivane
