/*
 * Finds the silences in the talking shots of the main video track and plans one change that cuts
 * them. Speech runs from each transcript are padded and clipped to the shot, and the gaps between
 * them become ranges in timeline time. The runner collects these over all shots, puts them latest
 * first and works out which tracks must be cut together. The planned change holds its own copies
 * of ranges and tracks and hands them to cutRangesFromTracks when it is applied. Until then the
 * project is not touched.
 */
#include "assistant/LocalPauses.h"

#include <algorithm>
#include <cmath>

#include "analysis/MediaAnalysis.h"
#include "assistant/LocalTracks.h"
#include "assistant/LocalWords.h"
#include "editor/EditorModel.h"
#include "model/ClipPlacement.h"
#include "model/NumberText.h"

namespace lumivane {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr double joiningGap = 0.45;     // words closer than this are one run of speech
constexpr double leadIn = 0.12;         // kept before speech
constexpr double tailKept = 0.2;        // kept after speech
constexpr double shortestPause = 0.3;   // shorter silences stay
constexpr double speedTolerance = 0.001;
// Splitting and shifting leave small rounding errors in clip edges; without this slack a piece
// could be neither removed nor moved.
constexpr double edgeTolerance = 0.000001;

// findSpeechPauses turns media time into timeline time by adding an offset, which holds just for
// forward play at speed 1.
bool playsAtNormalSpeed(const Clip& c) {
    return std::abs(c.speed - 1) < speedTolerance && !c.isReversed();
}

// Tracks that are empty or hold no video clip, such as one of images alone, are passed over. The
// pointer points into the project and lives no longer than it.
const Track* mainVideoTrack(const Project& project) {
    for (const Track& t : project.videoTracks)
        if (project.clips.find([&](const Clip& c) { return c.trackID == t.id && c.kind == ClipKind::video; }))
            return &t;
    return nullptr;
}

}  // namespace

// Plain substrings: "pause" also finds "pauses", and the space in " um" keeps it from being found
// inside "album".
bool isLocalPausesRequest(const QString& request) {
    return localwords::anyContained({"dead space"_L1, "dead air"_L1, "pause"_L1, "silence"_L1, "silent"_L1, " um"_L1,
                                     "ums"_L1, "uhs"_L1, "filler"_L1, "jump cut"_L1, "jumpcut"_L1,
                                     "tighten the talk"_L1, "tighten the speech"_L1, "tighten what"_L1},
                                    request.toLower());
}

// Appends to `pauses`, so one list can gather several shots. The result tells whether there is
// speech, not whether a pause was added: a tightly spoken shot gives true and adds nothing.
bool findSpeechPauses(const Clip& shot, const Transcript& transcript, std::vector<PauseRange>& pauses) {
    const double from = shot.sourceStart;
    const double to = from + shot.duration;
    std::vector<PauseRange> merged;
    for (const Transcript::Span& run : mergeTimeRanges(transcript.words, joiningGap)) {
        // A run that merely touches an edge of the shot is not heard in it and does not count.
        if (!(run.end > from && run.start < to)) continue;
        // The padding is held inside the shot, so that no range reaches into a neighbour.
        const PauseRange padded{std::max(from, run.start - leadIn), std::min(to, run.end + tailKept)};
        // Comparing with the last range alone is enough as long as the runs come in order of their
        // start.
        if (!merged.empty() && padded.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, padded.end);
        else
            merged.push_back(padded);
    }
    // Without this, a shot with no speech, such as scenery, would be one long pause and be cut
    // whole.
    if (merged.empty()) return false;
    auto add = [&](double a, double b) {
        // Takes media time to timeline time. A 10 s shot at 30 playing its media from 10, with
        // speech at 12 to 14, keeps 11.88 to 14.2 and gives the pauses 30 to 31.88 and 34.2 to 40.
        if (b - a >= shortestPause) pauses.push_back({shot.start + a - from, shot.start + b - from});
    };
    double previous = from;
    for (const PauseRange& run : merged) {
        add(previous, run.start);
        previous = run.end;
    }
    add(previous, to);
    return true;
}

