/*
 * Plans an automatic cut to the test song and judges it by measurement. runAutoPlanGroup gathers
 * the video analyses, and measureAutoPlan hands them with the song's analysis to the planner, then
 * builds the plan's timeline on a copy of the project. The judges take beats, shots and clips as
 * plain arguments and share no state, so each can be tried alone. walkCutPoints has to run before
 * cutOnBars, which needs the cut length it adds up. autoPlanPasses and autoPlanLine both read the
 * same measurements, so the verdict and the printed values agree.
 */
#include "selfcheck/groups/AutoPlanGroup.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "analysis/ClipAnalysis.h"
#include "assistant/Choreographer.h"
#include "assistant/LocalTitle.h"
#include "assistant/LocalWords.h"
#include "model/ProjectQueries.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/Probes.h"

namespace lumivane {

namespace {

constexpr double testTempo = 128;
constexpr double tempoTolerance = 1.5;
// 60 / 128 seconds, and the bar below is four of these. Both are exact in a double (15/32 and
// 15/8), so the grid's own steps bring in no rounding.
constexpr double beatPeriod = 0.46875;
constexpr double barLength = 1.875;
constexpr double spacingTolerance = 0.03;
constexpr double gridTolerance = 0.04;
// Much tighter than the grid tolerance, because cut points are compared with the analysed beats
// themselves and not with the ideal grid.
constexpr double beatMatch = 0.002;
constexpr int beatsPerBar = 4;

// The time lies less than the tolerance from a multiple of the step.
bool onGrid(double time, double step) {
    // The remainder alone would miss a time just short of a multiple: 0.45 on a step of 0.46875
    // leaves 0.45, but step - r is 0.01875, which is inside the tolerance.
    const double r = std::fmod(time, step);
    return std::min(r, step - r) < gridTolerance;
}

bool isTitleReading(const char* request, std::optional<std::string> expected, bool prefix = false) {
    const std::optional<QString> title = localwords::requestedTitle(QString::fromUtf8(request));
    // No expected text means the reader must find no title request at all. That differs from an
    // expected empty string, where a title is asked for but its words are not given.
    if (!expected) return !title;
    if (!title) return false;
    const std::string read = title->toStdString();
    return prefix ? read.starts_with(*expected) : read == *expected;
}

}  // namespace

std::vector<AnalysedAsset> analyseLibraryVideos(const Project& project, std::chrono::milliseconds limit) {
    std::vector<AnalysedAsset> analysed;
    // The analysis blocks while it decodes, so it runs on a queue of its own, one file at a time.
    const auto queue = DispatchQueue::serial("lumivane.clip-analysis");
    for (const MediaAsset& asset : project.assets) {
        if (asset.kind != MediaKind::video) continue;
        // Two layers of optional: the outer one is empty when the work missed the limit, the inner
        // one when loading gave no analysis. Both must hold a value before the asset is kept. The
        // job captures its own copy of the path and so does not depend on the loop's asset.
        const auto analysis = awaitWork<std::optional<ClipAnalysis>>(
            *queue, [file = playableURL(asset).string()] { return ClipAnalysis::load(file, MediaKind::video); },
            limit);
        if (analysis && *analysis) analysed.emplace_back(asset, **analysis);
    }
    return analysed;
}

MediaAsset testSongAsset(const std::filesystem::path& songFile) {
    MediaAsset song;
    song.id = Uuid::random();
    song.path = songFile.string();
    song.name = "beat128";
    song.kind = MediaKind::audio;
    song.endSecond = 40.0;
    song.hasAudio = true;
    return song;
}

bool nearTestTempo(double bpm) { return std::fabs(bpm - testTempo) < tempoTolerance; }

bool beatsSteady(const std::vector<double>& beats) {
    // Fewer than two beats have no gap to judge, and subspan(1) below needs at least one element.
    if (beats.size() < 2) return true;
    for (const double gap : successiveDifferences(std::span<const double>(beats).subspan(1), beats))
        if (!(std::fabs(gap - beatPeriod) < spacingTolerance)) return false;
    // Small errors that pass the gap test can add up. Beats from 0 with gaps of 0.48 are each only
    // 0.01125 too long, yet the fifth beat, at 1.92, is 0.045 off the grid and fails here.
    return std::all_of(beats.begin(), beats.end(), [](double beat) { return onGrid(beat, beatPeriod); });
}

int beatIndexNear(const std::vector<double>& beats, double time) {
    for (std::size_t i = 0; i < beats.size(); ++i)
        if (std::fabs(beats[i] - time) < beatMatch) return static_cast<int>(i);
    return -1;
}

BeatWalk walkCutPoints(double musicSource, const std::vector<EditDecision::Shot>& shots,
                       const std::vector<double>& beats) {
    BeatWalk walk{true, 0};
    for (const EditDecision::Shot& shot : shots) {
        walk.cutLength += shot.duration;
        // Once a point misses, the search stops but the sum goes on, since the caller needs the
        // full length either way. With the music from 0.9375 and shots of 1.875 and 0.9375, the
        // points are 2.8125 and 3.75, beats 6 and 8 of a grid from 0. The music's own start is not
        // tested here; cutOnBars does that.
        if (walk.onBeat && beatIndexNear(beats, musicSource + walk.cutLength) < 0) walk.onBeat = false;
    }
    return walk;
}

bool cutOnBars(const std::vector<double>& beats, int barPhase, double musicSource, double cutLength) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (barPhase < 0 || static_cast<std::size_t>(barPhase) >= beats.size()) return false;
    if (!onGrid(beats[static_cast<std::size_t>(barPhase)], barLength)) return false;
    const int start = beatIndexNear(beats, musicSource);
    const int end = beatIndexNear(beats, musicSource + cutLength);
    // Both ends must be found: a missing end (-1) would otherwise pass whenever the start is 3 beats into a
    // bar. The differences stay signed, so a start before the bar phase still counts whole bars back.
    if (start < 0 || end < 0) return false;
    // With bar phase 1, a start at beat 5 and an end at beat 21 pass: 4 and 16 are whole bars. An
    // end at beat 20 leaves 15 and fails.
    return (start - barPhase) % beatsPerBar == 0 && (end - start) % beatsPerBar == 0;
}

