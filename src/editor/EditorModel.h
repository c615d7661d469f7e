#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "editor/Clock.h"
#include "editor/SourcePreviewState.h"
#include "editor/DragPayload.h"
#include "editor/EditorSetup.h"
#include "editor/MediaPick.h"
#include "editor/TimelineViewState.h"
#include "editor/Tool.h"
#include "editor/UndoHistory.h"
#include "media/FileStamp.h"
#include "model/ColorGrade.h"
#include "model/Date.h"
#include "model/MagicAgentKinds.h"
#include "model/MagicPlan.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"
#include "model/Retime.h"
#include "model/Result.h"
#include "platform/audio/HostClock.h"
#include "platform/dispatch/MainTask.h"

class QTimer;
class QWidget;

namespace lumivane {

class AudioScrubber;
class FilePromise;
struct IncomingDrop;
class EditorDialogs;
class ExportQueue;
class LaunchRoutine;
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
    ExportQueue& exports() { return *exports_; }
    SourcePreviewState& sourcePreview() { return *sourcePreview_; }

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
    // Empties the Open Recent list (and its preference).
    void clearRecentProjects();
    // The copied colour grade: none when nothing was copied; a copied none is a clip without one.
    const std::optional<std::optional<ColorGrade>>& copiedGrade() const { return copiedGrade_; }
    void setCopiedGrade(std::optional<std::optional<ColorGrade>> grade);

    // --- Plain state, read and written by the editor's neighbours -------------------------------------
    double playhead = 0;                              // seconds
    std::optional<double> skimTime;                   // the skimmer's time; none when not skimming
    std::optional<std::pair<double, double>> lastScrubSound;  // (timeline time, host time) of a snippet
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
    // While a scripted run's switch chain runs, autosave never writes the opened document and its
    // changes are let go with the run (a run started with "--open" never touches the person's recovery
    // file); the launch routine sets it for the length of the chain.
    bool scriptedRun() const { return scriptedRun_; }
    void setScriptedRun(bool value) { scriptedRun_ = value; }

    // The process's command line as the editor was made with it.
    const std::vector<std::string>& arguments() const { return arguments_; }
    // The launch routine; none unless the editor was made with launch hooks.
    LaunchRoutine* launchRoutine() const { return launch_.get(); }

    // --- The editor object --------------------------------------------------------------------------
    // Makes the project the open document: stops playback, ends a gesture, empties the history and
    // the clip and library selections, puts the playhead at 0, publishes the project with fileURL and
    // a clean state, fits the timeline, schedules a rebuild and starts opening the project's media
    // (openProjectMedia; with reportMissing, missing media is reported when that is done).
    void load(Project project, std::optional<Path> fileURL, bool reportMissing);
    // Counts the documents load() has made the open one, so that late work (a file drop's import) can
    // tell whether the document it began in is still open.
    std::uint64_t documentLoads() const { return documentLoads_; }
    void select(UuidSet ids);
    void selectAll();
    void clearLibrarySelection();
    // Sets the export name and folder without an undo step; nothing when both are already stored.
    void setExportTarget(const std::string& name, const std::string& folder);
    // "Untitled", or the document file's name without its extension.
    std::string displayName() const;
    // Preference "autosave"; true unless it holds false.
    bool autosaveEnabled() const;
    static std::vector<Uuid> clipAssetIDs(const std::vector<Clip>& clips);

    // --- Media library -------------------------------------------------------------------------------
    // The library's upkeep writes the project directly (no undo step, no normalisation) and stamps
    // lastEdit; only the fits of clips to shorter media, "Match" and deletions are commits. Its
    // asynchronous runs are the editor's own tasks (tasks()): they suspend only while the media store,
    // a disk walk or a pause works, and look every asset up again by id after each wait.

