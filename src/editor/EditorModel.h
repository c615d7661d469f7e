#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/Clock.h"
#include "editor/EditorSetup.h"
#include "editor/MediaPick.h"
#include "editor/TimelineViewState.h"
#include "editor/Tool.h"
#include "editor/UndoHistory.h"
#include "model/ColorGrade.h"
#include "model/Date.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"
#include "model/Result.h"

class QTimer;

namespace lumivane {

class AudioScrubber;
class EditorDialogs;
class MediaStore;
class MeterState;
class PlaybackEngine;
class Preferences;

// The one editor object: it holds the open project as a value, the editing state that views,
// commands and the tool server share, the undo history, and the long-lived services (timeline view
// state, frame clock, media store, meters, playback engine, audio scrubber). Views observe its
// signals and call its commands; nothing here needs a window.
//
// Every change the person can take back is a commit: the change is applied to a copy, the copy is
// normalised and, only when it differs, the old project becomes an undo step and the copy is
// published. Gestures publish their steps at once and become one undo step when they end. Every
// project change schedules a rebuild of the playing timeline, at most one per 30 ms.
//
// Published state: each published field has a getter, a setter and a signal that is emitted on
// every assignment (also of an equal value). Assigning the project stamps lastEdit; assigning the
// selection runs the selection rules; assigning a preference toggle writes the preference and runs
// its observer.
//
// Thread contract: main thread only, every member. Timers and delayed work are owned by the editor
// and do nothing once it is gone.
class EditorModel : public QObject {
    Q_OBJECT

public:
    using Change = std::function<void(Project&)>;
    using Path = std::filesystem::path;

    explicit EditorModel(EditorSetup setup = {}, QObject* parent = nullptr);
    ~EditorModel() override;

    // --- Services ---------------------------------------------------------------------------------
    TimelineViewState& view() { return *view_; }
    Clock& clock() { return *clock_; }
    MediaStore& media() { return *media_; }
    MeterState& meters() { return *meters_; }
    PlaybackEngine& engine() { return *engine_; }
    AudioScrubber& scrubber() { return *scrubber_; }
    Preferences& preferences() { return *preferences_; }
    EditorDialogs& dialogs() { return *dialogs_; }

    // --- Published state --------------------------------------------------------------------------
    const Project& project() const { return project_; }
    void setProject(Project project);
    const UuidSet& selection() const { return selection_; }
    void setSelection(UuidSet selection);
    const std::set<std::string>& captionSelection() const { return captionSelection_; }
    void setCaptionSelection(std::set<std::string> keys);
    bool captionsFocused() const { return captionsFocused_; }
    void setCaptionsFocused(bool value);
    const std::optional<std::string>& captionEditRequest() const { return captionEditRequest_; }
    void setCaptionEditRequest(std::optional<std::string> key);
    const UuidSet& mediaSelection() const { return mediaSelection_; }
    void setMediaSelection(UuidSet ids);
    const std::set<std::string>& folderSelection() const { return folderSelection_; }
    void setFolderSelection(std::set<std::string> paths);
    bool importDropHover() const { return importDropHover_; }
    void setImportDropHover(bool value);
    const std::vector<Uuid>& incomingFiles() const { return incomingFiles_; }
    void setIncomingFiles(std::vector<Uuid> ids);
    const UuidSet& incomingSelection() const { return incomingSelection_; }
    void setIncomingSelection(UuidSet ids);
    const std::optional<MediaReveal>& mediaReveal() const { return mediaReveal_; }
    void setMediaReveal(std::optional<MediaReveal> reveal);
    const std::optional<std::string>& mediaFolder() const { return mediaFolder_; }
    void setMediaFolder(std::optional<std::string> path);
    int importCount() const { return importCount_; }
    void setImportCount(int count);
    const std::optional<std::string>& importError() const { return importError_; }
    void setImportError(std::optional<std::string> message);
    Tool tool() const { return tool_; }
    void setTool(Tool tool);
    bool snapping() const { return snapping_; }
    void setSnapping(bool value);
    bool skimming() const { return skimming_; }      // preference "skimming"
    void setSkimming(bool value);
    bool thumbnails() const { return thumbnails_; }  // preference "thumbnails"
    void setThumbnails(bool value);
    bool audioScrub() const { return audioScrub_; }  // preference "audioScrub"
    void setAudioScrub(bool value);
    bool sticky() const { return sticky_; }          // preference "stickyEdges"
    void setSticky(bool value);
    const std::optional<Uuid>& editingMarker() const { return editingMarker_; }
    void setEditingMarker(std::optional<Uuid> id);
    bool showPlayheadTime() const { return showPlayheadTime_; }
    void setShowPlayheadTime(bool value);
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool value);
    const std::optional<Path>& fileURL() const { return fileURL_; }
    void setFileURL(std::optional<Path> url);
    bool isDirty() const { return isDirty_; }
    void setIsDirty(bool value);
    bool showExport() const { return showExport_; }
    void setShowExport(bool value);
    bool showAgents() const { return showAgents_; }
    void setShowAgents(bool value);
    bool loop() const { return loop_; }              // preference "loopPlayback"
    void setLoop(bool value);
    bool viewerOnly() const { return viewerOnly_; }
    void setViewerOnly(bool value);
    const std::vector<Path>& recentProjects() const { return recentProjects_; }
    // The copied colour grade: none when nothing was copied; a copied none is a clip without one.
    const std::optional<std::optional<ColorGrade>>& copiedGrade() const { return copiedGrade_; }
    void setCopiedGrade(std::optional<std::optional<ColorGrade>> grade);

