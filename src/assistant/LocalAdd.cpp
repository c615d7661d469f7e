/*
 * Answers an add request in one pass: it picks the media, finds the time, builds the new clips end
 * to end, opens a gap of their total length and schedules the edits. Each refusal is returned
 * before the first edit is made, so it never carries half a plan. The cut and the push are also
 * applied to a working copy, because the search for a free sound track must see the timeline as it
 * will be once the gap is open.
 */
#include "assistant/LocalAdd.h"

#include <algorithm>
#include <unordered_set>

#include "assistant/LocalTracks.h"
#include "assistant/MagicMention.h"
#include "model/ClipDefaults.h"
#include "model/NumberText.h"
#include "model/ProjectQueries.h"
#include "model/TimeGrid.h"

namespace lumivane {

namespace {

bool isPicture(ClipKind kind) { return kind == ClipKind::video || kind == ClipKind::image; }

LocalPointed::Outcome refusal(std::string said) { return {std::nullopt, std::move(said)}; }

// The media to add: those named with @ (not as a place), else the library's videos and images that no
// clip uses yet, in library order. `named` tells which of the two it was.
std::vector<Uuid> candidates(const QString& mentionText, const MagicPointers& pointers, const Project& project,
                             bool& named) {
    // Clip and marker labels are left empty because only media mentions are kept.
    std::vector<Uuid> ids;
    for (const MagicMention::Found& f : MagicMention::parse(mentionText, project.assets, {}, {}, pointers.picked))
        if (f.mention.kind == MagicMention::Kind::media && !mentionNamesPlace(mentionText, f.range.location))
            ids.push_back(f.mention.id);
    // Set before sound files are dropped: a request naming only sounds then gives an empty list
    // with `named` true, and the caller can say so instead of turning to the library.
    named = !ids.empty();
    if (named) {
        std::erase_if(ids, [&](const Uuid& id) {
            const MediaAsset* media = asset(project, id);
            return !media || media->kind == MediaKind::audio;
        });
        return ids;
    }
    std::unordered_set<Uuid> used;
    for (const Clip& c : project.clips)
        if (c.assetID) used.insert(*c.assetID);
    for (const MediaAsset& a : project.assets)
        if (a.kind != MediaKind::audio && !used.count(a.id)) ids.push_back(a.id);
    return ids;
}

// The length of each new clip: the upper median of the picture clips' lengths, held to 2…5 s.
double clipLength(std::vector<double> lengths) {
    // Needs at least one length, which the caller checks. For 1, 3, 4 and 9 s, index 2 gives 4 s;
    // a lone 12 s clip is held to 5.
    std::sort(lengths.begin(), lengths.end());
    return std::clamp(lengths[lengths.size() / 2], 2.0, 5.0);
}

}  // namespace

// Adding at t pushes every later clip on an unlocked track by the added length; a clip over t on the main
// track (or linked to one there) is cut first and its right piece pushed too:
//
//   before:  V1 [ A      |   D   ]        after:  V1 [ A |  B  | A' |   D   ]
//                        t                              t     t+len
LocalPointed::Outcome runLocalAdd(const QString& plainText, const QString& mentionText, const MagicPointers& pointers,
                                  const Project& project) {
    std::vector<double> lengths;
    for (const Clip& c : project.clips)
        if (isPicture(c.kind)) lengths.push_back(c.duration);
    if (lengths.empty() || project.videoTracks.empty()) return refusal("There's no edit on the timeline to add to.");
    const Track& main = project.videoTracks[0];
    if (main.locked) return refusal("The main video track is locked, so nothing was changed.");

    const AddPlace place = parseAddPlace(plainText, mentionText, pointers, project);
    bool named = false;
    const std::vector<Uuid> chosen = candidates(mentionText, pointers, project, named);
    if (chosen.empty())
        return refusal(named ? "Those are sound files, not clips to show."
                             : "Every clip in your library is already in the edit. Import more, or name the one "
                               "to use with @.");
    // The count in the request limits library picks only; named media are all taken.
    const std::size_t wanted =
        named ? chosen.size() : std::min(chosen.size(), static_cast<std::size_t>(parseAddCount(plainText)));
    const double length = clipLength(std::move(lengths));

    const double fps = usableFps(project.fps);
    const double t = frameAligned(place.time, fps);
    double position = t;
    std::vector<Clip> pictures;
    std::vector<Clip> sounds;
    QStringList names;
    for (std::size_t i = 0; i < wanted; ++i) {
        const MediaAsset* media = asset(project, chosen[i]);
        if (!media) continue;
        const bool image = media->kind == MediaKind::image;
        const double span = frameAligned(image ? length : std::min(media->contentLength(), length), fps);
        // Written as a negation so that a NaN length is skipped too. A skipped item does not
        // advance `position`, so the new clips stay without gaps.
        if (!(span > 0)) continue;
        Clip picture = makeClip(image ? ClipKind::image : ClipKind::video, main.id, position, span);
        picture.assetID = media->id;
        // Takes the middle of the media: with 10 s of content and a 4 s clip, it starts 3 s in.
        picture.sourceStart = image ? 0 : media->firstSecond() + std::max(0.0, (media->contentLength() - span) / 2);
        if (media->kind == MediaKind::video && media->hasAudio) {
            picture.linkID = Uuid::random();
            // The copy shares link, times and source start with its picture, which keeps the two
            // in step; its track is still the video track until one is found below.
            Clip sound = picture;
            sound.id = Uuid::random();
            sound.kind = ClipKind::audio;
            sounds.push_back(std::move(sound));
        }
        pictures.push_back(std::move(picture));
        names.append(QString::fromStdString(media->name));
        position += span;
    }
    if (pictures.empty()) return refusal("Those clips are too short to use.");
    const double total = position - t;

    // Make space: cut what lies over t, then push everything from t on to the right.
    std::unordered_set<Uuid> mainLinks;
    // Links that touch the main track, so that a linked clip on another track is cut together with
    // its partner.
    for (const Clip& c : project.clips)
        if (c.trackID == main.id && c.linkID) mainLinks.insert(*c.linkID);
    std::vector<Uuid> cut;
    std::map<Uuid, Uuid> pieces;
    std::vector<Uuid> pushed;
    UuidSet changed;
    for (const Clip& c : project.clips) {
        if (isTrackLocked(project, c.trackID)) continue;
        // The margin avoids slivers: a clip starting within shortestLength of t is pushed whole,
        // and one ending that close after t stays whole. A clip over t on another track without a
        // link to the main one matches neither case and is left where it is.
        if (c.start < t - shortestLength && c.end() > t + shortestLength &&
            (c.trackID == main.id || (c.linkID && mainLinks.count(*c.linkID)))) {
            cut.push_back(c.id);
            pieces.emplace(c.id, Uuid::random());
            changed.insert(c.id);
        } else if (c.start >= t - shortestLength) {
            pushed.push_back(c.id);
            changed.insert(c.id);
        }
    }
    if (auto refused = lockedLinkRefusal(project, changed)) return refusal(std::move(*refused));
    // Of a cut clip only the right piece moves; the left piece keeps the old id and its place.
    for (const Uuid& id : cut) pushed.push_back(pieces.at(id));

    std::vector<MagicEdit> edits;
    Project working = project;
    // The blade must come before the move, which names right pieces that do not exist until the
    // cut is made.
    if (!cut.empty()) edits.push_back(MagicEdit::blade(cut, t, pieces, Uuid::random()));
    if (!pushed.empty()) edits.push_back(MagicEdit::move(pushed, t, t + total));
    for (const MagicEdit& e : edits) e.apply(working, 1);

    if (!sounds.empty()) {
        std::optional<Uuid> soundTrack;
        for (const Track& a : project.audioTracks)
            if (!a.locked && trackIsFree(a.id, working, t, position)) {
                soundTrack = a.id;
                break;
            }
        // The new track's edit is listed before the place edits that put clips on it.
        if (!soundTrack) {
            const Uuid added = Uuid::random();
            edits.push_back(addTrackEdit(TrackKind::audio, added));
            soundTrack = added;
        }
        for (Clip& s : sounds) s.trackID = *soundTrack;
    }
    for (const Clip& picture : pictures) {
        // A picture and its own sound go into one edit, so they arrive together.
        std::vector<Clip> placed{picture};
        for (const Clip& s : sounds)
            if (s.linkID && s.linkID == picture.linkID) placed.push_back(s);
        edits.push_back(MagicEdit::place(std::move(placed), picture.assetID));
    }

    const QString what = names.size() < 4 ? names.join(QStringLiteral(", ")) : QString::number(names.size()) + " clips";
    std::string said = "Added " + what.toStdString() + " " + place.label.toStdString() + ", " + fixedText(total, 1) +
                       " seconds.";
    // Scheduled from the untouched project, not from `working`, since the edits already contain
    // the cut and the push.
    return {MagicPlan::schedule(project, edits), std::move(said)};
}

}  // namespace lumivane