bool shotsClash(const std::vector<EditDecision::Shot>& shots) {
    for (std::size_t i = 0; i < shots.size(); ++i)
        for (std::size_t j = i + 1; j < shots.size(); ++j) {
            const EditDecision::Shot& first = shots[i];
            const EditDecision::Shot& later = shots[j];
            if (first.asset.id != later.asset.id) continue;
            // Strict on both sides: source stretches 0 to 2 and 2 to 4 may both be used, while 0
            // to 2 and 1.5 to 3 clash.
            if (later.source + later.duration > first.source && first.source + first.duration > later.source)
                return true;
        }
    return false;
}

bool titleReadingsHold() {
    // The readings cover no title, a title without words, an apostrophe inside the quoted words
    // (only the beginning is compared), and a title at the end as against a plain one.
    return isTitleReading("make a fast cut", std::nullopt) && isTitleReading("add a title", "") &&
           isTitleReading("put a title saying \"Summer '26\" on it", "Summer", true) &&
           isTitleReading("make it without a title", std::nullopt) &&
           asksTitleAtEnd("make a 18s video using all the media. add title at end \"Novemeber 23\"") &&
           asksTitleAtEnd("put an end card on it") && !asksTitleAtEnd("add a title saying \"Weekend\"");
}

bool builtMatchesPlan(const Project& built, const EditDecision& plan, const Uuid& songID) {
    if (built.videoTracks.empty()) return false;
    const Uuid mainTrack = built.videoTracks.front().id;
    std::vector<Clip> main;
    for (const Clip& clip : built.clips)
        if (clip.trackID == mainTrack) main.push_back(clip);
    // Sorting comes first because both the back-to-back test and the count are meant for clips in
    // playing order, whatever order the project holds them in.
    main = clipsByStart(std::move(main));
    if (main.size() != plan.shots.size()) return false;
    // Each clip from the second on is paired with the one before it. The emptiness test guards
    // begin() + 1, which is not valid on an empty list.
    if (!main.empty() && !clipsFollowOn(std::vector<Clip>(main.begin() + 1, main.end()), main)) return false;
    if (!std::all_of(main.begin(), main.end(), [&](const Clip& clip) { return clipHasDecisionLook(clip, plan); }))
        return false;
    const std::vector<Clip> all(built.clips.begin(), built.clips.end());
    // An empty plan title demands that no track has a title clip; otherwise one matching clip on
    // any track is enough.
    const bool titled = plan.title.empty()
                            ? !hasTitleClip(all)
                            : std::any_of(all.begin(), all.end(),
                                          [&](const Clip& clip) { return isTitleClipOfDecision(clip, plan); });
    return titled && std::any_of(all.begin(), all.end(), [&](const Clip& clip) { return clipUsesAsset(clip, songID); });
}