    // --- Plain state, read and written by the editor's neighbours -------------------------------------
    double playhead = 0;                              // seconds
    std::optional<double> skimTime;                   // the skimmer's time; none when not skimming
    std::optional<std::pair<double, double>> lastScrubSound;  // (timeline time, host time) of a snippet
    std::vector<std::function<void()>> tickHandlers;  // run at the end of every tick, in order
    bool rebuildSuspended = false;                    // set while the agent show animates
    std::optional<MediaPick> mediaAnchor;
    UuidSet importingFolders;                         // media folders being imported
    std::set<std::string> pendingImports;             // file paths being imported
    bool syncingFolders = false;
    UuidSet droppedFromDisk;                          // assets whose files went away on disk
    std::set<std::string> unreadable;                 // file paths whose reading failed
    std::vector<Clip> clipboard;
    int transcriptVersion = 0;
    bool checkingDisk = false;

    // --- Document state ---------------------------------------------------------------------------
    Date lastEdit() const { return lastEdit_; }
    const std::optional<Project>& lastRecovered() const { return lastRecovered_; }
    // The autosave timer; none under "--selftest".
    const QTimer* autosaveTimer() const { return autosaveTimer_; }

    // --- The editor object --------------------------------------------------------------------------
    // Makes the project the open document: stops playback, ends a gesture, empties the history and
    // the clip and library selections, puts the playhead at 0, publishes the project with fileURL and
    // a clean state, fits the timeline, schedules a rebuild and opens the project's media.
    void load(Project project, std::optional<Path> fileURL, bool reportMissing);
    void select(UuidSet ids);
    void selectAll();
    void clearLibrarySelection();
    // Imports files into the project (importCount is raised while it runs); nothing for an empty
    // list. Folders are left to the library's folder import.
    void importURLs(std::vector<Path> urls, bool reveal, std::function<void()> completion = {});
    // Sets the export name and folder without an undo step; nothing when both are already stored.
    void setExportTarget(const std::string& name, const std::string& folder);
    // "Untitled", or the document file's name without its extension.
    std::string displayName() const;
    // Preference "autosave"; true unless it holds false.
    bool autosaveEnabled() const;
    static std::vector<Uuid> clipAssetIDs(const std::vector<Clip>& clips);

    // --- Commits, undo and redo -------------------------------------------------------------------
    void commit(const Change& change);
    // Folds the change into the most recent undo step (a commit when there is none).
    void commitIntoLastStep(const Change& change);
    void undo();
    void redo();
    // True with an undo entry, or while a gesture is pending.
    bool canUndo() const;
    bool canRedo() const;
    std::vector<MagicHistory::Entry> magicHistoryEntries() const;
    const UndoHistory& history() const { return history_; }
    // Empties the history (after a missing media file has been relinked).
    void clearHistory();

