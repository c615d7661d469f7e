// EditorModel: the editing commands of the menus, keyboard and timeline, the targets they pick and
// the clip operations that commit on their own.
#include <algorithm>
#include <cmath>

#include "analysis/CaptionCommands.h"
#include "analysis/Transcripts.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "editor/MediaTree.h"
#include "editor/ProjectPaths.h"
#include "media/MediaStore.h"
#include "model/ClipOperations.h"
#include "model/ClipPlacement.h"
#include "model/Gaps.h"
#include "model/SourceBounds.h"
#include "model/TimeGrid.h"
#include "playback/LoudnessMeter.h"
#include "render/BuiltTimeline.h"

namespace lumivane {

namespace {

// Both ends are excluded: a clip from 2 to 5 is under 3, but not under 2 or 5, where a split would
// leave an empty piece.
bool under(const Clip& c, double t) { return c.start < t && t < c.end(); }

// clipBefore of every clip at once: per clip index, the index of the first clip in project order (not
// itself) on the same track, not audio, that ends within half a frame of the clip's start.
std::vector<std::optional<std::size_t>> clipsBefore(const Project& project) {
    // The tolerance lets clips count as adjoining when rounding has left their edges slightly
    // apart or overlapping.
    const double half = halfFrame(project.fps);
    const SharedList<Clip>& clips = project.clips;
    // Per track (a project has few): the non-audio clips' (end, index), sorted by end.
    std::vector<std::pair<Uuid, std::vector<std::pair<double, std::size_t>>>> ends;
    // The returned pointer holds only until ends grows, as adding a track can move the lists. That
    // is why each clip looks its track up afresh.
    auto endsOn = [&](const Uuid& track) -> std::vector<std::pair<double, std::size_t>>* {
        for (auto& [id, list] : ends)
            if (id == track) return &list;
        return nullptr;
    };
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Clip& c = clips[i];
        // Audio clips are left out as candidates, so none can be reported as the clip before
        // another.
        if (c.kind == ClipKind::audio) continue;
        auto* list = endsOn(c.trackID);
        if (!list) list = &ends.emplace_back(c.trackID, std::vector<std::pair<double, std::size_t>>{}).second;
        list->emplace_back(c.start + c.duration, i);
    }
    // The binary search below needs each list in order of end time.
    for (auto& [track, list] : ends) std::sort(list.begin(), list.end());
    std::vector<std::optional<std::size_t>> before(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const auto* list = endsOn(clips[i].trackID);
        if (!list) continue;
        const double start = clips[i].start;
        // The search starts a whole frame early and leaves the exact half-frame test to the loop.
        // At 25 fps and a start of 10 it begins at 9.96 and accepts ends from 9.98 to 10.02. When
        // several ends match, the lowest project index wins.
        for (auto it = std::lower_bound(list->begin(), list->end(), std::pair{start - 2 * half, std::size_t{0}});
             it != list->end() && it->first - start <= half; ++it)
            if (it->second != i && std::abs(it->first - start) <= half && (!before[i] || it->second < *before[i]))
                before[i] = it->second;
    }
    return before;
}

}  // namespace

// --- Targets ----------------------------------------------------------------------------------------

std::vector<Clip> EditorModel::gradeableSelection() const {
    // Linked partners are not added here: grading applies to the selected clips themselves, less
    // audio and those on locked tracks.
    const UuidSet ids = unlockedClips(project_, selection_);
    std::vector<Clip> clips;
    for (const Clip& c : project_.clips)
        if (ids.count(c.id) && c.kind != ClipKind::audio) clips.push_back(c);
    return clips;
}

// Picks the first match in project order. The start counts as inside and the end does not, so with
// the playhead on a cut between two selected clips the later one is chosen.
std::optional<Clip> EditorModel::freezeTarget() const {
    const double T = frameExact(playhead);
    for (const Clip& c : project_.clips)
        if (selection_.count(c.id) && c.kind == ClipKind::video && !c.isFreeze() && !isTrackLocked(project_, c.trackID) &&
            c.start <= T && T < c.end())
            return c;
    return std::nullopt;
}

