/*
 * Feeds fixed request texts to the mention parser, the pointed planner, the agent prompt and the
 * time readers, and compares each answer with a value worked out for the song-fit project. The
 * edits start from the same unchanged project and the same pointers, so the checks do not build on
 * each other's results. Requests that give no edit turn into an empty clip list, which fails the
 * size tests made before a clip is looked at.
 */
#include "selfcheck/groups/MentionChecks.h"

#include <algorithm>
#include <cmath>

#include "assistant/AgentPrompt.h"
#include "assistant/LocalMedia.h"
#include "assistant/LocalPointed.h"
#include "assistant/MagicMention.h"
#include "assistant/MagicTimes.h"
#include "model/ProjectQueries.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/CheckFunctions.h"
#include "selfcheck/kit/Fixtures.h"
#include "selfcheck/kit/Probes.h"

namespace lumivane {

namespace {

constexpr double tolerance = 0.000001;

bool near(double a, double b) { return std::abs(a - b) < tolerance; }

// The names cover mixed case, an extension and a blank inside a name, which the free-text check
// relies on.
SharedList<MediaAsset> mentionMedia() {
    SharedList<MediaAsset> media;
    for (const char* name : {"IMG_1607.MOV", "Beach day.mov"}) {
        MediaAsset asset = fakeSilentVideoAsset(name, 10);
        asset.path = std::string("/tmp/") + name;
        media.push_back(asset);
    }
    return media;
}

std::vector<MagicMention> mentionsIn(const QString& text, const SharedList<MediaAsset>& media,
                                     const std::vector<MagicMention::ClipLabel>& clips = {}) {
    return mentionsOfMatches(MagicMention::parse(text, media, clips, {}));
}

// V1's clips, by start, after the pointed request; none without an edit.
std::vector<Clip> mainAfter(const QString& request, const LocalRecipe& recipe, const MagicPointers& pointers,
                            const SongFitProject& fit) {
    const std::optional<Project> applied = applyLocalPointedRequest(request, recipe, pointers, fit.project);
    return applied ? clipsOnTrackByStart(*applied, fit.v1) : std::vector<Clip>{};
}

bool holdsID(const std::vector<Clip>& clips, const Uuid& id) {
    return std::any_of(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == id; });
}

// The range lies inside one clip, so cutting it out leaves that clip in two pieces: four clips on
// V1 become five. The size test also keeps back() off an empty list.
bool cutsTwoToFour(const std::vector<Clip>& main) { return main.size() == 5 && near(main.back().end(), 15); }

bool hasMonoLook(const Clip& clip) { return clip.grade && clip.grade->look == std::optional<std::string>("Mono"); }

}  // namespace

MagicPointers mentionPointers(const SongFitProject& fit) {
    MagicPointers pointers;
    pointers.playhead = 7;
    // Only V1 counts here, so a clip on another track that starts as early can't become the
    // selection.
    std::vector<Clip> main;
    for (const Clip& clip : fit.project.clips)
        if (clip.trackID == fit.v1) main.push_back(clip);
    if (const std::optional<Clip> first = earliestClip(main)) pointers.selected = {first->id};
    pointers.range = TimeRange{2, 4};
    return pointers;
}

std::vector<std::string> clipLabelNames(const Project& project) {
    std::vector<std::string> names;
    for (const MagicMention::ClipLabel& label : MagicMention::clipLabels(project)) names.push_back(label.name.toStdString());
    return names;
}

