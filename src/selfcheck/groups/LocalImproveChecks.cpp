/*
 * Adds four checks to the results of the song-fit run. The first two call the improver, apply the
 * plan it returns to a project, and let judgeOnly or judgeSoundEffects look at the finished
 * timeline; the last two feed made-up model answers to the grounding. Improver and grounding come
 * in as callables, so the same judging works on whichever is passed. Each check is combined into
 * results.passed with && and appends to results.detail, so an earlier failure is never overwritten
 * and the final line shows every part.
 */
#include "selfcheck/groups/LocalImproveChecks.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "assistant/LocalGrounding.h"
#include "assistant/LocalMedia.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/CheckFunctions.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/Fixtures.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/RippleTrim.h"

namespace lumivane {

namespace {

// In seconds, for comparing clip times that were reached by arithmetic.
constexpr double tolerance = 0.000001;

// Begins as a silent video asset; for sound the picture size and frame rate are cleared and
// hasAudio is set, so that the asset does not look like a video to code that reads those fields.
MediaAsset madeUpMedium(const std::string& name, const std::string& path, MediaKind kind, double duration) {
    MediaAsset asset = fakeSilentVideoAsset(name, duration);
    asset.path = path;
    asset.kind = kind;
    if (kind == MediaKind::audio) {
        asset.width = 0;
        asset.height = 0;
        asset.fps = 0;
        asset.hasAudio = true;
    }
    return asset;
}

bool usesSong(const Project& project, const SongFitProject& fit) {
    return std::any_of(project.clips.begin(), project.clips.end(),
                       [&](const Clip& c) { return clipUsesAsset(c, fit.song.id); });
}

std::vector<Clip> allClips(const Project& project) { return {project.clips.begin(), project.clips.end()}; }

}  // namespace

std::vector<double> cutPoints(const Project& applied, const Uuid& v1) {
    // The ends are sorted on their own, since order by start does not guarantee order by end when
    // clips overlap. The largest is the end of the track and not a cut: ends of 5, 10, 15 and 20
    // give 5, 10 and 15. An empty track gives no cuts, and the check before pop_back is needed
    // because that call is undefined on an empty vector.
    std::vector<double> ends;
    for (const Clip& clip : clipsOnTrackByStart(applied, v1)) ends.push_back(clip.end());
    std::sort(ends.begin(), ends.end());
    if (!ends.empty()) ends.pop_back();
    return ends;
}

bool judgeOnly(const Project& applied, bool read, const SongFitProject& fit) {
    const std::vector<Clip> main = clipsOnTrackByStart(applied, fit.v1);
    // The size is tested before main[0] and main[1] are read. Comparing the first end with the
    // second start is what proves that no gap was left where other shots were taken out.
    return read && main.size() == 2 && clipUsesAsset(main[0], fit.a.id) && clipUsesAsset(main[1], fit.a.id) &&
           std::abs(main[0].start) < tolerance && std::abs(main[0].end() - main[1].start) < tolerance &&
           std::abs(main[1].duration - 5) < tolerance && !hasTitleClip(allClips(applied)) && !usesSong(applied, fit);
}

SoundEffectKeys judgeSoundEffects(const Project& applied, const Uuid& effectID, const Uuid& v1) {
    std::vector<Clip> effects;
    for (const Clip& clip : applied.clips)
        if (clipUsesAsset(clip, effectID)) effects.push_back(clip);
    // Effects are matched to cuts by position, so they must be in time order like the cuts; the
    // order in the clip list says nothing about time.
    std::stable_sort(effects.begin(), effects.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    const std::vector<double> cuts = cutPoints(applied, v1);
    SoundEffectKeys keys;
    // Filled in before the early returns, so the report still tells how many effects were placed
    // when the check fails.
    keys.placed = static_cast<int>(effects.size());
    // Without the test for emptiness, a timeline with no cuts and no effects would match as zero
    // against zero. The sizes are compared before the times are, so each effect has exactly one
    // cut to cover.
    if (effects.empty() || effects.size() != cuts.size() || !timesInsideClips(effects, cuts)) return keys;
    const std::vector<Uuid> tracks = clipTrackIDs(effects);
    // The set drops repeated track ids, so a size of one means that all effects share a track. The
    // list is not empty at this point, which makes tracks.front() below valid.
    if (std::set<Uuid>(tracks.begin(), tracks.end()).size() != 1) return keys;
    keys.sfx = std::none_of(applied.clips.begin(), applied.clips.end(), [&](const Clip& c) {
        return c.trackID == tracks.front() && !clipUsesAsset(c, effectID);
    });
    return keys;
}

LocalRecipe groundWithProgram(const LocalRecipe& recipe, const QString& request) {
    return groundRecipe(recipe, request);
}

bool groundingHolds(const Grounding& ground) {
    // Pace, look, music and frame are filled with values that the request never mentions, so a
    // grounding that passes the answer through unchanged fails on each of them.
    LocalRecipe answer;
    answer.seconds = 20;
    answer.pace = LocalRecipe::Pace::calm;
    answer.look = "none";
    answer.music = LocalRecipe::Music::off;
    answer.frame = LocalRecipe::Frame::square;
    answer.cannotDo = "find new music, sound effects";
    const LocalRecipe r = ground(answer, "add sound effects and make it 20 seconds");
    // The optional is tested before it is read. Of the two entries in cannotDo only "sound
    // effects" occurs in the request, so "find new music" has to go.
    return r.seconds && *r.seconds == 20 && r.pace == LocalRecipe::Pace::unchanged && !r.look &&
           r.music == LocalRecipe::Music::unchanged && r.frame == LocalRecipe::Frame::unchanged &&
           r.cannotDo == "sound effects";
}

bool lengthReadingsHold(const Grounding& ground) {
    LocalRecipe answer;
    // No request below states 100 s: they say 30 s, 1:30 and 45. A result of 100 can therefore
    // only be the model's own value, and a length parsed from the text would be noticed.
    answer.seconds = 100;
    if (ground(answer, "what's 5+5?").seconds) return false;
    for (const char* request : {"make it 30s", "1:30 long cut", "length of 45"}) {
        const LocalRecipe r = ground(answer, request);
        if (!r.seconds || *r.seconds != 100) return false;
    }
    return true;
}

void runNarrowingChecks(const SongFitProject& fit, SongFitResults& results, const ImproveCall& improve,
                        const Grounding& ground) {
    // These two serve only the reading of names. The improver works on the song-fit project, so
    // resolveMediaAction is given A as the named asset instead.
    const std::vector<MediaAsset> imgs{madeUpMedium("IMG_1607", "/tmp/IMG_1607.MOV", MediaKind::video, 10),
                                       madeUpMedium("IMG_1818", "/tmp/IMG_1818.MOV", MediaKind::video, 10)};
    const QString onlyRequest = "i only want img_1607 video. nothing else on timeline";
    LocalRecipe only;
    localmedia::resolveMediaAction(only, {fit.a}, "unchanged", onlyRequest, {}, false);
    const bool read = assetNames(localmedia::mediaNamedInRequest(onlyRequest, imgs)) == std::vector<std::string>{"IMG_1607"} &&
                      assetNames(localmedia::mediaNamedInRequest("take out 1818", imgs)) == std::vector<std::string>{"IMG_1818"} &&
                      only.keepOnly == std::set<Uuid>{fit.a.id} && only.clearRest;
    // A missing plan counts as a failure and not as a skipped check; the detail then still carries
    // the reading result.
    if (const auto outcome = improve(fit.project, songFitAnalyses(fit), fit.music, only)) {
        // The name reading goes into the judgement too, so kept is false when the timeline is
        // right but a name was misread. Printing read separately tells the two causes apart.
        const bool kept = judgeOnly(withPlanApplied(fit.project, outcome->plan), read, fit);
        results.passed = results.passed && kept;
        results.detail += " | only=" + ReportText::of(kept) + " read=" + ReportText::of(read) + " " + outcome->summary;
    } else {
        results.passed = false;
        results.detail += " | only: no plan (read=" + ReportText::of(read) + ")";
    }

    const MediaAsset whoosh = madeUpMedium("Whoosh 1", "/tmp/Whoosh 1.wav", MediaKind::audio, 1);
    // A copy, so that the effect enters the library for this check only and fit.project stays as
    // it was.
    Project withWhoosh = fit.project;
    withWhoosh.assets.push_back(whoosh);
    LocalRecipe effects;
    effects.soundEffects = true;
    // Asks for the sound effects and no other improvement, which leaves the cuts of V1 as the
    // places to look for them.
    effects.onlyAsked = true;
    if (const auto outcome = improve(withWhoosh, songFitAnalyses(fit), fit.music, effects)) {
        const SoundEffectKeys keys = judgeSoundEffects(withPlanApplied(withWhoosh, outcome->plan), whoosh.id, fit.v1);
        results.passed = results.passed && keys.sfx;
        results.detail += " | sfx=" + ReportText::of(keys.sfx) + " placed=" + ReportText::of(keys.placed) + " " +
                          outcome->summary;
    } else {
        results.passed = false;
        results.detail += " | sfx: no plan";
    }

    // Both are run and stored before they are combined, so a failure of the first does not hide
    // the result of the second.
    const bool check = groundingHolds(ground);
    const bool lengths = lengthReadingsHold(ground);
    results.detail += " | check=" + ReportText::of(check) + " lengths=" + ReportText::of(lengths);
    results.passed = results.passed && check && lengths;
}

std::string localImproveLine(const SongFitResults& results, bool mentionsPassed) {
    return "LOCAL IMPROVE " + ReportText::verdict(results.passed && mentionsPassed) + " " + results.detail;
}

void reportLocalImprove(SelfTestRun& run, const SongFitResults& results, bool mentionsPassed) {
    run.report(localImproveLine(results, mentionsPassed), results.passed && mentionsPassed);
}

}  // namespace lumivane
