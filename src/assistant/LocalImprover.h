#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/ClipAnalysis.h"
#include "analysis/MusicAnalysis.h"
#include "assistant/AutoPlanner.h"
#include "assistant/LocalRecipe.h"
#include "model/MagicEdit.h"
#include "model/MagicPlan.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The on-device improver: turns a request and the edit on the timeline into a plan of edits that keeps
// the better shots, fits the length and pace, cuts to the music, evens the looks and adds sound
// effects. Static functions of plain values, deterministic; any thread.
//
// Files: LocalImproverMoments.cpp (strong moments, shot scores and windows), LocalImproverShots.cpp
// (the row of shots, lengths and re-laying), LocalImproverMusic.cpp (music clips and beats),
// LocalImproverEdits.cpp (levelling, look, frame and speed bodies, the reply line).
struct LocalImprover {
    using Sample = ClipAnalysis::Sample;
    using Analyses = std::unordered_map<Uuid, ClipAnalysis>;
    using Scorer = AutoPlanner::Scorer;
    using Lengths = std::unordered_map<Uuid, double>;  // clip id → planned length in timeline seconds

    // What an improve run hands back. `message`, when present, is the whole reply.
    struct Outcome {
        MagicPlan plan;
        std::string summary;             // phrases joined by ", "; may be empty
        std::vector<std::string> notes;  // what could not be done, lower-case at their start
        bool focused = false;            // a narrow request: the reply is the summary alone
        std::optional<std::string> message;
    };

    enum class MomentKind { cut, motion };

    // A strong point of the new edit: a cut where the picture changes, or sudden motion in a shot.
    struct Moment {
        double time = 0;  // seconds on the new timeline
        MomentKind kind = MomentKind::cut;
        double strength = 0;

        friend bool operator==(const Moment&, const Moment&) = default;
    };

    enum class End { head, tail };

    // --- Reply ---

    static constexpr const char* nothingToChange = "Your edit already looks good; nothing to change.";
    // The reply line of an outcome; an absent outcome replies `nothingToChange`.
    static std::string replyLine(const std::optional<Outcome>& outcome);
    // The sentence with its first byte upper-cased (phrases begin with ASCII).
    static std::string capitalised(std::string sentence);

    // --- Sound-effect moments ---

    static const std::vector<std::string> transitionSoundWords;
    static const std::vector<std::string> impactSoundWords;

    // The assets whose lower-cased name holds one of the words, in their order.
    static std::vector<MediaAsset> effectsNamed(const std::vector<MediaAsset>& assets,
                                                const std::vector<std::string>& words);
    // Whether a sample at `time` lies in the file's seconds [lo, hi] (always, for a still).
    static bool sampleInRange(const Clip& clip, double time, double lo, double hi);
    // The samples of the clip's media inside the file's seconds it shows (fileSpan; all of them for a
    // still), in the order it shows them: backwards for a reversed clip.
    static std::vector<Sample> samplesInRange(const Project& project, const Clip& clip, const Analyses& analyses);
    // (mean luma, mean colour) of the first two or last two in-range samples the clip shows; none without
    // samples.
    static std::optional<std::pair<double, double>> edgePicture(const Project& project, const Clip& clip, End end,
                                                                const Analyses& analyses);
    // Cut moments, then motion moments away from every earlier one, strongest first (stable).
    static std::vector<Moment> strongMoments(const Project& project, const std::vector<Clip>& shots,
                                             const std::vector<double>& starts, const Analyses& analyses);
    // Whether an audio track may take effects over [spanStart, spanEnd]: not locked, holding neither
    // music clip, and with no clip overlapping the span.
    static bool trackIsFree(const Uuid& track, const Project& project, const std::optional<Clip>& musicA,
                            const std::optional<Clip>& musicB, double spanEnd, double spanStart);

    // --- Shot scores and windows ---