    // Frame settings. A size outside 16...8192 px fails with "Width and height are 16…8192.", a rate
    // off the standard list with "Frame rate must be 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 100,
    // 119.88 or 120."; nothing changes then. Callers that hold values into range do so first.
    Result<void> commitFrameSize(std::int64_t width, std::int64_t height);
    Result<void> commitFrameRate(double fps);
    // Match Sequence: one commit taking the video's size (held in range), its nearest standard rate,
    // and locking the settings; nothing for an asset that is not a video with a size.
    void matchSequence(const MediaAsset& asset);
    bool sequenceMatches(const MediaAsset& asset) const;

    // --- Live edits ---------------------------------------------------------------------------------
    // One step of a gesture: published at once, without an undo step; with autoEnd the gesture ends
    // by itself after a pause. A step that changes nothing is ignored.
    void liveEdit(bool autoEnd, const Change& change);
    // The gesture becomes one undo step (none when it came back to where it started).
    void endLiveEdit();
    // The project returns to where the gesture started.
    void cancelLiveEdit();
    const std::optional<Project>& liveSnapshot() const { return liveSnapshot_; }
    bool liveTimerArmed() const;

    // --- Rebuilds, transport and the tick --------------------------------------------------------
    void scheduleRebuild();
    void performRebuild();
    bool rebuildPending() const { return rebuildPending_; }
    double lastRebuild() const { return lastRebuild_; }
    // The bookkeeping every project change needs: selections pruned, track audibility, dirty, rows
    // kept in place, a rebuild.
    void projectDidChange();
    void play();
    void pause();
    // Exact seek; a time that is not finite is ignored.
    void seek(double time);
    // Follows a dragged time; a time that is not finite is ignored.
    void scrub(double time);
    // Shows a time under the pointer without moving the playhead; none ends skimming.
    void skim(std::optional<double> time);
    void scheduleSettle();
    // Once per display refresh.
    void tick();
    // The in/out range, else the whole timeline.
    TimeRange loopRange() const;
    void playbackDidEnd();
    void showPlayheadFrame();

    // --- Timeline view ------------------------------------------------------------------------------
    // Applies the limits to the given values (a missing one keeps the stored value, still limited).
    void setViewport(std::optional<double> pps = {}, std::optional<double> scrollX = {},
                     std::optional<double> scrollY = {}, std::optional<double> rowHeight = {});
    void clampViewport() { setViewport(); }
    void zoom(double targetPps);
    void zoomToFit();
    void fitRowsToView();
    void centreRows();
    double timelineContentHeight() const;
    double timelineRowsHeight() const;
    double timelineCanvasHeight() const;
    double minScrollY() const;
    // (largest scrollY, visible height)
    std::pair<double, double> maxScrollY() const;
    double centredScrollY() const;
    double verticalVisibleFraction() const;
    double minimumZoom() const;
    double maxScrollX() const;
    double lastRowsAbove() const { return lastRowsAbove_; }
    // (visible fraction, canvas height) with the row height at rowHeight.
    std::pair<double, double> verticalScrollMetrics(double rowHeight) const;
    // A y in row coordinates as (fixed points, rows).
    std::pair<double, double> rowUnits(double y) const;
    struct TimedWord {
        double start = 0;
        double end = 0;
        std::string text;
    };
    static std::vector<std::string> transcriptLines(const std::vector<TimedWord>& words);
    static std::vector<std::string> sceneTagLines(const std::vector<std::pair<std::string, double>>& tags);

    // --- Document life cycle ------------------------------------------------------------------------
    // Whether the open document may be replaced (or the program quit). May save or ask; never lets
    // unsaved changes go without asking when a save fails.
    bool canClose(bool quitting);
    void newDocument();
    void showOpenPanel();
    void open(const Path& url);
    void openRecent(const Path& url);
    void openFiles(const std::vector<Path>& urls);
    void save();
    void saveAs();
    // Writes the document to url; a failure is reported in importError and leaves the document as
    // it was.
    Result<void> saveTo(const Path& url);
    void showImportPanel();
    void autosave();
    void autosaveTick();
    static Path recoveryURL();
    void clearRecovery();
    void noteRecent(const Path& url);
    void restoreLastSession();
    // Moves media received from other applications into a "From Photos" folder beside the document.
    void adoptReceivedMedia(const Path& folder);

signals:
    void projectChanged();
    void selectionChanged();
    void captionSelectionChanged();
    void captionsFocusedChanged();
    void captionEditRequestChanged();
    void mediaSelectionChanged();
    void folderSelectionChanged();
    void importDropHoverChanged();
    void incomingFilesChanged();
    void incomingSelectionChanged();
    void mediaRevealChanged();
    void mediaFolderChanged();
    void importCountChanged();
    void importErrorChanged();
    void toolChanged();
    void snappingChanged();
    void skimmingChanged();
    void thumbnailsChanged();
    void audioScrubChanged();
    void stickyChanged();
    void editingMarkerChanged();
    void showPlayheadTimeChanged();
    void isPlayingChanged();
    void fileURLChanged();
    void isDirtyChanged();
    void showExportChanged();
    void showAgentsChanged();
    void loopChanged();
    void viewerOnlyChanged();
    void recentProjectsChanged();
    void copiedGradeChanged();

private:
    template <class T>
    void publish(T& field, T value, void (EditorModel::*signal)()) {
        field = std::move(value);
        emit(this->*signal)();
    }
    void setPreference(bool& field, bool value, const char* key, void (EditorModel::*signal)());
    void selectionDidSet(const UuidSet& old);
    std::optional<Project> normalisedChange(const Change& change) const;
    bool hasArgument(const char* argument) const;
    Date now() const;
    double hostTime() const;

