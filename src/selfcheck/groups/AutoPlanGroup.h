#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/MusicAnalysis.h"
#include "assistant/EditDecision.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/kit/Fixtures.h"

namespace lumivane {

// The AUTO PLAN group: the automatic first cut planned over the library's analysed videos and the test
// song (128 beats a minute: a beat every 0.46875 s, four beats to a 1.875 s bar), judged on the song's
// analysis and on the timeline the cut's tasks build. It calls no tool and changes nothing of the run.

// The analysis of every video of the project's library, in library order, one file at a time on a worker
// while the event loop runs (the analysis cache is the run's home's). A video without an analysis, or
// whose analysis has not come within the limit, is left out; other kinds are passed over. Main thread.
std::vector<AnalysedAsset> analyseLibraryVideos(const Project& project, std::chrono::milliseconds limit);

// The song as a library item: a fresh id, the file's path, "beat128", kind audio, 40 s, with sound.
MediaAsset testSongAsset(const std::filesystem::path& songFile);

// The judges, each on plain values. Every comparison is written so that a value that is not a number
// fails it.
// The tempo lies within 1.5 (exclusive) of 128.
bool nearTestTempo(double bpm);
// Every gap between successive beats lies within 0.03 of a beat period and every beat within 0.04 of the
// beat grid; true for no beats or one.
bool beatsSteady(const std::vector<double>& beats);
// The index of the first beat less than 0.002 away from the time; -1 for none.
int beatIndexNear(const std::vector<double>& beats, double time);
// The cut points (the music's source plus the running sum of the shots' durations, the last shot's end
// included) each less than 0.002 from a beat, and the cut's length. With no shots the cut is on the beat;
// with shots but no beats it is not.
struct BeatWalk {
    bool onBeat = false;
    double cutLength = 0;
};
BeatWalk walkCutPoints(double musicSource, const std::vector<EditDecision::Shot>& shots,
                       const std::vector<double>& beats);
// The cut starts and ends on a beat, both a whole number of bars from the bar phase, and the bar phase's
// beat lies within 0.04 of the bar grid. False when the bar phase is not an index of the beats.
bool cutOnBars(const std::vector<double>& beats, int barPhase, double musicSource, double cutLength);
// Two shots of the same asset whose source stretches overlap (stretches that only touch do not).
bool shotsClash(const std::vector<EditDecision::Shot>& shots);
// The seven fixed readings of typed requests by the title reader.
bool titleReadingsHold();
// The built timeline matches the plan: on the first video track one clip per shot, back to back, each with
// the plan's look; the plan's title (or no title at all); a clip of the song. Title readings not included.
bool builtMatchesPlan(const Project& built, const EditDecision& plan, const Uuid& songID);

struct AutoPlanMeasurements {
    double bpm = 0;
    int beats = 0;
    int shots = 0;
    bool steady = false;
    bool onBeat = false;
    bool onBar = false;
    bool inside = false;
    bool clash = false;
    bool built = false;
};

// Plans the cut over a copy of the project (no clips, the song appended to its library) and judges it;
// none when there is no song analysis or the plan has no music.
std::optional<AutoPlanMeasurements> measureAutoPlan(const std::optional<MusicAnalysis>& analysis,
                                                    const Project& project, const std::vector<AnalysedAsset>& videos,
                                                    const std::filesystem::path& songFile);

bool autoPlanPasses(const AutoPlanMeasurements& measured);
// "AUTO PLAN OK bpm=128.0 beats=85 steady=true shots=6 onBeat=true onBar=true inside=true clash=false
// built=true"; "AUTO PLAN FAIL no plan" without measurements.
std::string autoPlanLine(const std::optional<AutoPlanMeasurements>& measured);

// Analyses the library's videos, plans with the run's song, writes the line and records the result.
void runAutoPlanGroup(SelfTestRun& run);

}  // namespace lumivane
