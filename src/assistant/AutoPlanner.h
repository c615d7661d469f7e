#pragma once

#include <array>
#include <functional>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/ClipAnalysis.h"
#include "analysis/MusicAnalysis.h"
#include "assistant/EditDecision.h"
#include "assistant/LocalRecipe.h"
#include "model/MediaAsset.h"
#include "model/Project.h"
#include "model/SourceBounds.h"

namespace lumivane {

// The automatic first cut and the footage scoring it stands on. Samples of the clip analysis get a
// quality score relative to a set of samples (focus, exposure, colour, faces, a picture rating when there
// is one, screenshots and shaky frames marked down); stretches of media are judged by the scores of the
// samples inside them; `plan` picks stretches of the library, lays them to a pace or to the music's
// beats and returns an `EditDecision`. Pure functions, deterministic; any thread.
//
// Files: AutoPlanner.cpp scores and windows, AutoPlannerPlacing.cpp places the shots,
// AutoPlannerMusicFit.cpp fits them to the music and finishes the decision.
struct AutoPlanner {
    using Sample = ClipAnalysis::Sample;
    // A library item with its analysis, and a song with its own.
    using Media = std::pair<MediaAsset, ClipAnalysis>;
    using Music = std::pair<MediaAsset, MusicAnalysis>;

    // What a set of samples is scored against.
    struct ScoreScale {
        double sharpLow = 0;          // 10th percentile of log1p(sharpness)
        double sharpHigh = 0.000001;  // 90th percentile of log1p(sharpness), at least sharpLow + 0.000001
        double colorHigh = 0.05;      // 90th percentile of colour, at least 0.05
        double motionHigh = 0.02;     // 90th percentile of motion, at least 0.02

        friend bool operator==(const ScoreScale&, const ScoreScale&) = default;
    };

    // A sample's score on one scale; an ordinary value, called as often as needed.
    struct Scorer {
        ScoreScale scale;
        double operator()(const Sample& sample) const { return scoreSample(sample, scale); }
    };

    // A stretch of a file worth using: seconds in the file, its score and the most faces seen in it.
    struct BestMoment {
        double start = 0;
        double end = 0;
        double score = 0;
        int faces = 0;

        friend bool operator==(const BestMoment&, const BestMoment&) = default;
    };

    // One analysed library item while the first cut chooses shots; never leaves the planner.
    struct Source {
        MediaAsset asset;
        ClipAnalysis analysis;
        std::vector<double> scores;                      // one per sample of `analysis`, same order
        std::vector<std::pair<double, double>> picked;  // stretches already used, in the order taken
    };

    // A window found by bestWindow: where it starts in the media and its score.
    struct Window {
        double start = 0;
        double score = 0;

        friend bool operator==(const Window&, const Window&) = default;
    };

    // The cut between placing and finishing: the shots so far, the beats each is meant to last (music
    // only), the grid beat in seconds (0 without music) and the grid factor (2 when the beat was halved).
    struct Cut {
        std::vector<EditDecision::Shot> shots;
        std::vector<int> beatCounts;
        double beat = 0;
        int grid = 1;
    };

    // Shot lengths by the number of shots already placed, modulo 6.
    static constexpr std::array<double, 6> paceRhythm{2.4, 1.8, 2.1, 2.8, 1.7, 2.2};       // seconds at pace 1
    static constexpr std::array<double, 6> lengthRhythm{1.08, 0.94, 1.0, 1.06, 0.92, 1.0};  // × the per-shot length
    static constexpr std::array<bool, 6> longShortPattern{true, false, false, true, true, false};

    // --- Scores and windows ---