// Finds the cut nearest the playhead among those that touch the selection, and returns the clip on
// its right. Checking that clip's track for a lock covers both sides, since clipsBefore pairs
// clips of one track.
std::optional<Clip> EditorModel::dissolveTarget() const {
    // The clip or the one before it must be selected.
    if (selection_.empty()) return std::nullopt;
    const std::vector<std::optional<std::size_t>> before = clipsBefore(project_);
    std::optional<Clip> best;
    for (std::size_t i = 0; i < project_.clips.size(); ++i) {
        const Clip& c = project_.clips[i];
        if (c.kind == ClipKind::audio || !before[i] || isTrackLocked(project_, c.trackID)) continue;
        if (!(selection_.count(c.id) || selection_.count(project_.clips[*before[i]].id))) continue;
        // With cuts at 4 and 10 and the playhead at 6, the distances are 2 and 4, so the cut at 4
        // wins. On a tie the earlier clip in project order stays.
        if (!best || std::abs(c.start - playhead) < std::abs(best->start - playhead)) best = c;
    }
    return best;
}

// Lists the tracks of the selected clips, each once, in the order they are met. With no selected
// clip it falls back to the whole timeline, video tracks first.
std::vector<Uuid> EditorModel::gapTracks() const {
    std::vector<Uuid> tracks;
    UuidSet seen;
    for (const Clip& c : project_.clips)
        if (selection_.count(c.id) && seen.insert(c.trackID).second) tracks.push_back(c.trackID);
    if (!tracks.empty()) return tracks;
    for (const Track& t : project_.videoTracks) tracks.push_back(t.id);
    for (const Track& t : project_.audioTracks) tracks.push_back(t.id);
    return tracks;
}

bool EditorModel::clipExists(const Uuid& id) const { return clip(project_, id) != nullptr; }

// Works out the time range to remove, and from which tracks, without changing the project, so
// canRippleTrim can use it too. With start set the range ends at the playhead; otherwise it begins
// there.
std::optional<EditorModel::RippleTrimPlan> EditorModel::rippleTrimPlan(bool start) const {
    const double t = playhead;
    std::vector<const Clip*> beneath;
    for (const Clip& c : project_.clips)
        if (under(c, t) && !isTrackLocked(project_, c.trackID)) beneath.push_back(&c);
    // Selected clips count only if they lie under the playhead on an unlocked track; a selection
    // elsewhere leaves the scope at every track.
    UuidSet picked;
    for (const Clip* c : beneath)
        if (selection_.count(c->id)) picked.insert(c->id);
    UuidSet scope;
    if (!picked.empty()) {
        // Linking widens the scope to the partners' tracks, so picture and sound are trimmed
        // together.
        const UuidSet linked = withLinked(project_, picked);
        for (const Clip& c : project_.clips)
            if (linked.count(c.id)) scope.insert(c.trackID);
    } else {
        for (const Track& tr : project_.videoTracks) scope.insert(tr.id);
        for (const Track& tr : project_.audioTracks) scope.insert(tr.id);
    }
    // The open side starts at infinity and is narrowed to the nearest edge of a clip in scope.
    // Trimming starts at playhead 7 over clips beginning at 2 and 4 gives the range 4 to 7.
    double from = start ? -INFINITY : t;
    double to = start ? t : INFINITY;
    bool chosen = false;
    for (const Clip* c : beneath) {
        if (!scope.count(c->trackID)) continue;
        chosen = true;
        if (start) from = std::max(from, c->start);
        else to = std::min(to, c->end());
    }
    // Without the chosen test an unbounded range would pass as long enough. Ranges under half a
    // frame are dropped, as there is nothing visible to trim.
    if (!chosen || to - from < 0.5 / project_.fps) return std::nullopt;
    RippleTrimPlan plan{from, to, {}};
    // Locked tracks may be in the scope but are left out of the plan.
    for (const Uuid& track : scope)
        if (!isTrackLocked(project_, track)) plan.tracks.insert(track);
    return plan;
}

