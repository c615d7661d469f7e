#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/MusicAnalysis.h"
#include "assistant/LocalImprover.h"
#include "assistant/LocalRecipe.h"
#include "model/MediaAsset.h"
#include "model/Project.h"

namespace lumivane {

// The first checks of the on-device improver: the song-fit project, a small edit with a song under it,
//
//   V3  ["Hi" 0-2]
//   V2  ["Hi" 0-2]
//   V1  [A 0-5, source 0][B 5-10, source 0][A 10-15, source 0.5][B 15-17, source 6]
//   A1  [Song 0-30]
//
// (A shown twice with overlapping footage, the title doubled), improved three ways: to the song (a hand-made
// 120 bpm analysis), to a 4 s fast black-and-white vertical cut without music, and to 25 s. Each plan is
// applied at full effect to a fresh copy of the project and judged. They print nothing: their segments
// and verdict go on the LOCAL IMPROVE line. The media paths under /tmp are names only, never opened.

struct SongFitProject {
    Project project;
    MediaAsset a, b, song;
    Uuid v1;
    MusicAnalysis music;  // 120 bpm: beats every 0.5 s from 0 to 59.5, bars from the first beat
};
SongFitProject songFitProject();
// Fresh clip analyses: A and B each a test clip analysis, none for the song.
LocalImprover::Analyses songFitAnalyses(const SongFitProject& fit);

// The song-fit check's keys on an applied project.
struct SongFitKeys {
    bool gapless = false;  // V1's clips by start follow on from 0
    bool beats = false;    // every V1 clip ends on a half second
    bool bar = false;      // the edit's end (0 without clips) is a whole number of 2 s bars
    bool repeats = false;  // exactly one V1 clip uses A
    bool trimmed = false;  // no V1 clip over 4.5 s
    bool song = false;     // the first song clip ends with the edit under a fade-out
    bool title = false;    // exactly one title left
    std::vector<double> cuts;  // V1's clip ends by start (printed only)
};
SongFitKeys judgeSongFit(const Project& applied, const SongFitProject& fit);
bool songFitPasses(const SongFitKeys& keys);
// "<summary> | gapless=… beats=… bar=… repeats=… trimmed=… song=… title=… cuts=[…]"
std::string songFitSegment(const SongFitKeys& keys, const std::string& summary);

struct RecipeKeys {
    bool recipe = false;  // 2 to 4.05 s long, all "Mono", 1080 × 1920, no song
    double length = 0;    // V1's latest end less its earliest start, 0 without clips
};
RecipeKeys judgeRecipe(const Project& applied, const SongFitProject& fit);

struct LongerKeys {
    bool longer = false;  // three V1 clips following on, first 10 s of their media, ending 23-27 s, no notes
    double end = 0;       // the last V1 clip's end, 0 without clips
};
LongerKeys judgeLonger(const Project& applied, const std::vector<std::string>& notes, const SongFitProject& fit);

// What the three checks hand to the LOCAL IMPROVE line.
struct SongFitResults {
    std::string detail;  // "no plan" or the song-fit segment, then " | recipe…" and " | longer…"
    bool passed = false;
};

// The improver the checks call: the project, the clip analyses, the music analysis and the recipe.
using ImproveCall = std::function<std::optional<LocalImprover::Outcome>(
    const Project&, const LocalImprover::Analyses&, const std::optional<MusicAnalysis>&, const LocalRecipe&)>;
// LocalImprover::improve with no song asset.
std::optional<LocalImprover::Outcome> improveWithoutSong(const Project& project, const LocalImprover::Analyses& analyses,
                                                         const std::optional<MusicAnalysis>& music,
                                                         const LocalRecipe& recipe);

// Runs the song-fit, recipe and longer checks in that order. Main thread, no waits.
SongFitResults runSongFitChecks(const SongFitProject& fit, const ImproveCall& improve = improveWithoutSong);

}  // namespace lumivane