    // The value at q of the values sorted ascending: index min(n − 1, ⌊q × (n − 1)⌋), no interpolation;
    // 0 for none.
    static double quantile(std::vector<double> values, double q);
    // The scale of a set of samples (one sort per measure) and a scorer bound to it. No samples give
    // the scale (0, 0.000001, 0.05, 0.02).
    static Scorer makeScorer(const std::vector<Sample>& samples);
    // The same over the samples of every item of a library together.
    static Scorer makeScorer(const std::vector<Media>& media);
    // The same over several lists of samples together, read where they lie.
    static Scorer makeScorer(const std::vector<std::reference_wrapper<const std::vector<Sample>>>& lists);
    // aesthetic + (sharpness + brightness + colour + faces), less 0.35 for a screenshot and up to 0.3 for
    // motion beyond 1.1 × motionHigh. At most 1.12; may be negative.
    static double scoreSample(const Sample& sample, const ScoreScale& scale);
    static std::vector<double> scoreSamples(const std::vector<Sample>& samples, const Scorer& scorer);
    static std::vector<double> sampleLumas(const std::vector<Sample>& samples);
    static std::vector<double> scoresAtLeast(const std::vector<double>& scores, double threshold);
    // The samples with start ≤ time ≤ start + length, in order.
    static std::vector<Sample> samplesInWindow(const std::vector<Sample>& samples, double start, double length);

    // The seconds of a video's file that hold content and have been looked at: from its first second to
    // the earlier of its end and its analysis's.
    static SourceBounds analysedContent(const MediaAsset& asset, const ClipAnalysis& analysis);

    // The best stretch of `length` seconds of a source that keeps `gap` seconds from every stretch already
    // picked from it, judged by 0.25 × the least + 0.75 × the mean score of the samples inside; windows
    // start at 0.05 + k × 0.25 after the content's first second and lie inside the analysed content. A
    // window holding one of the recipe's tagged moments (away from its edges) beats any other. A still
    // gives (0, its first score) once per planning. Samples must be in increasing time, as the analysis
    // keeps them.
    static std::optional<Window> bestWindow(const Source& source, const LocalRecipe& recipe, double length, double gap);
    // Up to `count` windows of `length` seconds (at most the content's length), starting at the content's
    // first second and 0.25 s apart, ending by its end, best first and none overlapping another (touching
    // is fine); a window is scored on the samples inside it, and one without samples doesn't count. A
    // negative or unbounded length finds nothing.
    static std::vector<BestMoment> bestMoments(const ClipAnalysis& analysis, std::size_t count, const Scorer& scorer,
                                               const SourceBounds& content, double length);

    // --- The first cut ---

    // The first cut of `media` (library order) with optional music, as the recipe asks: its `seconds`,
    // `pace`, `look`, `moments`, `shots`, `every`, `title` and `titleAtEnd`. None when nothing usable
    // could be placed. The project and `now` (seconds since 2001) don't change the decision.
    static std::optional<EditDecision> plan(const Project& project, const std::vector<Media>& media,
                                            const std::optional<Music>& music, double now, const LocalRecipe& recipe);

    // The nominal length of shot `index`: with a beat, beat × the long or short count as `pattern` says;
    // without, the per-shot length × lengthRhythm, or in free mode (no per-shot length) the pace factor ×
    // paceRhythm.
    static double nominalShotLength(std::size_t index, std::optional<double> beat, const std::array<bool, 6>& pattern,
                                    int longBeats, int shortBeats, std::optional<double> perShot, double paceFactor);
    // Dated sources first, earliest first; undated ones after, in library order; equal dates keep library
    // order.
    static std::vector<Source> sourceOrder(std::vector<Source> sources);
    // Whether shot `j` leaves room for `shot` (shot `i`) to end at `newEnd`: another media, or j starts at
    // least 0.1 s after the new end, or shot i starts at or after j's end.
    static bool clearOfShot(std::size_t j, std::size_t i, const std::vector<EditDecision::Shot>& shots,
                            const EditDecision::Shot& shot, double newEnd);

    // --- Music fit and finishing ---

    // Whether shot `index` may take this start and duration in `media`: anything but a video always fits;
    // a video needs 0 ≤ start, start + duration ≤ its duration − 0.05, and 0.1 s to every other shot of it.
    static bool fitsAt(const MediaAsset& media, const std::vector<EditDecision::Shot>& shots, std::size_t index,
                       double start, double duration);
    // The decision from a placed cut (at least one shot): title and look, the shots fitted to the music's
    // beats when it has any (else a dissolve every fourth shot), sound under the music lowered, video
    // shots kept inside their media.
    static EditDecision finish(Cut cut, const LocalRecipe& recipe, const std::optional<Music>& music);
    // Music the planner can cut to: a finite tempo above 0. Other music is planned as none.
    static bool usableMusic(const std::optional<Music>& music);
};

}  // namespace lumivane