std::optional<AutoPlanMeasurements> measureAutoPlan(const std::optional<MusicAnalysis>& analysis,
                                                    const Project& project, const std::vector<AnalysedAsset>& videos,
                                                    const std::filesystem::path& songFile) {
    if (!analysis) return std::nullopt;
    // Made once and reused: its id is random, so the library entry, the plan and the later search
    // for the song's clip must all come from this one asset.
    const MediaAsset song = testSongAsset(songFile);
    Project planning = project;
    planning.clips.clear();
    planning.assets.push_back(song);
    const std::optional<EditDecision> plan = planAutoCutWithSong(*analysis, planning, videos, song);
    // A plan without music has no source position to count beats from, and the lines below read
    // plan->music without asking again.
    if (!plan || !plan->music) return std::nullopt;

    AutoPlanMeasurements m;
    m.bpm = analysis->bpm;
    m.beats = static_cast<int>(analysis->beats.size());
    m.shots = static_cast<int>(plan->shots.size());
    m.steady = beatsSteady(analysis->beats);
    const BeatWalk walk = walkCutPoints(plan->music->source, plan->shots, analysis->beats);
    m.onBeat = walk.onBeat;
    m.onBar = cutOnBars(analysis->beats, analysis->barPhase, plan->music->source, walk.cutLength);
    m.inside = allShotsInsideAssets(plan->shots);
    m.clash = shotsClash(plan->shots);
    const std::optional<Project> built = appliedPlan(Choreographer::plan(planning, *plan));
    // The title readings are folded into this flag, so built=false can also mean that the title
    // reader failed while the timeline was right.
    m.built = built && builtMatchesPlan(*built, *plan, song.id) && titleReadingsHold();
    return m;
}

bool autoPlanPasses(const AutoPlanMeasurements& m) {
    // At least two shots are required because the shot judges pass too easily on less: an empty
    // cut counts as on the beat, and a single shot cannot clash. The beat count is reported but
    // not judged.
    return m.steady && m.onBeat && m.onBar && m.inside && !m.clash && nearTestTempo(m.bpm) && m.built && m.shots >= 2;
}

std::string autoPlanLine(const std::optional<AutoPlanMeasurements>& measured) {
    if (!measured) return "AUTO PLAN FAIL no plan";
    const AutoPlanMeasurements& m = *measured;
    using ReportText::of;
    return "AUTO PLAN " + ReportText::verdict(autoPlanPasses(m)) + " bpm=" + ReportText::fixed(m.bpm, 1) +
           " beats=" + of(m.beats) + " steady=" + of(m.steady) + " shots=" + of(m.shots) + " onBeat=" + of(m.onBeat) +
           " onBar=" + of(m.onBar) + " inside=" + of(m.inside) + " clash=" + of(m.clash) + " built=" + of(m.built);
}

void runAutoPlanGroup(SelfTestRun& run) {
    const std::vector<AnalysedAsset> videos = analyseLibraryVideos(run.project, run.limits().importLimit);
    const std::optional<MusicAnalysis> analysis = run.song ? run.song->analysis : std::nullopt;
    // The fallback path only fills the argument: without a song there is no analysis, and
    // measureAutoPlan returns before it uses the path.
    const std::filesystem::path songFile = run.song ? run.song->file : run.outDir() / "beat128.caf";
    const std::optional<AutoPlanMeasurements> measured = measureAutoPlan(analysis, run.project, videos, songFile);
    run.report(autoPlanLine(measured), measured && autoPlanPasses(*measured));
}

}  // namespace lumivane
