/*
 * Answers a request to add a library picture or video to the edit with a plan and a sentence.
 * addAsked gives nullopt when the request isn't one it handles, and an Outcome without a plan when
 * it refuses aloud. It settles length, track, source stretch and sound track in that order, as
 * later choices use earlier ones. With a place it then plans a cut, a shift and the placing;
 * without one the clip simply goes after the last picture. The project is only read here: the
 * changes are steps handed to MagicPlan::schedule.
 */
#include "assistant/LocalPointed.h"

#include <algorithm>
#include <unordered_set>

#include "assistant/LocalTracks.h"
#include "assistant/LocalWords.h"
#include "model/ClipDefaults.h"
#include "model/MagicPlan.h"
#include "model/SourceBounds.h"
#include "model/TimeGrid.h"

namespace lumivane::LocalPointed {

namespace {

using L = QLatin1StringView;

constexpr L addWords[] = {L("add "),     L("include"),  L("put "),   L("insert"),
                          L("throw in"), L("stick in"), L("append"), L("place ")};

}  // namespace

// At the playhead the clips there are cut, and everything from there on, on the new clips' tracks and
// their linked partners, moves right to make room:
//
//   before:  V1 [ A      |   B  ]        after:  V1 [ A | new | A' |   B  ]
//            A1 [ a      |   b  ]                A1 [ a | new | a' |   b  ]
//                        t
std::optional<Outcome> addAsked(const Reading& reading, const LocalRecipe& recipe, const Project& project,
                                std::optional<double> place, const NewID& newID) {
    if (!localwords::anyContained(addWords, reading.lower) || recipe.wholeLibrary || recipe.shown.empty())
        return std::nullopt;
    // Only the first shown asset is added, however many the recipe holds.
    const MediaAsset* media = asset(project, recipe.shown.front());
    if (!media || media->kind == MediaKind::audio) return std::nullopt;

    // Pictures on locked tracks are left out, so neither the target track nor the end of the edit
    // is taken from a track that can't change.
    std::vector<const Clip*> pictures;
    for (const Clip& c : project.clips)
        if (isPicture(c.kind) && !isTrackLocked(project, c.trackID)) pictures.push_back(&c);
    // Without a place the new clip follows the latest picture, so there has to be one. This return
    // is what lets latest be dereferenced unchecked further down.
    if (pictures.empty() && !place) return std::nullopt;
    // Looks through all clips, locked ones included. With a place the check is skipped, so the
    // same asset can be put in again at the playhead.
    if (!place && project.clips.find([&](const Clip& c) { return c.assetID == media->id; }))
        return Outcome{std::nullopt, media->name + " is already in your edit."};

    // Without a positive frame rate there is no frame grid, so times pass through unchanged.
    const auto toFrames = [&](double x) { return project.fps > 0 ? frameAligned(project, x) : x; };
    const bool image = media->kind == MediaKind::image;
    // An asked length is raised to at least half a second, and 3 seconds stand in when none was
    // asked. Footage is then held to its content: 8 seconds asked of a 5-second video gives 5,
    // while an image keeps 8.
    double length = recipe.seconds ? std::max(*recipe.seconds, 0.5) : 3.0;
    if (!image) length = std::min(length, media->contentLength());
    length = toFrames(length);

    // The picture clip with the latest end, the first of equals.
    const Clip* latest = nullptr;
    for (const Clip* c : pictures)
        if (!latest || c->end() > latest->end()) latest = c;
    double start = 0;
    std::optional<Uuid> track;
    if (!place) {
        start = toFrames(latest->end());
        track = latest->trackID;
    } else {
        start = toFrames(*place);
        // The end is exclusive: a clip from 2 to 5 covers 2 but not 5, so at a joint the later
        // clip's track is taken. In a gap the track of the latest picture is used instead.
        const auto covering = std::find_if(pictures.begin(), pictures.end(),
                                           [&](const Clip* c) { return c->start <= start && start < c->end(); });
        if (covering != pictures.end())
            track = (*covering)->trackID;
        else if (latest)
            track = latest->trackID;
        else
            for (const Track& t : project.videoTracks)
                if (!t.locked) {
                    track = t.id;
                    break;
                }
        // With every video track locked (or none at all) there is nowhere to put it.
        if (!track) return std::nullopt;
    }

    double sourceStart = 0;
    if (!image) {
        // The stretch is centred on the middle moment, the third of four by size() / 2, or on the
        // middle of the content when there are no moments. A middle of 20 with length 3 asks for a
        // start of 18.5, which then goes through the source's bounds.
        const auto moments = recipe.moments.find(media->id);
        const double middle = moments != recipe.moments.end() && !moments->second.empty()
                                  ? moments->second[moments->second.size() / 2]
                                  : media->firstSecond() + media->contentLength() / 2;
        sourceStart = toFrames(sourceBounds(*media, false).keep(middle - 0.5 * length, length));
    }

    // Sound goes beside the track's own linked sound, else on the first unlocked audio track.
    std::optional<Uuid> soundTrack;
    if (media->kind == MediaKind::video && media->hasAudio) {
        // Only the first linked picture on the track is consulted. If its sound is on a locked
        // track, the search moves on to the audio tracks, not to the next picture.
        const auto linkedPicture = std::find_if(pictures.begin(), pictures.end(),
                                                [&](const Clip* c) { return c->trackID == *track && c->linkID; });
        if (linkedPicture != pictures.end())
            if (const Clip* partner = project.clips.find(
                    [&](const Clip& c) { return c.kind == ClipKind::audio && c.linkID == (*linkedPicture)->linkID; });
                partner && !isTrackLocked(project, partner->trackID))
                soundTrack = partner->trackID;
        // With every audio track locked soundTrack stays empty, and the video is placed without a
        // sound clip.
        if (!soundTrack)
            for (const Track& t : project.audioTracks)
                if (!t.locked) {
                    soundTrack = t.id;
                    break;
                }
    }

    std::vector<Clip> placed;
    Clip picture = makeClip(image ? ClipKind::image : ClipKind::video, *track, start, length);
    picture.id = newID();
    picture.assetID = media->id;
    picture.sourceStart = sourceStart;
    placed.push_back(picture);
    if (soundTrack) {
        // Copying the picture gives the sound the same start, length and source start, which keeps
        // the two in sync.
        Clip sound = picture;
        sound.id = newID();
        sound.trackID = *soundTrack;
        sound.kind = ClipKind::audio;
        const Uuid link = newID();
        // The link goes on placed[0], as push_back stored a copy and picture itself is no longer
        // what gets placed.
        placed[0].linkID = link;
        sound.linkID = link;
        placed.push_back(std::move(sound));
    }

    std::vector<MagicEdit> edits;
    if (place) {
        std::unordered_set<Uuid> tracks;
        for (const Clip& c : placed) tracks.insert(c.trackID);
        UuidSet affected;
        std::unordered_set<Uuid> links;
        // With start at 10, a clip from 6 to 10 stays, while those from 8 to 12 and 15 to 18 are
        // affected. Their links bring in partners on other tracks in the loop further down.
        for (const Clip& c : project.clips)
            if (tracks.count(c.trackID) && !isTrackLocked(project, c.trackID) && c.end() > start + shortestLength) {
                affected.insert(c.id);
                if (c.linkID) links.insert(*c.linkID);
            }
        // A partner held on a locked track could not follow: picture and sound would part.
        if (std::optional<std::string> refusal = lockedLinkRefusal(project, affected))
            return Outcome{std::nullopt, *refusal};
        std::vector<Uuid> straddling;
        std::vector<Uuid> moved;
        for (const Clip& c : project.clips) {
            if (!affected.count(c.id) && !(c.linkID && links.count(*c.linkID))) continue;
            // A clip starting within shortestLength of the cut moves whole, so no sliver is cut
            // off it. A partner that ends before the cut goes in neither list and stays.
            if (c.start < start - shortestLength && c.end() > start + shortestLength)
                straddling.push_back(c.id);
            else if (c.start >= start - shortestLength)
                moved.push_back(c.id);
        }
        if (!straddling.empty()) {
            // The ids of the right halves are chosen now, so the move step can name pieces that
            // exist only once the blade step has run. For a clip from 8 to 12 cut at 10, the half
            // from 10 to 12 makes way for a 3-second clip by moving to 13.
            std::map<Uuid, Uuid> pieces;
            for (const Uuid& id : straddling) {
                pieces.emplace(id, newID());
                moved.push_back(pieces.at(id));
            }
            edits.push_back(MagicEdit::blade(straddling, start, std::move(pieces), newID()));
        }
        if (!moved.empty()) edits.push_back(MagicEdit::move(std::move(moved), start, start + length));
    }
    // Placing comes last, when the gap from start to start + length is already open.
    edits.push_back(MagicEdit::place(std::move(placed), media->id));

    const std::string what = recipe.asked.empty() ? media->name : "the " + recipe.asked + " from " + media->name;
    const std::string where = !place ? " at the end." : project.clips.empty() ? "." : " at the playhead.";
    // Only the sentence rounds the length to whole seconds; the placed clip keeps its own.
    return Outcome{
        MagicPlan::schedule(project, edits),
        "Added a " + std::to_string(static_cast<long long>(roundHalfAway(length))) + "-second clip of " + what + where};
}

}  // namespace lumivane::LocalPointed