    using ImportCompletion = std::function<void(std::vector<MediaAsset>)>;
    // Imports files and folders: adds 1 to importCount and starts performImport; its completion gets the
    // assets the run imported or found in the library, in order. Nothing for an empty list.
    void importURLs(std::vector<Path> urls, bool reveal, ImportCompletion completion = {});
    // One import run; its starter has added 1 to importCount, which the run gives back. Every folder
    // no followed folder covers becomes one; its media files and the other items are read several at a
    // time but settled in the order found, the assets read by then joining the project together as one
    // change. Failures are reported in importError. With reveal, the first new video may offer to match
    // the sequence and the library shows what came in.
    MainTask<std::vector<MediaAsset>> performImport(std::vector<Path> urls, bool reveal);
    // How many files of one import run are read at once at most, counted from the first not settled.
    static constexpr std::size_t importsInFlight = 16;
    struct AdoptedFolder {
        std::optional<MediaFolder> folder;  // the new followed folder
        bool alreadyFollowed = false;       // a followed folder covers the path already
    };
    // Takes the path and what lies in or around it off the hidden media and follows the folder, unless a
    // followed folder covers it; a new folder replaces the followed folders inside it.
    AdoptedFolder adoptFolder(const std::string& path);
    // The first video brought into a project whose settings are not locked yet locks them and, when its
    // size or rate differs, asks whether the sequence should take them ("Match" is one undo step).
    void offerMatchSequence(const MediaAsset& asset);
    // Opens the library at what an import brought in and selects it (nothing while a mouse button is down).
    void revealImported(const std::vector<MediaAsset>& assets, const std::vector<MediaFolder>& newFolders,
                        const std::optional<std::string>& followedFolder);

    // Reads the assets' files again in place (keeping id, name and relative path, with new bookmarks).
    MainTask<void> reimportAssets(UuidSet ids);
    // Points the asset at index (of the current project) at a new path with a new bookmark.
    void repointAsset(std::size_t index, const std::string& path);
    // One commit fitting the clips of the asset to its media's length (clips are shortened, never lengthened).
    void commitFitToMedia(const Uuid& asset);

    // Assets whose file (the converted copy when there is one) is not on disk, in library order.
    std::vector<MediaAsset> missingAssets() const;
    // One alert about what is missing: a missing followed folder first, else the missing files.
    void showMissingMediaAlert();
    // Asks for the asset's file; a file found relinks it (and its folder and neighbours). With again, the
    // next missing file is asked for after each success.
    void locateFile(const Uuid& asset, bool again);
    // Points the asset at the located file, and with it its missing followed folder and the missing
    // files beside the located one; empties the undo history. False when the file can't stand in for it.
    MainTask<bool> relinkAsset(Uuid asset, Path url);
    void locateFolder(const Uuid& folder);
    // Moves a followed folder, and everything recorded in it, to its new place, then reads the moved
    // files again and follows the folder. Keeps the undo history.
    MainTask<void> relinkFolder(std::string oldPath, std::string newPath);

    // After a project became the open document: opens its media, follows its folders and, with
    // showAlert, reports missing media.
    MainTask<void> openProjectMedia(Project project, bool showAlert, std::set<std::string> received);
    // The application became active: files changed meanwhile are reloaded once they hold still (one
    // check at a time) and followed folders are brought up to date.
    void applicationDidBecomeActive();
    // Calls applicationDidBecomeActive whenever the application becomes active.
    void followApplicationState();
    MainTask<void> checkMediaOnDisk();
    // Reads the assets' files again; media that became shorter shortens its clips in one undo step.
    MainTask<void> reloadFromDisk(UuidSet ids);
    MainTask<void> reloadFolderFromDisk(std::string folder);
    bool scrubFramesReady(const UuidSet& ids) const;

    // Folder following: moved and renamed folders and files (not into the Trash), files replaced under
    // another extension, files gone from followed folders (dropped when unused) and new files there.
    MainTask<void> syncMediaFolders();
    // A missing file whose folder holds exactly one media file of the same name with another extension
    // takes that file (clip.mov gone, CLIP.mp4 there).
    MainTask<void> adoptReplacedFiles();
    // When the library's open folder has left the tree: the nearest folder above it that still holds
    // media, else the top level.
    void openFolderFallback();

    // Library picks. A click on a library item: a plain click picks it alone, Ctrl toggles it, Shift
    // picks the run of order (the library's display order) between the anchor and it, replacing the
    // picks; Shift without a usable anchor acts as a click (or as Ctrl with Ctrl held). The timeline's
    // clip selection is emptied and a focused text field gives up the keyboard (releaseTextFocus).
    void pickMedia(const MediaPick& item, const std::vector<MediaPick>& order);
    // The item is among the library's picks.
    bool mediaPicked(const MediaPick& item) const;
    // The same with the keys given rather than read.
    void pickMedia(const MediaPick& item, const std::vector<MediaPick>& order, Qt::KeyboardModifiers held);
    // A press on a library item picks as a click does, except that a plain press (neither Shift nor Ctrl
    // held) on an item already picked keeps the picks, so that a drag from it carries them all. True
    // then: the press that ends without a drag narrows the picks to the item, with pickMedia and no keys.
    bool pressMedia(const MediaPick& item, const std::vector<MediaPick>& order);
    // Set by the main window: takes the keyboard focus from a text field that holds it.
    std::function<void()> releaseTextFocus;
    // The change behind deleting library items, on a project value: picked followed folders go, picked
    // sub-folders and picked files inside followed folders become hidden, the removed assets leave with
    // their clips, and folders left empty are pruned (those in keepFolders excepted).
    static void removeAssets(Project& project, const std::set<std::string>& folderPaths, const UuidSet& pickedAssets,
                             const UuidSet& removedAssets, const UuidSet& keepFolders);
    // Deletes the assets and folders from the library, with the clips that use them, as one undo step,
    // after a confirmation when clips use them. Only folders without media: removed at once, no undo
    // step. Files on disk are never touched.
    void deletePickedMedia(const UuidSet& assets, const std::set<std::string>& folders);
    void deleteFolder(const std::string& path);

