/*
 * Builds fixed clips, assets and analyses, feeds them to the on-device planners and reduces the
 * results to values a check can compare. A pointed request goes through LocalPointed::run, its
 * plan is applied to the plan's base by appliedPlan, and localPointedAssetIDs then reads asset ids
 * from the edited project. An absent result at any of these stages is passed along as an empty
 * one. The lookups at the end own their data, so they can outlive the call that made them.
 */
#include "selfcheck/kit/Fixtures.h"

#include "selfcheck/kit/RippleTrim.h"

#include <QKeyEvent>

#include <algorithm>
#include <memory>

#include "assistant/AutoPlanner.h"
#include "assistant/LocalPointed.h"
#include "assistant/LocalRecipe.h"
#include "model/Date.h"
#include "platform/prefs/Preferences.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/RippleTrim.h"
#include "settings/ShortcutStore.h"

namespace lumivane {

namespace {

// A missing grade and a grade without a look give the same text, so clipHasDecisionLook cannot
// tell the two apart.
std::string gradeLook(const Clip& clip) { return clip.grade && clip.grade->look ? *clip.grade->look : std::string(); }

}  // namespace

MediaAsset fakeSilentVideoAsset(const std::string& name, double duration) {
    MediaAsset asset;
    // Each call makes a new id, so two assets of the same name are still different assets; keep
    // the returned one to refer to it later.
    asset.id = Uuid::random();
    asset.path = "/tmp/" + name + ".mov";
    asset.name = name;
    asset.kind = MediaKind::video;
    asset.endSecond = duration;
    asset.width = 1920;
    asset.height = 1080;
    asset.fps = 30;
    asset.hasAudio = false;
    return asset;
}

Clip testVideoClip(const Uuid& assetID, const Uuid& trackID, double start, double duration, double sourceStart) {
    // selfTestClip takes the track before the asset, the reverse of this function's order. Both
    // are Uuids, so a swap would compile unnoticed.
    return selfTestClip(ClipKind::video, trackID, assetID, start, duration, sourceStart);
}

void appendFirstTrackClip(Project& project, const Uuid& assetID, double duration) {
    // Clips already on the track are not moved: two calls leave two clips that both start at 0.
    project.clips.push_back(testVideoClip(assetID, project.videoTracks.front().id, 0, duration, 0));
}

MediaAsset fakeSilentMovieAsset(const std::string& name) { return fakeSilentVideoAsset(name, 10); }

MediaAsset fakeMovieAsset(const std::string& name) {
    MediaAsset asset = fakeSilentVideoAsset(name, 8);
    asset.hasAudio = true;
    return asset;
}

ClipAnalysis::Sample madeUpSample(double time, double luma, double sharpness, double motion) {
    ClipAnalysis::Sample s;
    s.time = time;
    s.luma = luma;
    s.sharpness = sharpness;
    s.motion = motion;
    s.color = 0.3;
    s.faces = 0;
    return s;
}

ClipAnalysis testClipAnalysis() {
    ClipAnalysis analysis;
    analysis.endSecond = 10;
    analysis.samples = testAnalysisSamples(0, 10, 0.25);
    return analysis;
}

AnalysedAsset fakeAnalysedAsset(int n) {
    const std::string name = "m" + std::to_string(n);
    ClipAnalysis analysis;
    analysis.endSecond = 6;
    analysis.created = Date::fromUnixTime(n * 100.0).sinceReferenceDate;
    // Brightness repeats in threes: n = 3, 4, 5 give 0.4, 0.5, 0.6.
    const double luma = (n % 3) * 0.1 + 0.4;
    // The last sample lies at 5.5 s, half a second before the end; motion runs 0, 0.01, 0.02, 0.03
    // and starts over every 2 s.
    for (int i = 0; i < 12; ++i) analysis.samples.push_back(madeUpSample(i * 0.5, luma, 50 + i, (i % 4) * 0.01));
    return {fakeSilentVideoAsset(name, 6), analysis};
}

SceneTags::Tag makeSceneTag(const std::string& name) { return SceneTags::Tag{name, 0.9, {1.0}}; }

std::optional<EditDecision> planAutoCutWithSong(const MusicAnalysis& analysis, const Project& project,
                                                const std::vector<AnalysedAsset>& media, const MediaAsset& song) {
    // Music takes the song first and its analysis second. The time is read from the clock at each
    // call, so it differs from run to run.
    return AutoPlanner::plan(project, media, AutoPlanner::Music{song, analysis}, Date::now().sinceReferenceDate,
                             LocalRecipe::unchanged());
}

std::optional<Project> appliedPlan(const std::optional<MagicPlan>& plan) {
    if (!plan) return std::nullopt;
    // The edits go onto the plan's own base, so changes made to a project since the plan was drawn
    // up do not appear in the result.
    return withPlanApplied(plan->base, plan);
}

std::optional<Project> applyLocalPointedRequest(const QString& request, const LocalRecipe& recipe,
                                                const MagicPointers& pointers, const Project& project) {
    const Project copy = project;
    const std::optional<LocalPointed::Outcome> outcome = LocalPointed::run(request, recipe, pointers, copy);
    // No outcome and an outcome without a plan both end as no project; a check that must tell them
    // apart has to call LocalPointed::run itself.
    if (!outcome) return std::nullopt;
    return appliedPlan(outcome->plan);
}

std::vector<Uuid> localPointedAssetIDs(const QString& request, const MagicPointers& pointers,
                                       const Project& project, const ClipPicker& pick) {
    std::vector<Uuid> ids;
    const std::optional<Project> edited = applyLocalPointedRequest(request, LocalRecipe::unchanged(), pointers, project);
    if (!edited) return ids;
    // An asset used by two picked clips is listed twice. The list is also empty when no picked
    // clip has an asset, so an empty answer alone does not prove a refusal.
    for (const Clip& clip : pick(*edited))
        if (clip.assetID) ids.push_back(*clip.assetID);
    return ids;
}

std::string decisionShotsText(const std::optional<EditDecision>& decision) {
    if (!decision) return "";
    std::string text;
    for (const EditDecision::Shot& shot : decision->shots) {
        // Every shot adds text, so an empty string marks the first one. Shots of 2.5 s from 0 and
        // 1.25 s from 4 give "0.00+2.50,4.00+1.25".
        if (!text.empty()) text += ",";
        text += ReportText::fixed(shot.source, 2) + "+" + ReportText::fixed(shot.duration, 2);
    }
    return text;
}

std::optional<Clip> earliestClip(const std::vector<Clip>& clips) {
    const auto earliest =
        std::min_element(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    // For an empty list min_element returns end, which must not be dereferenced.
    if (earliest == clips.end()) return std::nullopt;
    return *earliest;
}

std::vector<Clip> clipsOnTrackByStart(const Project& project, const Uuid& trackID) {
    std::vector<Clip> clips;
    for (const Clip& clip : project.clips)
        if (clip.trackID == trackID) clips.push_back(clip);
    // A plain sort could reorder clips with equal starts and make position-by-position comparisons
    // vary.
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return clips;
}

// speedAt is asked in source seconds, not timeline seconds. With source start 2 and span 4 this
// looks at 5.999, just inside the range, and clipMiddleSpeed at 4.
double clipEndSpeed(const Clip& clip) { return clip.speedAt(clip.sourceStart + clip.sourceSpan() - 0.001); }

double clipMiddleSpeed(const Clip& clip) { return clip.speedAt(clip.sourceStart + clip.sourceSpan() * 0.5); }

bool clipHasDecisionLook(const Clip& clip, const EditDecision& decision) { return gradeLook(clip) == decision.look; }

bool isTitleClipOfDecision(const Clip& clip, const EditDecision& decision) {
    return clip.kind == ClipKind::text && clip.text.string == decision.title;
}

bool clipUsesAsset(const Clip& clip, const std::optional<Uuid>& assetID) { return clip.assetID == assetID; }

bool isOnFirstClipTrackWithOtherAsset(const Clip& clip, const std::vector<Clip>& clips, const Uuid& assetID) {
    // The empty test must come first because front() needs an element. A clip without any asset
    // counts as having another asset.
    return !clips.empty() && clip.trackID == clips.front().trackID && clip.assetID != assetID;
}

bool isOtherMonoClip(const Clip& clip, const Uuid& clipID) {
    // Comparing optionals lets a grade without a look simply be unequal, with no separate test.
    return clip.id != clipID && clip.grade && clip.grade->look == std::optional<std::string>("Mono");
}

bool startsWithSecondBlock(const CaptionBlock& block, const std::vector<CaptionBlock>& blocks) {
    // The size test guards blocks[1]. With starts 0, 2.5 and 4, the blocks at 2.5 and 4 pass and
    // the one at 0 fails.
    return blocks.size() >= 2 && block.start >= blocks[1].start - 1e-9;
}

TranscriptLookup fixedTranscriptLookup(const Uuid& assetID, Transcript transcript) {
    // Both transcripts are made once and shared by every call of the lookup, so nothing is copied
    // per asset and a returned pointer stays valid after the lookup is gone.
    auto held = std::make_shared<const Transcript>(std::move(transcript));
    auto empty = std::make_shared<const Transcript>();
    return [assetID, held, empty](const MediaAsset& asset) -> std::shared_ptr<const Transcript> {
        return asset.id == assetID ? held : empty;
    };
}

localtags::TagLookup sceneTagLookup(std::unordered_map<Uuid, std::vector<SceneTags::Tag>> tags) {
    return [tags = std::move(tags)](const MediaAsset& asset, std::size_t) -> std::optional<SceneTags> {
        const auto found = tags.find(asset.id);
        // An asset missing from the table gives no value, while one listed with no tags gives a
        // SceneTags without tags; the second argument is not used.
        if (found == tags.end()) return std::nullopt;
        SceneTags scene;
        scene.tags = found->second;
        return scene;
    };
}

void restoreSavedShortcuts(const std::optional<nlohmann::json>& saved, Preferences& preferences) {
    // This tests whether a value was saved, not what it holds: a saved JSON null is written back,
    // not removed.
    if (saved)
        preferences.setJson(ShortcutStore::preferenceKey, *saved);
    else
        preferences.remove(ShortcutStore::preferenceKey);
}

void restoreSavedShortcuts(const std::optional<nlohmann::json>& saved) {
    restoreSavedShortcuts(saved, Preferences::shared());
}

std::optional<KeyCombo> keyComboForKey(const QString& characters, int key, Qt::KeyboardModifiers modifiers) {
    // The event is only built and read, never sent, so no window or focus is needed. QKeyEvent
    // takes the text last, whereas this function takes it first.
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, characters);
    return KeyCombo::fromEvent(event);
}

}  // namespace lumivane