    // The analyses of the shots' media in shot order (once per shot), skipping shots without one; they
    // point into `analyses`.
    static std::vector<const ClipAnalysis*> shotAnalyses(const std::vector<Clip>& shots, const Analyses& analyses);
    // Rates every sample 0.5.
    static double constantScorer(const Sample&) { return 0.5; }
    // The scorer of the shots' pooled samples; none when they hold no sample (use constantScorer).
    static std::optional<Scorer> shotScorer(const std::vector<Clip>& shots, const Analyses& analyses);
    // A sample's score by the scorer, or 0.5 without one.
    static double scoreOf(const std::optional<Scorer>& scorer, const Sample& sample);
    // The mean score of the in-range samples; 0.5 without any.
    static double shotScore(const Project& project, const Clip& clip, const Analyses& analyses,
                            const std::optional<Scorer>& scorer);
    // The index of the lowest-scoring shot, first on ties; none for no shots.
    static std::optional<std::size_t> weakestShot(const Project& project, const std::vector<Clip>& shots,
                                                  const Analyses& analyses, const std::optional<Scorer>& scorer);
    // Where in a video shot's source a window playing `length` timeline seconds scores best:
    // (source start, score), windows 0.1 s apart from the range's start; the clip's own start and score
    // when none fits or holds a sample.
    static std::pair<double, double> bestWindow(const Project& project, const Clip& clip, const Analyses& analyses,
                                                const std::optional<Scorer>& scorer, double length);

    // --- Lengths and re-laying ---

    // The length the shot should have for the recipe's pace, from its duration.
    static double paceLength(const Clip& clip, const LocalRecipe& recipe, bool narrowing);
    // The planned length when the table has one, otherwise the pace length.
    static double plannedLength(const Clip& clip, const Lengths& planned, const LocalRecipe& recipe, bool narrowing);
    // How long the shot may play at most: 30 s for a still, its media at its speed otherwise, never
    // less than its duration.
    static double longestLength(const Clip& clip, const Project& project);
    // Whether the shot may grow past its planned length by more than 0.05 s, and by how much.
    static std::pair<bool, double> canGrow(const Clip& clip, const Project& project, const Lengths& planned);
    // The clip at its new place on the frame grid, fades kept within its length.
    static Clip relayShot(Clip clip, double newStart, double newDuration, double newSourceStart, double fps);

    // --- The row of shots ---

    static bool isPicture(ClipKind kind) { return kind == ClipKind::video || kind == ClipKind::image; }
    static bool hasPictureMedia(const Uuid& track, const Project& project);
    static bool isMainTrackPicture(const Clip& clip, const Uuid& mainTrack);
    static bool isLinkedPartner(const Clip& candidate, const Clip& shot);
    static bool isLinkedSound(const Clip& clip, const std::vector<Clip>& clips);
    static bool byTrackOrder(const Clip& a, const Clip& b, const std::unordered_map<Uuid, int>& positions);
    static std::optional<Clip> latestClip(const std::vector<Clip>& clips);
    // Row removals: each drops clips in place and returns them in row order.
    static std::vector<Clip> keepOnlyMedia(std::vector<Clip>& row, const LocalRecipe& recipe);
    static std::vector<Clip> takeOutMedia(std::vector<Clip>& row, const LocalRecipe& recipe);
    static std::vector<Clip> removeClips(std::vector<Clip>& row, const UuidSet& ids);

    // --- Music and beats ---

    static bool isMusicClip(const Clip& clip, const Project& project);
    static std::optional<Clip> longestClip(const std::vector<Clip>& clips);
    static double beatOnTimeline(double beat, const Clip& music);
    static std::vector<double> beatsAfter(const std::vector<double>& beats, double t);
    using BeatEntry = std::pair<std::size_t, double>;  // (index in the list, timeline time)
    static std::vector<BeatEntry> beatsInWindow(const std::vector<double>& beats, double position, double shortest,
                                                double longest);
    static std::optional<BeatEntry> nearestBeat(const std::vector<BeatEntry>& entries, double target);
    static bool isDownbeat(const BeatEntry& entry, const Clip& music, const MusicAnalysis& analysis);

    // --- Levelling, looks, frame and speed ---

    static std::vector<MagicEdit> levelEdits(const Project& project, const LocalRecipe& recipe);
    static std::string levelSummary(const std::vector<MagicEdit>& edits, const LocalRecipe& recipe);
    static std::vector<std::string> looksInUse(const std::vector<Clip>& clips);
    // The name used most often with its count, the first met on ties; none for no names.
    static std::optional<std::pair<std::string, int>> mostCommonLook(const std::vector<std::string>& names);
    static void removeLook(Project& project, const Uuid& clip);
    static void setFrameSize(Project& project, std::int64_t width, std::int64_t height);
    static void setSpeedTo(Project& project, const UuidSet& clips, double speed);
    // Width and height of a frame shape (1920 × 1080 for unchanged).
    static std::pair<std::int64_t, std::int64_t> frameSize(LocalRecipe::Frame frame);