    // The picture of the open project at time (the playhead when none), rendered from a copy.
    MainTask<std::optional<QImage>> frameImage(std::optional<double> time = std::nullopt);
    // The picture of the project at time (clamped into the timeline, to its last frame at most), at most
    // 640 pixels on the long side and never enlarged; none when nothing can be drawn. The timeline built
    // for it is used again while the project, its media and the transcripts are unchanged.
    MainTask<std::optional<QImage>> renderFrameImage(Project project, double time);

    // Files other applications promise (a drop of image data counts as one). Each drop lists one
    // incoming item per expected file at once, stages what arrives, moves each file into
    // receiveDestination() under a free name and imports it; the failures are reported once, when the
    // drop ends. A drop holds 1 of importCount while open and ends at the latest after the time-out.
    Path receiveDestination() const;
    void receivePromisedFiles(std::vector<std::shared_ptr<FilePromise>> promises);
    void receivePromisedFile(std::optional<Path> url, const std::shared_ptr<IncomingDrop>& drop);
    void finishIncomingItem(std::optional<Uuid> item, const std::shared_ptr<IncomingDrop>& drop);
    void finishIncoming(const Uuid& drop, const Path& staging, int failures);
    void expireIncomingDrop(const std::shared_ptr<IncomingDrop>& drop);
    // Incoming items leave the library; as many of their drop's next arrivals are discarded.
    void cancelIncoming(const UuidSet& ids);
    // The received files there now (their normalised paths).
    std::set<std::string> receivedFiles() const;
    // After a project opened: of the received files that were there when it began to open (`present`),
    // those that neither it nor the recovery file uses go to the Trash; files received while it opened
    // stay. The staging folders of drops no longer open are removed.
    void clearIncomingStaging(const std::set<std::string>& present);
    std::map<Uuid, Uuid> incomingDrop;    // incoming item -> its drop
    std::map<Uuid, int> incomingCancels;  // drop -> cancelled items whose files are still to come

    // The editor's own asynchronous runs; they end with the editor at the latest.
    MainTaskScope& tasks() { return tasks_; }