LocalPointed::Outcome runLocalPausesSync(const Project& project, const std::optional<UuidSet>& filter,
                                         const TranscriptLookup& lookup) {
    const Track* main = mainVideoTrack(project);
    if (!main) return {std::nullopt, "There are no video shots on the timeline."};
    if (main->locked) return {std::nullopt, "The main video track is locked, so nothing was changed."};

    std::vector<const Clip*> shots;
    for (const Clip& c : project.clips)
        if (c.trackID == main->id && c.kind == ClipKind::video && (!filter || filter->contains(c.id)))
            shots.push_back(&c);
    std::stable_sort(shots.begin(), shots.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });

    int talking = 0;
    int notHeard = 0;
    std::vector<PauseRange> pauses;
    for (const Clip* shot : shots) {
        const MediaAsset* media = asset(project, shot->assetID);
        if (!media) continue;
        const std::shared_ptr<const Transcript> transcript = lookup ? lookup(*media) : nullptr;
        // Tested before the speed, so a retimed shot without a transcript also counts as not
        // heard.
        if (!transcript) {
            ++notHeard;
            continue;
        }
        if (!playsAtNormalSpeed(*shot)) continue;
        if (findSpeechPauses(*shot, *transcript, pauses)) ++talking;
    }
    // "Nobody talks" is said just when no transcript was lacking. If some shots have talking, the
    // plan goes ahead with those and leaves the unheard ones as they are. An empty list of shots
    // ends here too, which is why shots.front() can be used below.
    if (talking == 0) {
        if (notHeard > 0) return {std::nullopt, "Lumivane is still listening to your clips. Try again in a moment."};
        return {std::nullopt, std::string("Nobody talks in ") + (filter ? "those clips" : "the edit") +
                                  ", so there were no pauses to cut."};
    }
    if (pauses.empty()) return {std::nullopt, "The talking is already tight: no pauses long enough to cut."};

    double total = 0;
    for (const PauseRange& p : pauses) total += p.end - p.start;
    // cutRangesFromTracks needs this order.
    std::stable_sort(pauses.begin(), pauses.end(),
                     [](const PauseRange& a, const PauseRange& b) { return a.start > b.start; });

    // The main track and every track holding sound linked to it. Cutting the picture while its sound
    // stays on a locked track would put everything after the first pause out of sync: refuse instead.
    UuidSet mainClips;
    // Gathered from the whole main track and not just the filtered shots, because every later clip
    // on it moves when a pause is cut.
    UuidSet links;
    for (const Clip& c : project.clips)
        if (c.trackID == main->id) {
            mainClips.insert(c.id);
            if (c.linkID) links.insert(*c.linkID);
        }
    if (std::optional<std::string> refusal = lockedLinkRefusal(project, mainClips)) return {std::nullopt, *refusal};
    UuidSet tracks{main->id};
    for (const Clip& c : project.clips)
        if (c.trackID != main->id && c.linkID && links.contains(*c.linkID)) tracks.insert(c.trackID);

    std::vector<MagicEdit> edits;
    // The lambda copies both lists, since it runs after this function has returned.
    edits.push_back(MagicEdit::change(shots.front()->id, "Cut pauses", [pauses, tracks](Project& p) {
        cutRangesFromTracks(p, pauses, tracks);
    }));
    const std::size_t count = pauses.size();
    const std::string said = "Cut " + std::to_string(count) + " pause" + (count == 1 ? "" : "s") + " (" +
                             fixedText(total, 1) + " seconds) from " + std::to_string(talking) + " shot" +
                             (talking == 1 ? "" : "s") + " with talking.";
    return {MagicPlan::schedule(project, edits), said};
}

LocalPointed::Outcome runLocalPauses(const Project& project, const std::optional<UuidSet>& filter, EditorModel& editor) {
    MediaStore& store = editor.media();
    return runLocalPausesSync(project, filter, [&store](const MediaAsset& media) { return MediaAnalysis::transcript(store, media); });
}

// Cutting early ranges first would spoil the later ones: with pauses at 5 to 7 and 20 to 21, the
// first cut would move the second pause to 18 to 19. The ranges must not overlap.
void cutRangesFromTracks(Project& project, const std::vector<PauseRange>& latestFirst, const UuidSet& tracks) {
    // Only clips that the time lies inside can be split there; handing split just those keeps an hour of
    // talking with hundreds of pauses quick.
    auto across = [&](double t) {
        UuidSet ids;
        for (const Clip& c : project.clips)
            if (tracks.contains(c.trackID) && c.start < t && t < c.end()) ids.insert(c.id);
        return ids;
    };
    for (const PauseRange& pause : latestFirst) {
        if (UuidSet ids = across(pause.start); !ids.empty()) split(project, ids, pause.start);
        // Looked up anew after the first split. When a pause lies inside one clip, the piece to
        // split here is the one that split has just made.
        if (UuidSet ids = across(pause.end); !ids.empty()) split(project, ids, pause.end);
        // Must follow both splits: by now a clip on these tracks is either within the pause or
        // outside it, and whole clips inside go as well.
        project.clips.removeIf([&](const Clip& c) {
            return tracks.contains(c.trackID) && c.start >= pause.start - edgeTolerance &&
                   c.end() <= pause.end + edgeTolerance;
        });
        const double length = pause.end - pause.start;
        // Closes the gap. After 5 to 7 is cut, a clip at 7 starts at 5; clips on other tracks keep
        // their times.
        for (std::size_t i = 0; i < project.clips.size(); ++i) {
            const Clip& c = project.clips[i];
            if (tracks.contains(c.trackID) && c.start >= pause.end - edgeTolerance) project.clips.edit(i).start -= length;
        }
    }
}

}  // namespace lumivane
