/*
 * Builds a small edit with known flaws, has an improver rework it three times with different
 * recipes, and judges each resulting project. Every run starts from the same unchanged fixture, so
 * no run sees another's edits. The judges find the main track and the media by the ids stored in
 * the fixture, so they must get the fixture the plan was made from. The verdicts are folded into
 * one text and one flag.
 */
#include "selfcheck/groups/SongFitChecks.h"

#include <algorithm>
#include <cmath>

#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/CheckFunctions.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/Fixtures.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/RippleTrim.h"

namespace lumivane {

namespace {

// In seconds for the start check and in bars for the bar check; it absorbs floating-point
// rounding.
constexpr double tolerance = 0.000001;

Clip titleHi(const Uuid& trackID) {
    Clip clip = selfTestClip(ClipKind::text, trackID, std::nullopt, 0, 2);
    clip.text.string = "Hi";
    return clip;
}

// Expects clips sorted by start and gives the end of the last one, which is not the latest end if
// an earlier clip reaches past it.
double lastEnd(const std::vector<Clip>& byStart) { return byStart.empty() ? 0 : byStart.back().end(); }

// The empty case is handled apart because begin() + 1 is not valid on an empty vector.
std::vector<Clip> withoutFirst(const std::vector<Clip>& clips) {
    return clips.empty() ? clips : std::vector<Clip>(clips.begin() + 1, clips.end());
}

// Passes the list beside itself shifted by one, so each clip stands opposite its successor: 0-5,
// 5-10, 10-15 against 5-10, 10-15.
bool followOn(const std::vector<Clip>& byStart) { return clipsMeetNext(byStart, withoutFirst(byStart)); }

}  // namespace

SongFitProject songFitProject() {
    SongFitProject fit;
    fit.a = fakeSilentMovieAsset("A");
    fit.b = fakeSilentMovieAsset("B");
    fit.song.id = Uuid::random();
    fit.song.path = "/tmp/song.m4a";
    fit.song.name = "Song";
    fit.song.kind = MediaKind::audio;
    fit.song.endSecond = 60;
    fit.song.width = 0;
    fit.song.height = 0;
    fit.song.fps = 0;
    fit.song.hasAudio = true;

    Project& p = fit.project;
    p.assets = {fit.a, fit.b, fit.song};
    while (p.videoTracks.size() < 2) p.videoTracks.push_back(Track{});
    fit.v1 = p.videoTracks[0].id;
    // The track ids are copied out, so they stay valid when addTrack below grows the track list.
    const Uuid v2 = p.videoTracks[1].id;
    const Uuid a1 = p.audioTracks[0].id;
    // The numbers are start, length and source start. The two A clips show source 0-5 and 0.5-5.5,
    // so they share 4.5 s. The edit ends at 17 s, which is 8.5 bars of 2 s, so the bar check
    // cannot pass on the project as built.
    p.clips = {testVideoClip(fit.a.id, fit.v1, 0, 5, 0), testVideoClip(fit.b.id, fit.v1, 5, 5, 0),
               testVideoClip(fit.a.id, fit.v1, 10, 5, 0.5), testVideoClip(fit.b.id, fit.v1, 15, 2, 6)};
    // Runs 13 s past the last picture at 17 s, so the song check needs the clip's end to be moved.
    p.clips.push_back(selfTestClip(ClipKind::audio, a1, fit.song.id, 0, 30));
    const Clip firstTitle = titleHi(v2);
    addTrack(p, TrackKind::video);
    const Clip secondTitle = titleHi(p.videoTracks[2].id);
    p.clips.push_back(firstTitle);
    p.clips.push_back(secondTitle);

    // These values depend on each other: 120 bpm means a beat every 60 / 120 = 0.5 s, and four
    // beats make the 2 s bar that judgeSongFit divides by. Energy is flat, so no passage stands
    // out.
    fit.music.duration = 60;
    fit.music.bpm = 120;
    fit.music.beats = strideValues(0, 60, 0.5);
    fit.music.barPhase = 0;
    fit.music.energy = std::vector<float>(120, 0.5f);
    return fit;
}

LocalImprover::Analyses songFitAnalyses(const SongFitProject& fit) {
    return {{fit.a.id, testClipAnalysis()}, {fit.b.id, testClipAnalysis()}};
}

SongFitKeys judgeSongFit(const Project& applied, const SongFitProject& fit) {
    const std::vector<Clip> main = clipsOnTrackByStart(applied, fit.v1);
    SongFitKeys keys;
    // The empty test comes first: it keeps front() valid and stops an edit without clips from
    // counting as gapless.
    keys.gapless = !main.empty() && followOn(main) && std::abs(main.front().start) < tolerance;
    keys.beats = allClipsEndOnHalfSeconds(main);
    const double end = lastEnd(main);
    // Distance to the nearest whole bar: an end of 16 s gives 8 bars and passes, 17 s gives 8.5
    // and fails. Rounding to nearest also accepts an end a hair below the bar. An end of 0 passes
    // here, but gapless then fails.
    keys.bar = std::abs(end / 2 - std::round(end / 2)) < tolerance;
    // Zero fails too: dropping A altogether is not a way to remove the repeat.
    keys.repeats = std::count_if(main.begin(), main.end(), [&](const Clip& c) { return clipUsesAsset(c, fit.a.id); }) == 1;
    keys.trimmed = allClipsAtMostFourAndAHalf(main);
    std::optional<Clip> songClip;
    // Takes the first song clip in the project's clip order, on whatever track; later ones are not
    // judged.
    for (const Clip& clip : applied.clips)
        if (clipUsesAsset(clip, fit.song.id)) {
            songClip = clip;
            break;
        }
    // An empty answer counts as a failure.
    keys.song = endsAtWithFadeOut(songClip, end).value_or(false);
    // Counts titles over the whole project, not just the main track.
    keys.title = titleClips(applied.clips).size() == 1;
    for (const Clip& clip : main) keys.cuts.push_back(clip.end());
    return keys;
}

bool songFitPasses(const SongFitKeys& k) {
    return k.gapless && k.beats && k.bar && k.repeats && k.trimmed && k.song && k.title;
}

std::string songFitSegment(const SongFitKeys& k, const std::string& summary) {
    return summary + " | " +
           ReportText::checks({{"gapless", k.gapless},
                               {"beats", k.beats},
                               {"bar", k.bar},
                               {"repeats", k.repeats},
                               {"trimmed", k.trimmed},
                               {"song", k.song},
                               {"title", k.title}}) +
           " cuts=" + ReportText::of(k.cuts);
}

RecipeKeys judgeRecipe(const Project& applied, const SongFitProject& fit) {
    const std::vector<Clip> main = clipsOnTrackByStart(applied, fit.v1);
    RecipeKeys keys;
    double first = 0, last = 0;
    if (!main.empty()) {
        first = main.front().start;
        last = main.front().end();
        // Clips are sorted by start, so the first gives the earliest start, but the latest end has
        // to be searched for in case clips overlap.
        for (const Clip& clip : main) last = std::max(last, clip.end());
    }
    keys.length = last - first;
    const bool noSong = std::none_of(applied.clips.begin(), applied.clips.end(),
                                     [&](const Clip& c) { return clipUsesAsset(c, fit.song.id); });
    // The recipe asks for 4 s: the cut may be up to 2 s shorter but only 0.05 s longer. An edit
    // without clips has length 0 and fails here, whatever the look check answers.
    keys.recipe = keys.length >= 2.0 && keys.length <= 4.05 && allClipsLookMono(main) && applied.width == 1080 &&
                  applied.height == 1920 && noSong;
    return keys;
}

LongerKeys judgeLonger(const Project& applied, const std::vector<std::string>& notes, const SongFitProject& fit) {
    const std::vector<Clip> main = clipsOnTrackByStart(applied, fit.v1);
    LongerKeys keys;
    keys.end = lastEnd(main);
    // At normal speed, three clips within the first 10 s of their media can fill 30 s, while two
    // reach only 20 s, short of the 23 s minimum. Any note from the improver fails the check.
    keys.longer = main.size() == 3 && followOn(main) && allClipsInFirstTenSeconds(main) &&
                  std::abs(keys.end - 25) <= 2.0 && notes.empty();
    return keys;
}

// Fixes the last argument of improve, which gives the function the shape of ImproveCall and lets
// it serve as the default.
std::optional<LocalImprover::Outcome> improveWithoutSong(const Project& project, const LocalImprover::Analyses& analyses,
                                                         const std::optional<MusicAnalysis>& music,
                                                         const LocalRecipe& recipe) {
    return LocalImprover::improve(project, analyses, music, recipe, std::nullopt);
}

SongFitResults runSongFitChecks(const SongFitProject& fit, const ImproveCall& improve) {
    // Stands as it is if the first call gives no plan. Later steps only append to the detail and
    // can only clear the flag, so a missing first plan fails the whole run even if the other two
    // checks pass.
    SongFitResults results{"no plan", false};
    if (const auto outcome = improve(fit.project, songFitAnalyses(fit), fit.music, LocalRecipe::unchanged())) {
        const SongFitKeys keys = judgeSongFit(withPlanApplied(fit.project, outcome->plan), fit);
        results.passed = songFitPasses(keys);
        results.detail = songFitSegment(keys, outcome->summary);
    }

    LocalRecipe recipe;
    recipe.seconds = 4;
    recipe.pace = LocalRecipe::Pace::fast;
    recipe.look = "Mono";
    recipe.music = LocalRecipe::Music::off;
    recipe.frame = LocalRecipe::Frame::vertical;
    // No music analysis is passed here, in line with the recipe's music being off.
    if (const auto outcome = improve(fit.project, songFitAnalyses(fit), std::nullopt, recipe)) {
        const RecipeKeys keys = judgeRecipe(withPlanApplied(fit.project, outcome->plan), fit);
        results.passed = results.passed && keys.recipe;
        results.detail += " | recipe=" + ReportText::of(keys.recipe) + " length=" + ReportText::of(keys.length) + " " +
                          outcome->summary;
    } else {
        results.passed = false;
        results.detail += " | recipe: no plan";
    }

    // Only the length is set; the other fields keep the recipe's defaults.
    LocalRecipe longer;
    longer.seconds = 25;
    if (const auto outcome = improve(fit.project, songFitAnalyses(fit), fit.music, longer)) {
        // The only check that also judges the improver's notes.
        const LongerKeys keys = judgeLonger(withPlanApplied(fit.project, outcome->plan), outcome->notes, fit);
        results.passed = results.passed && keys.longer;
        results.detail +=
            " | longer=" + ReportText::of(keys.longer) + " end=" + ReportText::of(keys.end) + " " + outcome->summary;
    } else {
        results.passed = false;
        results.detail += " | longer: no plan";
    }
    return results;
}

}  // namespace lumivane