    // --- Commits, undo and redo -------------------------------------------------------------------
    void commit(const Change& change);
    // Folds the change into the most recent undo step (a commit when there is none).
    void commitIntoLastStep(const Change& change);
    // Each ends a pending live edit first (what plays into it lands), then takes back (restores) one
    // step; false when there was none to take back (restore).
    bool undo();
    bool redo();
    // True with an undo entry, or while a gesture is pending.
    bool canUndo() const;
    bool canRedo() const;
    std::vector<MagicHistory::Entry> magicHistoryEntries() const;
    // Remembers a request sent from the assistant's tab in the project's history (MagicHistory::add).
    // Not a commit: no undo step; the document becomes dirty so that autosave writes it. A blank
    // request changes nothing.
    void recordMagicRequest(std::string_view text, MagicAgentTab tab);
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
    // The project becomes the current one as a live edit, without an undo step and without marking the
    // document changed (the agent show opens one on the plan's base): the project from before becomes the
    // live snapshot unless a live edit is already pending; the last-edit time is stamped and a rebuild
    // scheduled. Nothing when the project equals the current one.
    void setLiveProject(Project project, bool autoEnd);
    // A live edit is pending from here on, even before anything has changed: the current project becomes
    // the live snapshot unless one is pending. Work that plays into the live project over time (an agent
    // show, whose first frames may change nothing) opens it at its start, so that whatever changes the
    // project meanwhile ends it through endLiveEdit and is not played over by the work's next step.
    void openLiveEdit();
    // The gesture becomes one undo step (none when it came back to where it started). Whatever plays into
    // the live project (an assistant show) lands first, told by liveEditWillEnd: every commit, undo, redo
    // and change of document ends a pending live edit through here.
    void endLiveEdit();
    // The project returns to where the gesture started, keeping the library as it is now (media imported,
    // folders followed and requests made meanwhile stay).
    void cancelLiveEdit();
    // One step of a range-edge drag: the in point (isIn) or out point becomes t, as a live edit. The other
    // edge is not consulted, so the two may cross; readers take the range through inOutRange, which orders it.
    void setRangeEdgeLive(bool isIn, double t);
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
    // The viewer's picture area in device pixels: the timeline is drawn at that size (never above the
    // engine's own limit), so that playing draws no pixel the viewer doesn't show.
    void setViewerPixels(int width, int height);
    // Flips viewerOnly and has the main window enter or leave the full-screen viewer (nothing without a
    // main window). When not playing, 0.3 s later a pending hand-off is completed, the sound stopped
    // when the player still runs, and the engine seeks exactly to the playhead.
    void toggleViewerOnly();
    // The main window's full-screen viewer: entered and left with the window toggleViewerOnly found. Set
    // by the main window; empty ones do nothing.
    std::function<void(QWidget*)> enterViewerFullScreen;
    std::function<void(QWidget*)> exitViewerFullScreen;
    // The viewer's window left full screen by the window system (its own key, or a message to it)
    // while the full-screen viewer is on: viewerOnly goes off and the window leaves the viewer, as if it
    // had been switched off. Nothing for other windows or with the viewer off. The editor watches the
    // state of the viewer's window while the viewer is on; the window counts as having left once it is
    // still out of full screen fullScreenExitSettle after the change.
    void fullScreenDidExit(QWidget* window);
    // Handlers run at the end of every tick, in the order they were added. A view that follows the
    // playhead adds one and removes it by its id when it goes; a handler may remove itself (or another)
    // while the tick runs, and a removed one is not run again.
    using TickHandlerID = std::uint64_t;
    TickHandlerID addTickHandler(std::function<void()> handler);
    void removeTickHandler(TickHandlerID id);
    std::size_t tickHandlerCount() const { return tickHandlers_.size(); }
    // Monotonic seconds on the editor's host clock (the media clock that snippets are timed by).
    double hostTime() const;
    // The in/out range, else the whole timeline.
    TimeRange loopRange() const;
    void playbackDidEnd();
    void showPlayheadFrame();
    // Once per editor, when playback starts on the silent output that stands in for a missing sound
    // device: an alert saying so, shown after the play command returns (playback goes on in silence).
    void warnOfSilentOutput();

    // --- Timeline view ------------------------------------------------------------------------------
    // Applies the limits to the given values (a missing one keeps the stored value, still limited; one
    // that is not finite counts as missing).
    void setViewport(std::optional<double> pps = {}, std::optional<double> scrollX = {},
                     std::optional<double> scrollY = {}, std::optional<double> rowHeight = {});
    void clampViewport() { setViewport(); }
    // After the project changed, through a commit, an undo or redo, or a live edit (an agent's show among
    // them): when the height above the divider changed (a caption lane or a video track came or went),
    // scrolls by as much within the limits, so the rows stay where they are on screen. False when the
    // height is as it was (nothing is done then).
    bool keepRowsInPlace();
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
    // Opens a project file (by path, from the Open panel, Open Recent, files handed to the program).
    // When the recovery file holds unsaved changes of this same document and is not older than the file,
    // they are loaded over it, still unsaved, as the launch's session restore does.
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
    // On a termination signal: saves in place, or else keeps the changes in the recovery file; never asks.
    void autosaveForSignal();
    void autosaveTick();
    static Path recoveryURL();
    // The project of the recovery file, or none. A recovery file that can't be read is put aside in its
    // folder under a dated name ("Untitled unreadable 2024-05-01 10.20.30.lumi") and the reason logged,
    // so that a damaged file neither stops a launch nor is lost to the next autosave.
    std::optional<Project> readRecovery();
    void clearRecovery();
    void noteRecent(const Path& url);
    void restoreLastSession();
    // Removes the partial files that killed exports left where this project's exports go: its export
    // folder and the document's folder, and with `defaultFolders` also where an untitled project's
    // exports go (the Desktop, the Videos folder, else the home folder). Loading a project does the
    // first; the application's start the second. The folders are read on a worker (a task of tasks()):
    // they are a person's own and may hold a great many files.
    void removeExportLeftovers(bool defaultFolders);
    // Moves media received from other applications into a "From Photos" folder beside the document.
    void adoptReceivedMedia(const Path& folder);