// Works out a gain for each clip whose level can be measured. Without trackAware the target is a
// fixed -20 and track gains are ignored. With it, the target is the median of the levels as now
// heard, clip and track gain included, and peaks limit the result.
std::map<Uuid, double> EditorModel::levelGains(const std::vector<Clip>& clips, bool trackAware) {
    const ClipPeaksLookup levels = waveformPeaks(*media_);
    struct Entry {
        Uuid id;
        double level, peak, track, gain;
    };
    std::vector<Entry> entries;
    for (const Clip& c : clips) {
        const auto level = LoudnessMeter::clipLevel(c, levels);
        // A clip with no measured level gets no entry in the result, so its gain is left as it
        // was.
        if (!level) continue;
        double trackGain = 0;
        if (trackAware)
            if (const Track* tr = track(project_, c.trackID)) trackGain = tr->gainDB;
        // If no peak can be had, the level stands in for it.
        const double peak = LoudnessMeter::clipPeak(c, levels).value_or(*level);
        entries.push_back({c.id, *level, peak, trackGain, c.gainDB});
    }
    std::map<Uuid, double> gains;
    if (entries.empty()) return gains;
    double target = -20;
    if (trackAware) {
        std::vector<double> heard;
        for (const Entry& e : entries) heard.push_back(e.level + e.gain + e.track);
        std::sort(heard.begin(), heard.end());
        const std::size_t n = heard.size();
        // The median keeps one very loud or quiet clip from pulling the target. For -30, -22, -18
        // and -10 it is the mean of the middle two, -20.
        target = n % 2 ? heard[n / 2] : (heard[n / 2 - 1] + heard[n / 2]) / 2;
    }
    for (const Entry& e : entries) {
        // The clip's own current gain is not subtracted, because the result replaces it. A level
        // of -26 with a target of -20 and no track gain gives 6.
        double gain = target - e.level - e.track;
        // Caps the gain so that the peak aims no higher than -1 after clip and track gain. With a
        // peak of -3 and no track gain, the gain is at most 2.
        if (trackAware) gain = std::min(gain, -1 - e.peak - e.track);
        // Rounds to tenths of a decibel, then keeps the value between -24 and 12, the range
        // commitClipGains also applies.
        gain = std::round(gain * 10) / 10;
        gains[e.id] = std::min(12.0, std::max(-24.0, gain));
    }
    return gains;
}

// --- Commands ---------------------------------------------------------------------------------------

void EditorModel::splitAtPlayhead() {
    const double t = playhead;
    UuidSet all, picked;
    // The selected clips under the playhead are split; if there are none, all those under it are.
    for (const Clip& c : project_.clips) {
        if (!under(c, t)) continue;
        all.insert(c.id);
        if (selection_.count(c.id)) picked.insert(c.id);
    }
    // Partners are added first and clips on locked tracks then removed, so an unlocked partner of
    // a locked clip is still passed on.
    const UuidSet ids = unlockedClips(project_, withLinked(project_, picked.empty() ? all : picked));
    if (!ids.empty()) commitSplit(ids, t);
}

void EditorModel::addDissolve() {
    const auto target = dissolveTarget();
    if (!target) return;
    // A transition already on the clip keeps its kind and duration; otherwise a dissolve of 0.5 is
    // set.
    const Transition transition = target->transitionIn.value_or(Transition{TransitionKind::dissolve, 0.5});
    commit([&](Project& p) { setTransitionIn(p, target->id, transition.kind, transition.duration); });
}

bool EditorModel::canAddDissolve() const { return dissolveTarget().has_value(); }

void EditorModel::evenOutAudioLevels() {
    std::vector<Clip> clips;
    for (const Clip& c : project_.clips)
        if (c.kind == ClipKind::audio && selection_.count(c.id)) clips.push_back(c);
    if (clips.empty())
        for (const Clip& c : project_.clips)
            if (c.kind == ClipKind::audio) clips.push_back(c);
    // Locked clips are removed after the fallback is decided. A selection of locked audio clips
    // alone therefore changes nothing, rather than spreading to the whole timeline.
    std::erase_if(clips, [&](const Clip& c) { return isTrackLocked(project_, c.trackID); });
    const auto gains = levelGains(clips, false);
    if (!gains.empty()) commitClipGains(gains);
}

bool EditorModel::canDetachAudio() const {
    return project_.clips.find([&](const Clip& c) { return selection_.count(c.id) && c.linkID; }) != nullptr;
}