    // --- The run ---

    // The plan that brings the edit closer to the recipe and the words of the reply; none when nothing
    // needs changing. `newID` makes the ids of new clips and tracks.
    static std::optional<Outcome> improve(const Project& project, const Analyses& analyses,
                                          const std::optional<MusicAnalysis>& music, const LocalRecipe& recipe,
                                          const std::optional<MediaAsset>& song,
                                          const std::function<Uuid()>& newID = &Uuid::random);

    // Steps of the run. Removals append the shots they take out to `removed`.
    // Repeated stretches of one medium: the better-scoring shot keeps the first place. Returns the count.
    static std::size_t dropRepeats(const Project& project, std::vector<Clip>& row, std::vector<Clip>& removed,
                                   const Analyses& analyses, const std::optional<Scorer>& scorer);
    // Up to a quarter of the shots that score well below the rest (rows of 5 or more).
    static void dropWeakShots(const Project& project, std::vector<Clip>& row, std::vector<Clip>& removed,
                              const Analyses& analyses, const std::optional<Scorer>& scorer);
    // Fits the planned lengths to the recipe's seconds, dropping weak shots when far too long; appends
    // the notice when the footage cannot reach it. Returns whether shots had to grow.
    static bool fitLength(const Project& project, std::vector<Clip>& row, std::vector<Clip>& removed,
                          Lengths& planned, const LocalRecipe& recipe, bool narrow, const Analyses& analyses,
                          const std::optional<Scorer>& scorer, std::vector<std::string>& notices);
    // Where a lengthened video shot should start in its media for `length` seconds.
    static double lengthenedSource(const Project& project, const Clip& shot, double length, const Analyses& analyses,
                                   const std::optional<Scorer>& scorer);
    // Removes later copies of a title over the same time; returns how many.
    static std::size_t dropDoubledTitles(const Project& project, UuidSet& cleared, std::vector<MagicEdit>& edits);
    // The first track of the list that is unlocked and holds no clip over [spanStart, spanEnd].
    static std::optional<Uuid> firstFreeAudioTrack(const SharedList<Track>& tracks, const Project& project,
                                                   double spanEnd, double spanStart);
    // A new clip of the song from the first of its first four beats that opens a bar (0 when none does),
    // starting at `start`; its track and final length are set when it is placed.
    static Clip songClip(const MediaAsset& song, const MusicAnalysis& analysis, double start, const Uuid& id);
    // Shot lengths and positions (from `firstStart`) with each cut on the nearest beat of its window; the
    // last cut prefers a downbeat.
    static void beatWalk(const Project& project, const std::vector<Clip>& row, const Lengths& planned,
                         const LocalRecipe& recipe, bool narrow, bool lengthening, const Clip& music,
                         const MusicAnalysis& analysis, double firstStart, std::vector<double>& lengths,
                         std::vector<double>& positions);
    // Sound effects from the library on the cuts (or on the strong moments when the request leaves the
    // choice to us), on the first audio track free over their span; a track is added only when an
    // effect will go on it. Returns how many were placed; sets `strongNotice` when there was no
    // strong moment to use.
    struct EffectsContext {
        const std::vector<Clip>& shots;       // the kept shots in their new order
        const std::vector<double>& positions; // their new starts, then the new end
        std::optional<Clip> currentMusic;
        std::optional<Clip> addedSong;
    };
    static std::size_t addSoundEffects(const Project& project, const EffectsContext& context, const Analyses& analyses,
                                       const LocalRecipe& recipe, const std::function<Uuid()>& newID,
                                       std::vector<MagicEdit>& edits, std::vector<std::string>& notices,
                                       bool& strongNotice);
    // Every shot to the recipe's speed, with its look and levelling.
    static std::optional<Outcome> speedRoad(const Project& project, const std::vector<Clip>& row,
                                            const LocalRecipe& recipe);
};

}  // namespace lumivane