    // --- Editing commands and their commits ---------------------------------------------------------
    // Each command makes at most one commit and copes with any state: keyboard shortcuts call them
    // without the menus' enable checks, and a command that finds nothing to act on does nothing.
    // Clips on locked tracks are left alone by every command.
    void splitAtPlayhead();
    void addDissolve();
    bool canAddDissolve() const;
    void evenOutAudioLevels();
    // Unlinks the selected clips (with their partners) that are not on locked tracks.
    void detachAudio();
    bool canDetachAudio() const;
    void freezeFrame(double length = 2);
    bool canFreezeFrame() const;
    void reverse();
    bool canReverse() const;
    void copyGrade();
    void pasteGrade();
    bool canCopyGrade() const;
    bool canPasteGrade() const;
    // The asset of the first selected video clip, when the project has it with a width.
    std::optional<MediaAsset> matchSequenceSource() const;
    // Picks the asset of the clip (or of revealTarget) in the library and asks the library to show it.
    void revealInMedia(std::optional<Uuid> clipID = std::nullopt);
    std::optional<MediaAsset> revealTarget() const;
    // Incoming files are cancelled; picked library items are deleted after confirmation; otherwise the
    // selected clips (or the picked caption blocks) are deleted, closing the space with ripple.
    void deleteSelection(bool ripple);
    bool canDelete() const;
    // Pauses, removes the span between the playhead and the nearest edge of the clips under it on the
    // tracks concerned, and resumes playback when it was playing.
    void rippleTrimToPlayhead(bool start);
    bool canRippleTrim() const;  // either plan exists
    void toggleCaptions();
    // The captions command's title ("Remove Captions" when selected clips are captioned, else "Add
    // Captions") and whether the selection has anything to caption, worked out together.
    struct CaptionsCommand {
        std::string title;
        bool enabled = false;
    };
    CaptionsCommand captionsCommand() const;
    std::string captionsCommandTitle() const;
    bool canToggleCaptions() const;
    // Captions the given clips (default: the selection; all speech clips when none or all are given);
    // the number of clips captioned, 0 when nothing could be.
    int addCaptions(std::optional<UuidSet> ids = std::nullopt);
    void clearInOut();
    // Set In and Set Out at the playhead rounded to the nearest frame (halves away from zero).
    void setInAtPlayhead();
    void setOutAtPlayhead();
    void zoomBy(double factor);
    // Zoom In and Zoom Out: the timeline's pixels per second times 1.4, or divided by it.
    void zoomIn();
    void zoomOut();

    // Targets and plans.
    std::vector<Clip> gradeableSelection() const;
    std::optional<Clip> freezeTarget() const;
    std::optional<Clip> dissolveTarget() const;
    std::vector<Uuid> gapTracks() const;
    bool clipExists(const Uuid& id) const;
    struct RippleTrimPlan {
        double from = 0;
        double to = 0;
        UuidSet tracks;
    };
    std::optional<RippleTrimPlan> rippleTrimPlan(bool start) const;
    // Gain in dB per clip that brings its measured level to the target (-20 dB, or with trackAware the
    // median level, peaks kept under -1 dB); clips without a waveform are left out.
    std::map<Uuid, double> levelGains(const std::vector<Clip>& clips, bool trackAware);

    // Clip operations that commit on their own.
    void deleteTimelineSelection(bool ripple);
    // The timeline's blade: the clip and its partners, those on locked tracks left alone.
    void bladeClip(const Uuid& id, double t);
    void setSpeed(double speed);
    void resetSpeedAndVolume(const UuidSet& gainIDs);
    // Seeks to where the clip's zoom move is fully in, unless playing or already there.
    void revealZoom(const Uuid& id);
    void deleteGap(const Uuid& track, double time);
    void deleteTrack(const Uuid& track);
    void setDucking(const Uuid& track, std::optional<Uuid> source, std::optional<double> depth);