    // Transport helpers.
    void engineSeek(double time, bool exact);
    double frameExact(double time) const;
    double playerTime() const;
    void settle();

    // Viewport helpers.
    double captionLaneHeight() const;
    double visibleHeight() const;
    double contentHeightAt(double rowHeight) const;
    double rowsHeightAt(double rowHeight) const;
    double canvasHeightAt(double rowHeight) const;

    // Document helpers.
    void autosaveNow(bool retryNow);
    Result<void> writeDocument(const Path& url, bool report);
    bool writeRecovery();
    void removeRecoveryFile();
    void setLastSession(const std::string& value);
    void removeLastSession();
    bool changesAreKept() const;
    bool askToSave();
    struct ImportJob;
    void performImport(std::vector<Path> urls, std::function<void()> completion);
    void importNext(std::shared_ptr<ImportJob> job);
    void openProjectMedia(const Project& project);

    EditorSetup setup_;
    Preferences* preferences_;
    std::shared_ptr<EditorDialogs> dialogs_;
    std::vector<std::string> arguments_;

    Project project_;
    UuidSet selection_;
    std::set<std::string> captionSelection_;
    bool captionsFocused_ = false;
    std::optional<std::string> captionEditRequest_;
    UuidSet mediaSelection_;
    std::set<std::string> folderSelection_;
    bool importDropHover_ = false;
    std::vector<Uuid> incomingFiles_;
    UuidSet incomingSelection_;
    std::optional<MediaReveal> mediaReveal_;
    std::optional<std::string> mediaFolder_;
    int importCount_ = 0;
    std::optional<std::string> importError_;
    Tool tool_ = Tool::move;
    bool snapping_ = true;
    bool skimming_ = true;
    bool thumbnails_ = true;
    bool audioScrub_ = false;
    bool sticky_ = false;
    std::optional<Uuid> editingMarker_;
    bool showPlayheadTime_ = false;
    bool isPlaying_ = false;
    std::optional<Path> fileURL_;
    bool isDirty_ = false;
    bool showExport_ = false;
    bool showAgents_ = false;
    bool loop_ = false;
    bool viewerOnly_ = false;
    std::vector<Path> recentProjects_;
    std::optional<std::optional<ColorGrade>> copiedGrade_;

    Date lastEdit_;
    std::optional<Project> lastRecovered_;
    bool lastRecoveryWritten_ = false;  // the last recovery write reached the disk
    bool autosaveFailing_ = false;      // in-place autosaves fail; reported once
    double autosaveRetryDelay_ = 0;     // seconds after a failure before the next in-place attempt
    Date autosaveRetryAt_;
    QTimer* autosaveTimer_ = nullptr;

    UndoHistory history_;
    std::optional<Project> liveSnapshot_;
    QTimer* liveTimer_ = nullptr;
    bool rebuildPending_ = false;
    double lastRebuild_ = 0;
    QTimer* settleTimer_ = nullptr;
    double lastRowsAbove_ = 0;

    std::unique_ptr<AudioScrubber> scrubber_;
    std::unique_ptr<TimelineViewState> view_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<MediaStore> media_;
    std::unique_ptr<MeterState> meters_;
    std::unique_ptr<PlaybackEngine> engine_;
};

}  // namespace lumivane