MentionResults runMentionChecks(const SongFitProject& fit) {
    MentionResults r;
    const SharedList<MediaAsset> media = mentionMedia();
    const Uuid img = media[0].id, beach = media[1].id;

    // The result must follow the order of the text. "@img_1607" has to match without its extension
    // and in lower case, and "@Beach day.mov" across its blank.
    const std::vector<MagicMention> free = mentionsIn(
        "Tighten @Selected, open on @img_1607 then @in-out and @Beach day.mov. ana@mail.example @nothing @playheads",
        media);
    const auto prefixed = MagicMention::parse("open on @media:img_1607 now", media, {}, {});
    // The match covers the "@" and the prefix too: "open on " is 8 characters, "@media:img_1607"
    // is 15. The lists are compared first, so prefixed[0] is read only once they agree.
    r.find = free == std::vector<MagicMention>{MagicMention::selected(), MagicMention::media(img), MagicMention::range(),
                                               MagicMention::media(beach)} &&
             mentionsOfMatches(prefixed) == std::vector<MagicMention>{MagicMention::media(img)} &&
             prefixed[0].range.location == 8 && prefixed[0].range.length == 15;

    r.plain = MagicMention::describe("cut @selected at @playhead with @IMG_1607", media, {}, {}) ==
              "cut the selected clips at the playhead with IMG_1607.MOV";

    const MagicPointers pointers = mentionPointers(fit);
    const Uuid selected = pointers.selected.empty() ? Uuid{} : pointers.selected.front();
    const LocalRecipe fresh;

    const std::vector<Clip> removed = mainAfter("@selected is no good", fresh, pointers, fit);
    // One of four clips is gone, and the next one has to move up to 0 to close the gap.
    r.remove = removed.size() == 3 && !holdsID(removed, selected) && near(removed.front().start, 0);

    const std::optional<double> length = optionalProjectDuration(
        applyLocalPointedRequest("end it at @playhead", fresh, pointers, fit.project));
    // Without an edit or a length the distance becomes the playhead itself, 7, far above the
    // tolerance that the verdict allows.
    r.end = length ? std::abs(*length - pointers.playhead) : pointers.playhead;

    r.range = cutsTwoToFour(mainAfter("remove @in-out", fresh, pointers, fit));

    LocalRecipe mono;
    mono.look = "Mono";
    if (const auto looked = applyLocalPointedRequest("make @selected black and white", mono, pointers, fit.project)) {
        // Every clip of the project is looked at, on whatever track, so a look that spills over to
        // a neighbour fails as surely as one that misses the selection.
        bool selectedMono = false, otherMono = false;
        for (const Clip& clip : looked->clips) {
            if (clip.id == selected) selectedMono = hasMonoLook(clip);
            else if (hasMonoLook(clip)) otherMono = true;
        }
        r.look = selectedMono && !otherMono;
    }

    // Passes when the planner returns nothing, which means that it left the request alone.
    r.whole = !LocalPointed::run("make it shorter", fresh, pointers, fit.project);

    const QString brief = AgentPrompt::prompt("@selected is weak", fit.project, pointers);
    r.brief = brief.contains("@selected means exactly the selected clips") && brief.contains("Playhead: 7.00s");

    const ClipPicker mainTrack = [&fit](const Project& p) { return clipsOnTrackByStart(p, fit.v1); };
    const Uuid a = fit.a.id, b = fit.b.id;
    // The expected orders fit a start of A, B, A, B on V1. Moving the first B before the first A,
    // or swapping the two, gives B, A, A, B; moving the first A to the end gives B, A, B, A.
    r.move = localPointedAssetIDs("put @B in front of @A", pointers, fit.project, mainTrack) ==
                 std::vector<Uuid>{b, a, a, b} &&
             localPointedAssetIDs("swap @A and @B", pointers, fit.project, mainTrack) == std::vector<Uuid>{b, a, a, b} &&
             localPointedAssetIDs("move @A to the end", pointers, fit.project, mainTrack) ==
                 std::vector<Uuid>{b, a, b, a};

    LocalRecipe keep;
    // Both assets are mentioned and the action says "only", yet with the last argument true
    // neither list may be filled, or a request to move clips would also drop media.
    localmedia::resolveMediaAction(keep, {fit.a, fit.b}, "only", "put @B in front of @A", {a, b}, true);
    r.keep = keep.keepOnly.empty() && keep.takeOut.empty();

    const std::vector<MagicMention::ClipLabel> labels = MagicMention::clipLabels(fit.project);
    r.names = clipLabelNames(fit.project);
    std::vector<Clip> ofA;
    for (const Clip& clip : fit.project.clips)
        if (clip.assetID == a) ofA.push_back(clip);
    // Sorted by start, so that ofA[1] is the clip that the label "A·2" has to name.
    ofA = clipsByStart(ofA);
    const std::vector<MagicMention> clipMentions = mentionsIn("fix @clip:A·2 and @clip:Hi", fit.project.assets, labels);
    const std::vector<Clip> withoutA2 = mainAfter("@clip:A·2 is no good", fresh, pointers, fit);
    const auto hasName = [&](const std::string& n) { return std::find(r.names.begin(), r.names.end(), n) != r.names.end(); };
    // A repeated name gets "·2" from its second clip on. The size tests stand before the indexing
    // and front() calls they protect. In the last move B·2, the fourth clip, goes to the front,
    // which turns A, B, A, B into B, A, B, A.
    r.clip = r.names.size() >= 3 && r.names[0] == "Hi" && r.names[1] == "Hi·2" && r.names[2] == "A" && hasName("A·2") &&
             hasName("B·2") && ofA.size() >= 2 && !clipMentions.empty() &&
             clipMentions.front() == MagicMention::clip(ofA[1].id) && clipMentions.size() == 2 &&
             withoutA2.size() == 3 && !holdsID(withoutA2, ofA[1].id) && holdsID(withoutA2, selected) &&
             localPointedAssetIDs("put @clip:B·2 in front of @clip:A", pointers, fit.project, mainTrack) ==
                 std::vector<Uuid>{b, a, b, a};

    // At 30 frames a second the fourth field counts frames: 00:00:05:15 is 5 + 15/30 = 5.5 s. With
    // three fields the first is hours, so 1:02:30 is 3600 + 120 + 30 = 3750 s. A single time such
    // as "0:30" is a length and must not read as a range.
    const auto frames = MagicTimes::typedRange("between 00:00:05:15 and 00:00:06:00 find a better clip", 30);
    const auto seconds = MagicTimes::typedRange("from 5s to 6.5 seconds", 30);
    const auto clock = MagicTimes::typedRange("cut 0:05 to 0:06", 30);
    const auto hours = MagicTimes::find("at 1:02:30", 30);
    r.time = frames && near(frames->start, 5.5) && near(frames->end, 6.0) && seconds && near(seconds->end, 6.5) &&
             clock && near(clock->start, 5) && !MagicTimes::typedRange("make it 0:30 long", 30) &&
             !MagicTimes::typedRange("make it 30s, fast", 30) && !hours.empty() && near(hours.front().seconds, 3750) &&
             typedTimeSeconds(MagicTimes::find("make it 0:30", 30)) == std::vector<double>{30};

    // The typed times name the same 2-4 s as the in/out range, so the cut must come out the same
    // as for "@in-out".
    r.typed = cutsTwoToFour(mainAfter("remove between 0:02 and 0:04", fresh, pointers, fit)) &&
              AgentPrompt::prompt("between 0:05 and 0:06 find a better clip", fit.project, pointers)
                  .contains("is 5.00s to 6.00s on the timeline");
    return r;
}

}  // namespace lumivane