    // Commit entries: one commit each, with the change named.
    using ClipSetOperation = std::function<void(Project&, const UuidSet&)>;
    void commitClipGains(const std::map<Uuid, double>& gains);
    void commitReverse(const UuidSet& ids, bool reversed);
    void commitPasteGrade(const UuidSet& ids, const std::optional<ColorGrade>& grade);
    // One commit of removeAssets for the picked assets and folders (the assets under the folders too).
    void commitRemoveAssets(const UuidSet& assets, const std::set<std::string>& folders);
    void commitDeleteClips(const UuidSet& ids, bool ripple);
    void commitRippleTrim(const UuidSet& tracks, double from, double to);
    void closeAllGaps(const std::vector<Uuid>& tracks);
    void addTrack(TrackKind kind);
    void addTrackOfKind(TrackKind kind) { addTrack(kind); }
    void commitSetIn(double t);
    void commitSetOut(double t);
    void commitClearInOut();
    void commitSplit(const UuidSet& ids, double t);
    void commitPlaybackReset(const UuidSet& ids, bool ripple, const UuidSet& gainIDs);
    void commitSpeed(const UuidSet& ids, bool ripple, double speed);
    void commitRemoveRamp(const UuidSet& ids, bool ripple);
    void commitSetRamp(const UuidSet& ids, bool ripple, const RampSetting& ramp);
    void commitLinkedRamp(const UuidSet& ids, const RampSetting& ramp, bool ripple);
    // One grade control's value on each clip (from the neutral grade when it has none); a grade that
    // then changes nothing is removed.
    void commitGradeValue(const UuidSet& ids, const std::function<void(ColorGrade&, double)>& control, double value);
    void commitClipOperation(const UuidSet& ids, const ClipSetOperation& operation);
    void commitRemoveCaptions(const UuidSet& ids);
    void commitAddCaptions(const UuidSet& ids);
    void commitFadeInCurve(const UuidSet& ids, FadeCurve curve);
    void commitFadeOutCurve(const UuidSet& ids, FadeCurve curve);
    void commitClipChange(const Change& change) { commit(change); }
    void commitResetTransform(const UuidSet& ids);
    // The end of a timeline drag: the clips take their new values and cover what they now overlap.
    void commitDrag(const ClipMap& moved);
    void commitRemoveFades(const UuidSet& ids);
    // Starts from the plan's base and applies its tasks; media, folders and the request history stay as
    // they are now, as with undo.
    void commitMagicPlan(const MagicPlan& plan);
    // Gives `project` the library of the current project: its media (as they are now, and those imported
    // since), folders, hidden media and request history.
    void carryLibrary(Project& project) const;
    // Whether the project was edited since it was `base`, apart from what carryLibrary carries: work
    // planned on `base` would undo that edit.
    bool editedSince(const Project& base) const;
    void commitMagicEdits(const std::vector<MagicEdit>& edits);
    void commitMagicTasks(const MagicPlan& plan);
    // Scripted runs and the self-test.
    void commitScriptedRange(double duration);
    void commitTrackMute(bool muted);
    // Each listed clip to the second track of its kind, or 0.5 s later (without "--handoff-track");
    // nothing for a clip whose kind has fewer than two tracks.
    void commitHandoffMove(const std::vector<Uuid>& ids);
    void commitTestWidth();
    void commitRemoveAllClips();

    // --- Clipboard, drags, captions and markers ------------------------------------------------------
    // Clipboard and insertion. The clipboard (the plain field above) holds copied clips in project
    // order, the earliest at 0; it is the editor's own, kept across document loads, never the system's.

    // The selected clips with their linked partners, without those on locked tracks, in project order.
    std::vector<Clip> copyableSelection() const;
    // Whether copyableSelection() holds anything (without copying it).
    bool hasCopyableSelection() const;
    // The length of a new clip for the payload: a video or audio asset's duration floored to whole
    // frames (at least one frame); 5 s for text, solids, still images and assets the project lacks.
    double payloadLength(const DragPayload& payload) const;
    // Copies of the templates: new ids, starts moved by offset, links renewed within the batch (copies
    // of a linked pair are linked to each other only), and moved off missing or locked tracks to the
    // first unlocked track of their kind (a pending new track when there is none).
    std::vector<Clip> placeCopies(const std::vector<Clip>& templates, double offset) const;
    Clip placeCopy(const Clip& templ, std::map<Uuid, Uuid>& links, double offset) const;
    // Copy: the copyable selection into the clipboard; nothing when it is empty.
    void copyClips();
    // Cut: Copy, then the copied clips leave the timeline in one undo step.
    void cutClips();
    // Paste: the clipboard's copies from the playhead, as one undo step, selected; the playhead goes to
    // their end. Copies whose media is not in the project are left out.
    void pasteClips();
    // Duplicate: copies of the copyable selection right after its end, selected.
    void duplicate();
    // Add Text, Add Solid, or a library asset at the playhead, selected.
    void addAtPlayhead(const DragPayload& payload);
    // New clips for the payload at time on the given tracks (placeholder ids make tracks on insertion);
    // none for an asset the project does not hold. A video with sound gives a linked picture and sound.
    std::vector<Clip> makeClips(const DragPayload& payload, const Uuid& videoTrack, const Uuid& audioTrack,
                                double time) const;
    // One undo step that adds the clips over whatever they cover; they become the selection.
    void insertClips(const std::vector<Clip>& clips);
    void commitInsertClips(const std::vector<Clip>& clips);
    // Adds the default zoom move to a video, image or solid clip and shows where it is fully in, or
    // takes the clip's zoom move away; one undo step. Clips on locked tracks are left alone.
    void toggleZoom(const Uuid& id);