void EditorModel::freezeFrame(double length) {
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths;
    // the second test refuses infinity.
    if (!(length > 0) || !std::isfinite(length)) return;
    const auto target = freezeTarget();
    if (!target) return;
    const double T = frameExact(playhead);
    // The frozen moment is worked out from the project as it stands before the commit, at the same
    // frame-exact time that freezeTarget used.
    const double s = frozenSecond(project_, *target, T);
    std::optional<Uuid> made;
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    commit([&](Project& p) { made = lumivane::freezeFrame(p, *target, T, length, s); });
    // A commit also normalises the project, so the new clip is looked up before it is selected.
    if (made && clipExists(*made)) setSelection({*made});
}

bool EditorModel::canFreezeFrame() const { return freezeTarget().has_value(); }

namespace {

// The first selected clip that Reverse acts on.
const Clip* reversible(const Project& project, const UuidSet& selection) {
    return project.clips.find([&](const Clip& c) {
        return selection.count(c.id) && c.isRetimable() && !isTrackLocked(project, c.trackID);
    });
}

}  // namespace

// Acts on the first reversible clip in project order and its partners, not on the whole selection.
// A clip with reversedFrom set goes back to its earlier source instead of having its flag
// switched.
void EditorModel::reverse() {
    const Clip* picked = reversible(project_, selection_);
    if (!picked) return;
    const UuidSet ids = unlockedClips(project_, withLinked(project_, {picked->id}));
    if (picked->reversedFrom) {
        commitClipChange([&](Project& p) { restoreReversedSource(p, ids); });
        return;
    }
    // The direction comes from the picked clip and is applied to its partners as well, so they end
    // up alike even if they differed before.
    const bool on = !picked->reversed.value_or(false);
    // Reversed sound is prepared just when reversing is switched on, and requested ahead of the
    // commit that calls for it.
    if (on)
        for (const Clip& c : project_.clips)
            if (ids.count(c.id) && c.kind == ClipKind::audio && c.assetID) media_->prepareReversedAudio(*c.assetID);
    commitReverse(ids, on);
}

bool EditorModel::canReverse() const { return reversible(project_, selection_) != nullptr; }

void EditorModel::copyGrade() {
    const auto clips = gradeableSelection();
    if (clips.empty()) return;
    setCopiedGrade(clips.front().grade);
}

void EditorModel::pasteGrade() {
    if (!copiedGrade_) return;
    UuidSet ids;
    for (const Clip& c : gradeableSelection()) ids.insert(c.id);
    if (!ids.empty()) commitPasteGrade(ids, *copiedGrade_);
}

// True for exactly one gradeable clip. Counting stops at the second, since with several it would
// be unclear whose grade is meant.
bool EditorModel::canCopyGrade() const {
    if (selection_.empty()) return false;
    const UuidSet ids = unlockedClips(project_, selection_);
    std::size_t gradeable = 0;
    for (const Clip& c : project_.clips)
        if (c.kind != ClipKind::audio && ids.count(c.id) && ++gradeable > 1) return false;
    return gradeable == 1;
}

bool EditorModel::canPasteGrade() const { return copiedGrade_.has_value() && !gradeableSelection().empty(); }

// Just the first selected video clip in project order is considered. If its media is missing or
// has no width, later clips are not tried.
std::optional<MediaAsset> EditorModel::matchSequenceSource() const {
    const Clip* first = project_.clips.find([&](const Clip& c) { return selection_.count(c.id) && c.kind == ClipKind::video; });
    if (!first) return std::nullopt;
    const MediaAsset* media = asset(project_, first->assetID);
    if (!media || media->width < 1) return std::nullopt;
    return *media;
}

