// EditorModel: the commit entries. Each is one commit (a pending gesture ended first, the change
// applied to a copy, normalised, recorded only when it changed something) with the change it names.
#include <algorithm>

#include "analysis/CaptionCommands.h"
#include "editor/EditorModel.h"
#include "editor/ProjectPaths.h"
#include "model/ClipOperations.h"
#include "model/ClipPlacement.h"
#include "model/Gaps.h"
#include "model/GradeChange.h"
#include "model/Retime.h"
#include "model/RippleTrim.h"

namespace lumivane {

namespace {

// Applies fn to every clip whose id is in the set.
template <class Fn>
void editClips(Project& p, const UuidSet& ids, Fn fn) {
    // Ids that match no clip have no effect.
    p.clips.editWhere([&](const Clip& c) { return ids.count(c.id) != 0; }, fn);
}

}  // namespace

void EditorModel::commitClipGains(const std::map<Uuid, double>& gains) {
    commit([&](Project& p) {
        // Clips missing from the map keep their gain, and the predicate ensures that the lookup by
        // id cannot fail. The limits are applied here as well, so they hold for gains that did not
        // come from levelGains.
        p.clips.editWhere([&](const Clip& c) { return gains.count(c.id) != 0; },
                          [&](Clip& c) { c.gainDB = std::min(12.0, std::max(-24.0, gains.at(c.id))); });
    });
}

void EditorModel::commitReverse(const UuidSet& ids, bool reversed) {
    commit([&](Project& p) { lumivane::reverse(p, ids, reversed); });
}

void EditorModel::commitPasteGrade(const UuidSet& ids, const std::optional<ColorGrade>& grade) {
    commit([&](Project& p) { setGrade(p, ids, grade); });
}

void EditorModel::commitDeleteClips(const UuidSet& ids, bool ripple) {
    commit([&](Project& p) { deleteClips(p, ids, ripple); });
}

void EditorModel::commitRippleTrim(const UuidSet& tracks, double from, double to) {
    commit([&](Project& p) { rippleTrim(p, tracks, from, to); });
}

// The tracks share one commit, so closing their gaps is recorded as a single change.
void EditorModel::closeAllGaps(const std::vector<Uuid>& tracks) {
    commit([&](Project& p) {
        for (const Uuid& track : tracks) lumivane::closeAllGaps(p, track);
    });
}

void EditorModel::addTrack(TrackKind kind) {
    commit([&](Project& p) { lumivane::addTrack(p, kind); });
}

// Keeps the in point strictly before the out point. The point just set wins: with out at 8,
// setting in at 8 or later clears out.
void EditorModel::commitSetIn(double t) {
    commit([&](Project& p) {
        p.inPoint = t;
        if (p.outPoint && t >= *p.outPoint) p.outPoint.reset();
    });
}

// The mirror of commitSetIn: with in at 5, setting out at 5 or earlier clears in.
void EditorModel::commitSetOut(double t) {
    commit([&](Project& p) {
        p.outPoint = t;
        if (p.inPoint && *p.inPoint >= t) p.inPoint.reset();
    });
}

void EditorModel::commitClearInOut() {
    commit([](Project& p) {
        p.inPoint.reset();
        p.outPoint.reset();
    });
}

void EditorModel::commitSplit(const UuidSet& ids, double t) {
    commit([&](Project& p) { split(p, ids, t); });
}

void EditorModel::commitPlaybackReset(const UuidSet& ids, bool ripple, const UuidSet& gainIDs) {
    commit([&](Project& p) { resetSpeedAndGain(p, ids, ripple, gainIDs); });
}

// The speed is passed as given; keeping it within range is left to setSpeedClamped.
void EditorModel::commitSpeed(const UuidSet& ids, bool ripple, double speed) {
    commit([&](Project& p) { setSpeedClamped(p, ids, ripple, speed); });
}

void EditorModel::commitRemoveRamp(const UuidSet& ids, bool ripple) {
    commit([&](Project& p) { removeRamp(p, ids, ripple); });
}

void EditorModel::commitSetRamp(const UuidSet& ids, bool ripple, const RampSetting& ramp) {
    commit([&](Project& p) { setRamp(p, ids, ripple, ramp); });
}

// Partners are looked up in the copy being edited rather than in project_, so they match the state
// the ramp is applied to, after any pending gesture has ended.
void EditorModel::commitLinkedRamp(const UuidSet& ids, const RampSetting& ramp, bool ripple) {
    commit([&](Project& p) { setRamp(p, withLinked(p, ids), ripple, ramp); });
}

// Binds the value to the two-argument control, as applyGradeChange expects a function of the grade
// alone.
void EditorModel::commitGradeValue(const UuidSet& ids, const std::function<void(ColorGrade&, double)>& control,
                                   double value) {
    commit([&](Project& p) { applyGradeChange(p, ids, [&](ColorGrade& grade) { control(grade, value); }); });
}

void EditorModel::commitClipOperation(const UuidSet& ids, const ClipSetOperation& operation) {
    commit([&](Project& p) { operation(p, ids); });
}

// The links go from the selected clips and their partners, except from those on locked tracks.
void EditorModel::detachAudio() {
    // The ids are settled before the commit. A partner left out because its track is locked keeps
    // its link id, even though the clip on the other side loses its own.
    commitClipOperation(unlockedClips(project_, withLinked(project_, selection_)), [](Project& p, const UuidSet& ids) {
        p.clips.editWhere([&](const Clip& c) { return ids.count(c.id) && c.linkID; }, [](Clip& c) { c.linkID.reset(); });
    });
}

// Locked clips are filtered out here, whereas commitAddCaptions takes the ids as they come, since
// addCaptions has filtered them already.
void EditorModel::commitRemoveCaptions(const UuidSet& ids) {
    commitClipOperation(unlockedClips(project(), ids), lumivane::removeCaptions);
}

void EditorModel::commitAddCaptions(const UuidSet& ids) { commitClipOperation(ids, lumivane::addCaptions); }

// Changes the shape of the fade and leaves its length alone.
void EditorModel::commitFadeInCurve(const UuidSet& ids, FadeCurve curve) {
    commit([&](Project& p) { editClips(p, ids, [&](Clip& c) { c.fadeInCurve = curve; }); });
}

void EditorModel::commitFadeOutCurve(const UuidSet& ids, FadeCurve curve) {
    commit([&](Project& p) { editClips(p, ids, [&](Clip& c) { c.fadeOutCurve = curve; }); });
}

void EditorModel::commitResetTransform(const UuidSet& ids) {
    commit([&](Project& p) { editClips(p, ids, [](Clip& c) { c.transform.reset(); }); });
}

// Writes the dragged clips back whole, so time, track and trim changes made during the drag arrive
// together.
void EditorModel::commitDrag(const ClipMap& moved) {
    commit([&](Project& p) {
        UuidSet ids;
        for (const auto& [id, clip] : moved) ids.insert(id);
        p.clips.editWhere([&](const Clip& c) { return moved.count(c.id) != 0; },
                          [&](Clip& c) { c = moved.at(c.id); });
        // As in commitInsertClips, new tracks must exist before overwrite makes room for the moved
        // clips.
        createPendingTracks(p);
        overwrite(p, ids);
    });
}

void EditorModel::commitRemoveFades(const UuidSet& ids) {
    commit([&](Project& p) {
        editClips(p, ids, [](Clip& c) {
            c.fadeIn = 0;
            c.fadeOut = 0;
        });
    });
}

// Rebuilds the project from the state the plan began with and applies each task in full. Timeline
// edits made since then are replaced, while the library is carried over from the current project.
void EditorModel::commitMagicPlan(const MagicPlan& plan) {
    commit([&](Project& p) {
        // Because the whole copy is replaced here, the library has to be carried over afterwards;
        // doing it earlier would have no effect.
        p = plan.base;
        for (const MagicTask& task : plan.tasks) task.edit.apply(p, 1.0);
        // Media imported, folders followed and requests made since the plan began are not undone by it.
        carryLibrary(p);
    });
}

// Copies library state from the current project into the one given, taking into account the files
// dropped from disk and the folders being imported.
void EditorModel::carryLibrary(Project& project) const {
    UndoHistory::carryLibrary(project, project_, {droppedFromDisk, importingFolders});
}

// The base is given the current library first, so that an import alone does not count as an edit
// and the comparison shows other changes.
bool EditorModel::editedSince(const Project& base) const {
    Project carried = base;
    carryLibrary(carried);
    return carried != project_;
}

void EditorModel::commitMagicEdits(const std::vector<MagicEdit>& edits) {
    commit([&](Project& p) {
        for (const MagicEdit& edit : edits) edit.apply(p, 1.0);
    });
}

// Applies the tasks on top of the current project, unlike commitMagicPlan, which goes back to the
// plan's base.
void EditorModel::commitMagicTasks(const MagicPlan& plan) {
    commit([&](Project& p) {
        for (const MagicTask& task : plan.tasks) task.edit.apply(p, 1.0);
    });
}

// The range starts at 30 percent of the duration and lasts 1.5 seconds: a duration of 20 gives 6
// to 7.5.
void EditorModel::commitScriptedRange(double duration) {
    commit([&](Project& p) {
        p.inPoint = 0.3 * duration;
        p.outPoint = 0.3 * duration + 1.5;
    });
}

// Affects the first audio track; without audio tracks nothing changes.
void EditorModel::commitTrackMute(bool muted) {
    commit([&](Project& p) {
        if (!p.audioTracks.empty()) p.audioTracks.edit(0).muted = muted;
    });
}

// Shifts the listed clips by half a second or, with the command-line argument, moves each to the
// second track of its sort.
void EditorModel::commitHandoffMove(const std::vector<Uuid>& ids) {
    const bool toTrack = hasArgument("--handoff-track");
    commit([&](Project& p) {
        const UuidSet listed(ids.begin(), ids.end());
        // The second track has index 1, so at least two tracks are needed. Otherwise the value
        // stays empty and clips of that sort remain where they are.
        const std::optional<Uuid> video = p.videoTracks.size() > 1 ? std::optional(p.videoTracks[1].id) : std::nullopt;
        const std::optional<Uuid> audio = p.audioTracks.size() > 1 ? std::optional(p.audioTracks[1].id) : std::nullopt;
        editClips(p, listed, [&](Clip& c) {
            if (!toTrack) {
                c.start += 0.5;
                return;
            }
            const std::optional<Uuid>& second = c.kind == ClipKind::audio ? audio : video;
            if (second) c.trackID = *second;
        });
    });
}

void EditorModel::commitTestWidth() {
    commit([](Project& p) { p.width = 1280; });
}

// Tracks, library and settings stay; just the clips go.
void EditorModel::commitRemoveAllClips() {
    commit([](Project& p) { p.clips.clear(); });
}

}  // namespace lumivane