    // Drags. The library sets the payload when its drag begins and every drag's end clears it; drops
    // from this program fall back on it when their drag string names nothing.
    std::optional<DragPayload> dragPayload;
    void beginDrag(const DragPayload& payload);
    void endDrag();
    // The drag string of a library drag of an asset: every picked asset (project order) when the
    // dragged one is picked among several picked library items, else the dragged asset alone.
    std::string assetDragString(const Uuid& dragged) const;

    // Caption lane. Picking blocks unpicks clips; focusing the lane unpicks both.
    void selectCaptions(std::set<std::string> keys);
    void clearCaptionSelection();
    void focusCaptions();
    // Delete on picked caption blocks: their words are left out of the captions, one undo step.
    void deleteSelectedCaptions();
    // Captions off for the caption targets of the clips (the selection by default), in one undo step;
    // clips on locked tracks keep theirs.
    void removeCaptions(std::optional<UuidSet> ids = std::nullopt);
    bool anyTargetCaptioned(const UuidSet& ids) const;
    // A transcript that the shown captions need is still to come: a captioned clip's media is still being
    // opened (its transcript is looked for once it is), or its transcript is waiting or being made. False
    // once every captioned clip's transcript is known, failed, or cannot come (missing media, no sound).
    bool captionsTranscribing() const;
    // Typing in a caption block: a live edit (one undo step when the typing ends); blank text is ignored.
    void editCaptionText(const CaptionBlock& block, const std::string& text);
    // A caption style change, live or as one commit; nothing without a caption track.
    void setCaptionStyle(bool live, bool autoEnd, const std::function<void(CaptionStyle&)>& change);
    // The project's caption blocks, cached under the captioned clips, the fixes and transcriptVersion
    // (raised whenever the transcript store's states change).
    const std::vector<CaptionBlock>& captionBlocks();
    // Makes the caption blocks of a project from the media's transcripts (by default from the media store
    // and the shared transcript store; tests hand in their own). Without it there are no blocks.
    std::function<std::vector<CaptionBlock>(const Project&, MediaStore&)> captionBlockMaker;
    struct CaptionCache {
        std::size_t key = 0;
        std::vector<CaptionBlock> blocks;
    };
    std::optional<CaptionCache> captionCache;
    void commitClearCaptionText(const std::vector<CaptionBlock>& blocks);
    void commitCaptionStyle(const std::function<void(CaptionStyle&)>& change);
    void commitCaptionsHidden(bool hidden);
    void commitRemoveAllCaptions();

    // Markers. The first three change a project value (inside a commit or live edit); an id that names
    // no marker changes nothing, and an emptied list becomes absent.
    static void updateMarker(Project& project, const Uuid& id, const std::function<void(Marker&)>& change);
    static void renameMarkerIn(Project& project, const Uuid& id, const std::string& name);
    static void removeMarker(Project& project, const Uuid& id);
    // Closes the marker's panel when it is open and deletes the marker in one undo step.
    void deleteMarker(const Uuid& id);
    // Add Marker: a yellow "Marker n" at the frame-rounded playhead, or opens the marker already there.
    void addMarker();
    void clearAllMarkers();
    void commitClearMarkers();

signals:
    void projectChanged();
    // The open document is about to be closed or replaced (the close check, load: open, new, restore).
    // Work that edits the live project settles here, before anything is saved or replaced.
    void documentWillChange();
    // A pending live edit is about to end because something else changes the project (a commit, undo,
    // redo, a change of document). Work that plays into the live project settles here.
    void liveEditWillEnd();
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
    // What the captions are made from moved on: a transcript's state changed (one arrived, failed, began),
    // or a captioned clip's sound opened. The caption blocks and captionsTranscribing may read otherwise.
    void transcriptsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Watches `window`'s state changes for fullScreenDidExit (none: stops watching).
    void watchViewerWindow(QWidget* window);
    // After transcriptsChanged's causes: the blocks are made again, the build follows, the views hear of it.
    void transcriptsDidChange();
    template <class T>
    void publish(T& field, T value, void (EditorModel::*signal)()) {
        field = std::move(value);
        emit(this->*signal)();
    }
    void setPreference(bool& field, bool value, const char* key, void (EditorModel::*signal)());
    void selectionDidSet(const UuidSet& old);
    std::optional<Project> normalisedChange(const Change& change) const;
    // Cuts titles longer than a title keeps (longestTitleText), and says so on standard error: every
    // project the editor takes passes here, so that no view, tool or frame works on more.
    static void keepTitlesWithinLimit(Project& project);
    bool hasArgument(const char* argument) const;
    Date now() const;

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
    enum class RecoveryAge { any, notOlderThanFile };
    bool restoreRecoveryOf(const Path& file, RecoveryAge age);
    bool recoveryBelongsHere() const;
    // False in a run started with "--open": the recovery file and its preferences are the person's.
    bool usesRecoveryFile() const;
    void removeRecoveryFile();
    void setLastSession(const std::string& value);
    void removeLastSession();
    bool changesAreKept() const;
    bool askToSave();