std::optional<MediaAsset> EditorModel::revealTarget() const {
    std::vector<const Clip*> picked;
    for (const Clip& c : project_.clips)
        if (selection_.count(c.id)) picked.push_back(&c);
    // The sort is stable, so clips that start together stay in project order. A title at 0 and a
    // video at 3 give the video's media, as clips without media are passed over.
    std::stable_sort(picked.begin(), picked.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
    for (const Clip* c : picked)
        if (const MediaAsset* media = asset(project_, c->assetID)) return *media;
    return std::nullopt;
}

// The given clip comes first. If it is gone or has no media in the project, the selection decides
// through revealTarget.
void EditorModel::revealInMedia(std::optional<Uuid> clipID) {
    std::optional<MediaAsset> target;
    if (clipID)
        if (const Clip* c = clip(project_, *clipID))
            if (const MediaAsset* media = asset(project_, c->assetID)) target = *media;
    if (!target) target = revealTarget();
    if (!target) return;
    // The library shows an asset inside a followed folder in the directory that holds its file.
    const MediaTree tree(project_);
    const auto placed = tree.place().find(target->id);
    setMediaFolder(placed == tree.place().end() ? std::nullopt : std::optional<std::string>(placed->second));
    setMediaSelection({target->id});
    // The other library selections are emptied so that a following delete concerns just the
    // revealed asset; deleteSelection would otherwise act on incoming files first.
    setFolderSelection({});
    setIncomingSelection({});
    mediaAnchor = MediaPick::asset(target->id);
    // The fresh id makes each request differ from the last, even when the same asset is revealed
    // twice.
    setMediaReveal(MediaReveal{MediaPick::asset(target->id), Uuid::random()});
}

void EditorModel::deleteSelection(bool ripple) {
    // Picked incoming files are cancelled first, else picked library items deleted; the timeline's
    // selection only when nothing in the library is picked.
    if (!incomingSelection_.empty()) {
        cancelIncoming(incomingSelection_);
        return;
    }
    if (!mediaSelection_.empty() || !folderSelection_.empty()) {
        deletePickedMedia(mediaSelection_, folderSelection_);
        return;
    }
    deleteTimelineSelection(ripple);
}

// Caption selections count too, because deleteTimelineSelection turns to them when no clip is
// selected.
bool EditorModel::canDelete() const {
    return !selection_.empty() || !mediaSelection_.empty() || !folderSelection_.empty() ||
           !incomingSelection_.empty() || !captionSelection_.empty();
}

void EditorModel::rippleTrimToPlayhead(bool start) {
    const bool wasPlaying = isPlaying_;
    // Playback stops first, so that the playhead stays put while the plan is made and applied.
    pause();
    if (const auto plan = rippleTrimPlan(start)) {
        commitRippleTrim(plan->tracks, plan->from, plan->to);
        // After a start trim, what followed the playhead begins at the range's start, so the
        // playhead goes there. An end trim starts its range at the playhead and needs no move.
        if (start) seek(plan->from);
    }
    // Playback resumes even if there was nothing to trim.
    if (wasPlaying) play();
}

bool EditorModel::canRippleTrim() const { return rippleTrimPlan(true) || rippleTrimPlan(false); }

// Supplies both title and enabled state. One captioned target is enough to offer removal;
// otherwise adding is enabled if any linked or selected audio clip qualifies.
EditorModel::CaptionsCommand EditorModel::captionsCommand() const {
    if (selection_.empty()) return {"Add Captions", false};
    // The caption targets (captionTargets) and whether one is captioned, in one pass.
    const UuidSet widened = withLinked(project_, selection_);
    bool targets = false;
    for (const Clip& c : project_.clips) {
        if (c.kind != ClipKind::audio || c.isFreeze() || !widened.count(c.id)) continue;
        targets = true;
        if (c.isCaptioned()) return {"Remove Captions", true};
    }
    return {"Add Captions", targets};
}

std::string EditorModel::captionsCommandTitle() const { return captionsCommand().title; }

bool EditorModel::canToggleCaptions() const { return captionsCommand().enabled; }

void EditorModel::toggleCaptions() {
    if (!selection_.empty() && anyTargetCaptioned(selection_)) {
        removeCaptions();
        return;
    }
    // A count of 0 means that no clip could take captions, and only then is the alert shown.
    if (addCaptions()) return;
    LumivaneAlert alert;
    alert.messageText = "Nothing to caption";
    alert.informativeText = !selection_.empty() ? "The picked clips have no sound to caption."
                                                : "Captions come from what's said in clips of people talking. Add "
                                                  "some to the timeline, or pick a clip with sound.";
    dialogs_->runModal(alert);
}

// Returns the number of clips asked to be captioned. No ids means the selection, and an empty set
// leads to the project's speech clips.
int EditorModel::addCaptions(std::optional<UuidSet> ids) {
    const UuidSet given = ids ? std::move(*ids) : selection_;
    // Naming every clip is treated like naming none: the speech clips are chosen, rather than each
    // clip that has sound.
    const bool everyClip = std::all_of(project_.clips.begin(), project_.clips.end(),
                                       [&](const Clip& c) { return given.count(c.id) != 0; });
    UuidSet targets = given.empty() || everyClip ? speechClips(project_) : captionTargets(project_, given);
    targets = unlockedClips(project_, targets);
    if (targets.empty()) return 0;
    // Transcripts are queued before the commit. A target without an audio URL is still captioned,
    // but queues nothing.
    for (const Clip& c : project_.clips)
        if (targets.count(c.id) && c.assetID)
            if (const auto url = media_->audioURL(*c.assetID)) transcripts_->enqueue(*url, true);
    commitAddCaptions(targets);
    return static_cast<int>(targets.size());
}

void EditorModel::clearInOut() {
    // Skips the commit when neither point is set.
    if (project_.inPoint || project_.outPoint) commitClearInOut();
}

void EditorModel::setInAtPlayhead() { commitSetIn(frameExact(playhead)); }

void EditorModel::setOutAtPlayhead() { commitSetOut(frameExact(playhead)); }

void EditorModel::zoomBy(double factor) { zoom(view_->pps() * factor); }

void EditorModel::zoomIn() { zoomBy(1.4); }

// The factor is 1 divided by 1.4, so zooming in and out once returns to the same scale: 100
// becomes 140 and then 100 again.
void EditorModel::zoomOut() { zoomBy(0.7142857142857143); }

// --- Clip operations that commit on their own -------------------------------------------------------

void EditorModel::deleteTimelineSelection(bool ripple) {
    // Selected captions are deleted just when no clip is selected; with both picked, the clips go
    // and this call does not touch the captions.
    if (selection_.empty()) {
        if (!captionSelection_.empty()) deleteSelectedCaptions();
        return;
    }
    const UuidSet ids = unlockedClips(project_, withLinked(project_, selection_));
    if (!ids.empty()) commitDeleteClips(ids, ripple);
}

// Works on the given clip and its partners whatever the selection is, cutting them at the same
// time.
void EditorModel::bladeClip(const Uuid& id, double t) {
    const UuidSet ids = unlockedClips(project_, withLinked(project_, {id}));
    if (!ids.empty()) commitSplit(ids, t);
}

void EditorModel::setSpeed(double speed) {
    // NaN compares false with every number, so a range limit further on could let it through; it
    // is refused here.
    if (std::isnan(speed)) return;
    const UuidSet ids = unlockedClips(project_, withLinked(project_, selection_));
    if (!ids.empty()) commitSpeed(ids, sticky_, speed);
}

void EditorModel::resetSpeedAndVolume(const UuidSet& gainIDs) {
    // Two sets are passed on: speed is reset on the selection with its partners, gain on just the
    // clips named by the caller. Locked tracks are taken out of both.
    const UuidSet ids = unlockedClips(project_, withLinked(project_, selection_));
    commitPlaybackReset(ids, sticky_, unlockedClips(project_, gainIDs));
}

// Moves the playhead to where the zoom is at its fullest, unless playback is running or the
// playhead is already there.
void EditorModel::revealZoom(const Uuid& id) {
    if (isPlaying_) return;
    const Clip* c = clip(project_, id);
    if (!c || !c->transform || !c->transform->zoom) return;
    const ZoomMove& move = *c->transform->zoom;
    // The zoom move works in time from the clip's start. For a clip starting at 12 that is fully
    // zoomed 1.5 seconds in, the seek goes to 13.5.
    const double local = playhead - c->start;
    if (local >= 0 && local < c->duration && move.weight(local) > 0.999) return;
    seek(c->start + move.fullZoomTime(c->duration));
}

void EditorModel::deleteGap(const Uuid& trackID, double time) {
    const auto gap = gapAt(project_, trackID, time);
    if (!gap) return;
    // The gap is given by its upper edge and its length: one from 4 to 6.5 is passed as 6.5 and
    // 2.5.
    commit([&](Project& p) { closeGap(p, trackID, gap->upper, gap->upper - gap->lower); });
}

void EditorModel::deleteTrack(const Uuid& trackID) {
    if (!track(project_, trackID)) return;
    commit([&](Project& p) { lumivane::deleteTrack(p, trackID); });
}

void EditorModel::setDucking(const Uuid& trackID, std::optional<Uuid> source, std::optional<double> depth) {
    if (!track(project_, trackID)) return;
    commit([&](Project& p) { lumivane::setDucking(p, trackID, source, depth); });
}

}  // namespace lumivane
