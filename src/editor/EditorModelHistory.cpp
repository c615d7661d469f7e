// EditorModel: commits, undo and redo, and live edits.
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "editor/EditorModel.h"
#include "model/MagicHistoryAdd.h"
#include "model/Normalize.h"
#include "model/SavedDocument.h"

namespace lumivane {

// The project with the change applied and normalised; none when that leaves it as it is.
std::optional<Project> EditorModel::normalisedChange(const Change& change) const {
    // The change works on a copy, so project_ stays as it was until the caller stores the result.
    // The comparison comes after normalisation: a change that normalisation takes back counts as
    // no change and makes no undo step.
    Project working = project_;
    change(working);
    normalize(working);
    keepTitlesWithinLimit(working);
#ifndef NDEBUG
    // Every number reaching the project is checked and limited first; one that is not finite would
    // make the project impossible to save.
    if (const auto where = SavedDocument::nonFiniteNumber(working)) {
        std::fprintf(stderr, "lumivane: an edit left a number that is not finite: %s\n", where->c_str());
        std::abort();
    }
#endif
    if (working == project_) return std::nullopt;
    return working;
}

void EditorModel::commit(const Change& change) {
    endLiveEdit();  // a pending gesture is its own step
    auto next = normalisedChange(change);
    if (!next) return;
    // The step needs both states, so it is recorded while project_ still holds the old one. After
    // setProject the state to go back to would be gone.
    history_.record(project_, *next);
    setProject(std::move(*next));
    projectDidChange();
}

// Adds the change to the newest undo step, so one undo takes back both. An open live edit is
// closed first and becomes that newest step when it changed something. With nothing to undo there
// is no step to join, and the change is committed as its own.
void EditorModel::commitIntoLastStep(const Change& change) {
    endLiveEdit();
    if (!history_.canUndo()) {
        commit(change);
        return;
    }
    auto next = normalisedChange(change);
    if (!next) return;
    history_.foldIntoLast(project_, *next);
    setProject(std::move(*next));
    projectDidChange();
}

bool EditorModel::undo() {
    // An open live edit is turned into a step first, so undo takes back that gesture and not the
    // step before it.
    endLiveEdit();
    auto restored = history_.undo(project_, {droppedFromDisk, importingFolders});
    if (!restored) return false;
    setProject(std::move(*restored));
    projectDidChange();
    return true;
}

bool EditorModel::redo() {
    endLiveEdit();
    auto next = history_.redo(project_, {droppedFromDisk, importingFolders});
    if (!next) return false;
    setProject(std::move(*next));
    projectDidChange();
    return true;
}

// An open live edit counts although history_ does not hold it yet: undo() records it before
// stepping back.
bool EditorModel::canUndo() const { return history_.canUndo() || liveSnapshot_.has_value(); }

bool EditorModel::canRedo() const { return history_.canRedo(); }

std::vector<MagicHistory::Entry> EditorModel::magicHistoryEntries() const {
    return project_.magicHistory ? project_.magicHistory->values() : std::vector<MagicHistory::Entry>{};
}

// Stores the request straight in the project, past history_: it makes no undo step, but the
// project is marked as changed.
void EditorModel::recordMagicRequest(std::string_view text, MagicAgentTab tab) {
    auto entries = MagicHistory::add(text, tab, magicHistoryEntries(), now());
    if (!entries) return;
    Project project = project_;
    project.magicHistory = SharedList<MagicHistory::Entry>(std::move(*entries));
    setProject(std::move(project));
    setIsDirty(true);
}

void EditorModel::clearHistory() { history_.clear(); }

// --- Live edits ----------------------------------------------------------------------------------

void EditorModel::liveEdit(bool autoEnd, const Change& change) {
    Project working = project_;
    change(working);
    if (working == project_) return;
    // Only the first change of a gesture takes the snapshot. The later ones keep it, so the whole
    // gesture ends as one step from the state before it.
    if (!liveSnapshot_) liveSnapshot_ = project_;
    setProject(std::move(working));
    keepRowsInPlace();
    setIsDirty(true);
    scheduleRebuild();
    // Stopping and starting again makes the delay count from the latest change. Without autoEnd
    // the timer stays off and the edit remains open until something ends or cancels it.
    liveTimer_->stop();
    if (autoEnd) liveTimer_->start(setup_.liveEditEndDelay);
}

void EditorModel::setLiveProject(Project project, bool autoEnd) {
    if (project == project_) return;
    if (!liveSnapshot_) liveSnapshot_ = project_;
    setProject(std::move(project));
    keepRowsInPlace();
    scheduleRebuild();
    liveTimer_->stop();
    if (autoEnd) liveTimer_->start(setup_.liveEditEndDelay);
}

// Fixes the state to return to before anything has changed. If nothing changes after it,
// endLiveEdit records no step.
void EditorModel::openLiveEdit() {
    if (!liveSnapshot_) liveSnapshot_ = project_;
}

void EditorModel::endLiveEdit() {
    liveTimer_->stop();
    if (!liveSnapshot_) return;
    emit liveEditWillEnd();
    if (!liveSnapshot_) return;  // the work that settled ended it
    Project snapshot = std::move(*liveSnapshot_);
    liveSnapshot_.reset();
    // A gesture that came back to where it began leaves no step.
    if (snapshot == project_) return;
    history_.record(std::move(snapshot), project_);
}

void EditorModel::cancelLiveEdit() {
    liveTimer_->stop();
    if (!liveSnapshot_) return;
    // The snapshot becomes the project again and nothing is recorded. carryLibrary gets it before
    // setProject, while project_ is still the edited project.
    Project snapshot = std::move(*liveSnapshot_);
    liveSnapshot_.reset();
    carryLibrary(snapshot);
    setProject(std::move(snapshot));
    keepRowsInPlace();
    scheduleRebuild();
}

bool EditorModel::liveTimerArmed() const { return liveTimer_->isActive(); }

}  // namespace lumivane
