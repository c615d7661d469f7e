#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/CaptionBlock.h"
#include "analysis/CaptionBlocks.h"
#include "analysis/ClipAnalysis.h"
#include "analysis/MusicAnalysis.h"
#include "analysis/SceneTags.h"
#include "analysis/Transcript.h"
#include "assistant/EditDecision.h"
#include "assistant/LocalRecipe.h"
#include "assistant/LocalTags.h"
#include "assistant/MagicPointers.h"
#include "model/Clip.h"
#include "model/MagicPlan.h"
#include "model/MediaAsset.h"
#include "model/Project.h"
#include "settings/KeyCombo.h"

namespace lumivane {

class Preferences;

// The made-up values the later self-test groups build on, the drivers that run an on-device planner on
// them, the mappings and predicates applied to what came out, and the two steps of the shortcut check.
// Every value is fixed; nothing here prints. Any thread, except the shortcut steps (main thread).

// The test clip: the self-test clip defaults, kind video, of the asset on the track.
Clip testVideoClip(const Uuid& assetID, const Uuid& trackID, double start, double duration, double sourceStart);
// Appends the test clip of the asset on the project's first video track (which it must have): from 0,
// lasting `duration`, from source 0.
void appendFirstTrackClip(Project& project, const Uuid& assetID, double duration);

// A made-up analysis sample: colour 0.3, no faces, no aesthetic or utility.
ClipAnalysis::Sample madeUpSample(double time, double luma, double sharpness, double motion = 0.01);
// A silent 1920 × 1080 video at 30 fps, at "/tmp/<name>.mov" (never opened), named <name>.
MediaAsset fakeSilentVideoAsset(const std::string& name, double duration);
// A 10 s silent 1920 × 1080 video at "/tmp/<name>.mov" (never opened).
MediaAsset fakeSilentMovieAsset(const std::string& name);
// An 8 s 1920 × 1080 video with sound at "/tmp/<name>.mov", named <name> (never opened).
MediaAsset fakeMovieAsset(const std::string& name);
// 10 s, samples every 0.25 s from 0 to 10 (41): luma 0.45, sharpness 400 − 30 × (t − 5)², motion 0.01,
// colour 0.3, no faces, no aesthetic or utility.
ClipAnalysis testClipAnalysis();
// "m<n>": a 6 s silent 1920 × 1080 video at "/tmp/m<n>.mov" with its analysis, created n × 100 s after the
// start of 1970: 12 samples i = 0…11 at i × 0.5 s, luma (n mod 3) × 0.1 + 0.4, sharpness 50 + i, motion
// (i mod 4) × 0.01, colour 0.3.
using AnalysedAsset = std::pair<MediaAsset, ClipAnalysis>;
AnalysedAsset fakeAnalysedAsset(int n);
// A scene tag of that name, confidence 0.9, seen at 1.0 s.
SceneTags::Tag makeSceneTag(const std::string& name);

// The automatic first cut of the media with the song (and its analysis), now, every setting unchanged.
std::optional<EditDecision> planAutoCutWithSong(const MusicAnalysis& analysis, const Project& project,
                                                const std::vector<AnalysedAsset>& media, const MediaAsset& song);
// A copy of the plan's base with every task's edit applied in task order at full effect; none without a
// plan.
std::optional<Project> appliedPlan(const std::optional<MagicPlan>& plan);
// The pointed request run on a copy of the project; when it gives a plan, a copy of the plan's base with
// every task's edit applied in task order at full effect. None when the request gives no outcome, or an
// outcome without a plan (a refusal).
std::optional<Project> applyLocalPointedRequest(const QString& request, const LocalRecipe& recipe,
                                                const MagicPointers& pointers, const Project& project);
// The asset ids, in the picked order, of the clips `pick` takes from the project the pointed request
// leads to (every recipe setting unchanged); clips without an asset are left out. Empty without a plan.
using ClipPicker = std::function<std::vector<Clip>(const Project&)>;
std::vector<Uuid> localPointedAssetIDs(const QString& request, const MagicPointers& pointers,
                                       const Project& project, const ClipPicker& pick);
// Each shot's source time and duration as "%.2f+%.2f", joined with ","; "" for none.
std::string decisionShotsText(const std::optional<EditDecision>& decision);

// The first clip of kind text, in list order; none when there is none.
template <class Clips>
std::optional<Clip> firstTitleClip(const Clips& clips) {
    for (const Clip& clip : clips)
        if (clip.kind == ClipKind::text) return clip;
    return std::nullopt;
}
// The clip with the smallest start (the first of equal ones); none for no clips.
std::optional<Clip> earliestClip(const std::vector<Clip>& clips);
// The project's clips on the track, by start (equal starts in list order).
std::vector<Clip> clipsOnTrackByStart(const Project& project, const Uuid& trackID);
// The speed at the end (source end − 0.001) and in the middle of the clip's source range: its ramp's
// speed there when it has one and is retimable, else its constant speed.
double clipEndSpeed(const Clip& clip);
double clipMiddleSpeed(const Clip& clip);

// Predicates on what a planner made ("no value" never equals a value; two absent values are equal).
// The clip's grade look ("" without one) is the decision's look.
bool clipHasDecisionLook(const Clip& clip, const EditDecision& decision);
// A title whose text is the decision's title.
bool isTitleClipOfDecision(const Clip& clip, const EditDecision& decision);
bool clipUsesAsset(const Clip& clip, const std::optional<Uuid>& assetID);
// On the track of the list's first clip (the list not empty), and not of that asset.
bool isOnFirstClipTrackWithOtherAsset(const Clip& clip, const std::vector<Clip>& clips, const Uuid& assetID);
// Another clip than that one, graded with the look "Mono".
bool isOtherMonoClip(const Clip& clip, const Uuid& clipID);
// The block starts at least at the second listed block's start, less 1e-9 s; false when fewer than two
// blocks are listed.
bool startsWithSecondBlock(const CaptionBlock& block, const std::vector<CaptionBlock>& blocks);

// Lookups handed to the planners: one asset's transcript (an empty one, language "", for any other asset);
// the scene tags of each asset by id (none for an asset not in the table).
TranscriptLookup fixedTranscriptLookup(const Uuid& assetID, Transcript transcript);
localtags::TagLookup sceneTagLookup(std::unordered_map<Uuid, std::vector<SceneTags::Tag>> tags);

// The shortcut check: puts the saved "shortcuts" value back as it was read before the check, or removes
// the key when there was none, so that the defaults apply again. Main thread.
void restoreSavedShortcuts(const std::optional<nlohmann::json>& saved, Preferences& preferences);
void restoreSavedShortcuts(const std::optional<nlohmann::json>& saved);  // the program's preferences
// The combo a key press of `key` with the modifiers and the text makes (KeyCombo::fromEvent); none for
// Escape and for keys that make none.
std::optional<KeyCombo> keyComboForKey(const QString& characters, int key, Qt::KeyboardModifiers modifiers);

}  // namespace lumivane