    // Library helpers.
    std::optional<std::size_t> assetIndex(const Uuid& id) const;
    MainTask<std::optional<MediaAsset>> importMediaFile(std::string path, std::optional<MediaAsset> replacing);
    struct ImportedFiles {
        std::vector<MediaAsset> assets;   // imported or found in the library, in the order of the files
        std::vector<std::string> failed;  // names of the files that could not be imported
    };
    // The file stage of performImport: every file settled (found in the library, imported or failed) in
    // order, one off importCount each. A file another run is importing is settled only once that run has
    // settled it, after this run's own files: it then takes its place in the result, or among the failures.
    MainTask<ImportedFiles> importFiles(std::vector<std::string> files, bool reveal);
    // Ends once no path of the list is in pendingImports.
    MainTask<void> importsSettled(std::vector<std::string> paths);
    // The opening's check of files that changed while the project was closed: an asset whose recorded
    // fields differ from what its file measured when it was opened now (measured), whose file is no longer
    // the one its bookmark recorded, or whose file changed since the store opened it earlier in this run is
    // reloaded from disk, all of them together.
    MainTask<void> reloadChangedWhileClosed(std::map<Uuid, MediaAsset> measured);
    // removeExportLeftovers's work, on a worker.
    MainTask<void> removeExportLeftoversIn(std::vector<Path> folders);
    // The files of the project's assets whose stamps changed, read on a worker.
    MainTask<std::map<Uuid, FileStamp>> changedFilesOnDisk();
    MainTask<void> locateAndRelink(Uuid asset, Path url, std::string oldName, bool again);
    MainTask<void> locateAndRelinkFolder(std::string oldPath, std::string newPath);
    bool mouseButtonsHeld() const;

    EditorSetup setup_;
    std::uint64_t documentLoads_ = 0;
    Preferences* preferences_;
    std::shared_ptr<EditorDialogs> dialogs_;
    std::vector<std::string> arguments_;
    HostClock hostClock_;  // the caller's host clock, or the machine's; shared with the meters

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
    // Import runs waiting for files other runs import; woken when a run takes files off pendingImports.
    std::vector<std::function<void()>> importWaiters_;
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
    bool silentOutputWarned_ = false;
    std::optional<Path> fileURL_;
    bool isDirty_ = false;
    bool showExport_ = false;
    bool showAgents_ = false;
    bool loop_ = false;
    bool viewerOnly_ = false;
    QPointer<QWidget> viewerWindow_;  // the window the full-screen viewer is on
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
    std::vector<std::pair<TickHandlerID, std::function<void()>>> tickHandlers_;
    TickHandlerID nextTickHandler_ = 1;
    double lastRebuild_ = 0;
    QTimer* settleTimer_ = nullptr;
    double lastRowsAbove_ = 0;

    std::unique_ptr<AudioScrubber> scrubber_;
    std::unique_ptr<TimelineViewState> view_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<MediaStore> media_;
    std::unique_ptr<MeterState> meters_;
    std::unique_ptr<PlaybackEngine> engine_;
    std::unique_ptr<ExportQueue> exports_;  // the window's one export queue
    std::unique_ptr<SourcePreviewState> sourcePreview_;
    Transcripts* transcripts_;
    bool followingApplicationState_ = false;


    bool scriptedRun_ = false;
    std::unique_ptr<LaunchRoutine> launch_;

    struct StillFrames;
    std::shared_ptr<StillFrames> stillFrames_;  // renderFrameImage's last timeline

    // Last, so that it goes first: unfinished tasks end before anything they use.
    MainTaskScope tasks_;
};

}  // namespace lumivane
