#include "editor/EditorModel.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <system_error>

#include "analysis/CaptionBlocks.h"
#include "analysis/MediaAnalysis.h"
#include "analysis/Transcripts.h"
#include "editor/PreferenceKeys.h"
#include "editor/QtEditorDialogs.h"
#include "editor/launch/LaunchRoutine.h"
#include "export/ExportQueue.h"
#include "media/MediaStore.h"
#include "model/FrameSettings.h"
#include "model/SourceBounds.h"
#include "platform/audio/HostClock.h"
#include "platform/log/LogLine.h"
#include "platform/prefs/Preferences.h"
#include "playback/AudioScrubber.h"
#include "playback/MeterState.h"
#include "playback/PlaybackEngine.h"
#include "render/TitleText.h"

namespace lumivane {

namespace {

// Foundation's distant past: no edit has happened yet.
constexpr Date distantPast{-63114076800.0};

// Whether some audio track ducks under a track that holds a clip of the asset: that sound's ducking is
// read from the asset's waveform.
bool ducksUnderAsset(const Project& project, const Uuid& asset) {
    for (const Track& ducked : project.audioTracks) {
        if (!ducked.duckUnder) continue;
        const Uuid under = *ducked.duckUnder;
        if (project.clips.find([&](const Clip& c) { return c.trackID == under && c.assetID == asset; })) return true;
    }
    return false;
}

std::vector<std::string> processArguments() {
    std::vector<std::string> arguments;
    if (QCoreApplication::instance())
        for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdString());
    return arguments;
}

}  // namespace

EditorModel::EditorModel(EditorSetup setup, QObject* parent)
    : QObject(parent),
      setup_(std::move(setup)),
      preferences_(setup_.preferences ? setup_.preferences : &Preferences::shared()),
      dialogs_(setup_.dialogs ? setup_.dialogs : std::make_shared<QtEditorDialogs>()),
      arguments_(setup_.arguments ? *setup_.arguments : processArguments()),
      hostClock_(setup_.hostTime),
      lastEdit_(distantPast),
      transcripts_(setup_.transcripts ? setup_.transcripts : &Transcripts::shared()) {
    // "skimming" and "thumbnails" count as on unless they hold false; the others as off unless true.
    skimming_ = preferences_->boolValue(PreferenceKeys::skimming).value_or(true);
    thumbnails_ = preferences_->boolValue(PreferenceKeys::thumbnails).value_or(true);
    audioScrub_ = preferences_->boolValue(PreferenceKeys::audioScrub).value_or(false);
    sticky_ = preferences_->boolValue(PreferenceKeys::stickyEdges).value_or(false);
    loop_ = preferences_->boolValue(PreferenceKeys::loopPlayback).value_or(false);
    for (const std::string& path : preferences_->stringListValue(PreferenceKeys::recentDocuments).value_or(
             std::vector<std::string>{}))
        recentProjects_.emplace_back(path);

    scrubber_ = std::make_unique<AudioScrubber>(setup_.hostTime, setup_.audioDevice);  // plays where playback does
    view_ = std::make_unique<TimelineViewState>();
    clock_ = std::make_unique<Clock>();
    media_ = std::make_unique<MediaStore>();
    MediaAnalysis::follow(*media_, *transcripts_);
    // The services share the editor's host clock; without one of the caller's they read the machine's.
    meters_ = std::make_unique<MeterState>(hostClock_);
    engine_ = std::make_unique<PlaybackEngine>(setup_.hostTime, nullptr, setup_.audioDevice);
    exports_ = setup_.makeExports ? setup_.makeExports() : std::make_unique<ExportQueue>();
    sourcePreview_ = std::make_unique<SourcePreviewState>();
    sourcePreview_->engine = engine_.get();

    engine_->onEnded = [this] { playbackDidEnd(); };
    media_->onStillLoaded = [this] { scheduleRebuild(); };
    media_->onReverseReady = [this] { scheduleRebuild(); };
    // Ducking follows the waveform of the sound it ducks under, which may arrive after the first build.
    connect(media_.get(), &MediaStore::waveformReady, this, [this](const Uuid& asset) {
        if (ducksUnderAsset(project_, asset)) scheduleRebuild();
    });

    // Captions come from the transcripts the media store finds; the viewer shows the editor's own blocks.
    captionBlockMaker = [store = transcripts_](const Project& project, MediaStore& media) {
        return captionBlocksUsing(project,
                                  [&](const MediaAsset& a) { return MediaAnalysis::transcript(media, a, *store); });
    };
    engine_->captionBlocks = [this](const Project& project) {
        if (&project == &project_) return captionBlocks();
        return captionBlockMaker ? captionBlockMaker(project, *media_) : std::vector<CaptionBlock>{};
    };
    // A transcript that arrives (or any other change of the transcript states) may change the blocks.
    connect(transcripts_, &Transcripts::statesChanged, this, &EditorModel::transcriptsDidChange);
    // A captioned clip's sound that opens (with its project, or again after a reload) has its transcript
    // asked for first in line: read back from its cache file at once when there is one, else made next.
    // Either way its blocks can now be made, and the lane says what it waits for meanwhile.
    connect(media_.get(), &MediaStore::soundOpened, this, [this](const Uuid& asset, const std::string& url) {
        const std::vector<Clip> captioned = captionedClips(project_);
        if (std::none_of(captioned.begin(), captioned.end(), [&](const Clip& c) { return c.assetID == asset; })) return;
        transcripts_->enqueue(url, true);
        transcriptsDidChange();
    });

    liveTimer_ = new QTimer(this);
    liveTimer_->setObjectName(QStringLiteral("liveEditEnd"));
    liveTimer_->setSingleShot(true);
    connect(liveTimer_, &QTimer::timeout, this, &EditorModel::endLiveEdit);
    settleTimer_ = new QTimer(this);
    settleTimer_->setSingleShot(true);
    connect(settleTimer_, &QTimer::timeout, this, &EditorModel::settle);

    // Playback without a sound device goes on in silence; the person hears of it once.
    connect(this, &EditorModel::isPlayingChanged, this, [this] {
        if (isPlaying_) warnOfSilentOutput();
    });

    if (audioScrub_) scrubber_->start();
    if (!hasArgument("--selftest")) {
        autosaveTimer_ = new QTimer(this);
        autosaveTimer_->setInterval(setup_.autosaveInterval);
        connect(autosaveTimer_, &QTimer::timeout, this, &EditorModel::autosaveTick);
        autosaveTimer_->start();
    }
    if (setup_.launch) {
        launch_ = std::make_unique<LaunchRoutine>(*this, setup_.launch);
        // Once the event loop runs (the blank base track needs no loading here).
        QTimer::singleShot(0, launch_.get(), [routine = launch_.get()] { routine->start(); });
    }
}

EditorModel::~EditorModel() {
    launch_.reset();
    // The engine and the store call back into the editor; they go first and quietly.
    engine_->onEnded = nullptr;
    engine_->captionBlocks = nullptr;
    media_->onStillLoaded = nullptr;
    media_->onReverseReady = nullptr;
}

bool EditorModel::hasArgument(const char* argument) const {
    return std::find(arguments_.begin(), arguments_.end(), argument) != arguments_.end();
}

Date EditorModel::now() const { return setup_.now ? setup_.now() : Date::now(); }

void EditorModel::warnOfSilentOutput() {
    if (silentOutputWarned_ || !engine_->device().standsInForDevice() || hasArgument("--selftest")) return;
    silentOutputWarned_ = true;
    // After the play command has returned: playback runs on while the alert waits for an answer.
    QMetaObject::invokeMethod(
        this,
        [this] {
            LumivaneAlert alert;
            alert.messageText = "No sound output";
            alert.informativeText =
                "Lumivane couldn\u2019t open a sound device, so playback is silent. Connect or turn on a sound "
                "output and restart Lumivane to hear your project.";
            alert.addButton("OK");
            dialogs_->runModal(alert);
        },
        Qt::QueuedConnection);
}

double EditorModel::hostTime() const { return hostClock_.now(); }

// --- Published state -----------------------------------------------------------------------------

void EditorModel::keepTitlesWithinLimit(Project& project) {
    for (const CutTitle& cut : cutLongTitles(project)) logLine(cutTitleMessage(cut));
}

void EditorModel::setProject(Project project) {
    keepTitlesWithinLimit(project);
    // Whatever the value was made with (an undo step or a saved file from before its assets knew where
    // their content starts), no clip starts before it.
    keepClipsInContent(project);
    project_ = std::move(project);
    lastEdit_ = now();
    emit projectChanged();
}

void EditorModel::setSelection(UuidSet selection) {
    UuidSet old = std::move(selection_);
    publish(selection_, std::move(selection), &EditorModel::selectionChanged);
    selectionDidSet(old);
}

void EditorModel::setCaptionSelection(std::set<std::string> keys) {
    publish(captionSelection_, std::move(keys), &EditorModel::captionSelectionChanged);
}
void EditorModel::setCaptionsFocused(bool value) { publish(captionsFocused_, value, &EditorModel::captionsFocusedChanged); }
void EditorModel::setCaptionEditRequest(std::optional<std::string> key) {
    publish(captionEditRequest_, std::move(key), &EditorModel::captionEditRequestChanged);
}
void EditorModel::setMediaSelection(UuidSet ids) { publish(mediaSelection_, std::move(ids), &EditorModel::mediaSelectionChanged); }
void EditorModel::setFolderSelection(std::set<std::string> paths) {
    publish(folderSelection_, std::move(paths), &EditorModel::folderSelectionChanged);
}
void EditorModel::setImportDropHover(bool value) { publish(importDropHover_, value, &EditorModel::importDropHoverChanged); }
void EditorModel::setIncomingFiles(std::vector<Uuid> ids) {
    publish(incomingFiles_, std::move(ids), &EditorModel::incomingFilesChanged);
}
void EditorModel::setIncomingSelection(UuidSet ids) {
    publish(incomingSelection_, std::move(ids), &EditorModel::incomingSelectionChanged);
}
void EditorModel::setMediaReveal(std::optional<MediaReveal> reveal) {
    publish(mediaReveal_, std::move(reveal), &EditorModel::mediaRevealChanged);
}
void EditorModel::setMediaFolder(std::optional<std::string> path) {
    publish(mediaFolder_, std::move(path), &EditorModel::mediaFolderChanged);
}
void EditorModel::setImportCount(int count) { publish(importCount_, count, &EditorModel::importCountChanged); }
void EditorModel::setImportError(std::optional<std::string> message) {
    publish(importError_, std::move(message), &EditorModel::importErrorChanged);
}
void EditorModel::setTool(Tool tool) { publish(tool_, tool, &EditorModel::toolChanged); }
void EditorModel::setSnapping(bool value) { publish(snapping_, value, &EditorModel::snappingChanged); }
void EditorModel::setEditingMarker(std::optional<Uuid> id) {
    publish(editingMarker_, std::move(id), &EditorModel::editingMarkerChanged);
}
void EditorModel::setShowPlayheadTime(bool value) {
    publish(showPlayheadTime_, value, &EditorModel::showPlayheadTimeChanged);
}
void EditorModel::setIsPlaying(bool value) { publish(isPlaying_, value, &EditorModel::isPlayingChanged); }
void EditorModel::setFileURL(std::optional<Path> url) { publish(fileURL_, std::move(url), &EditorModel::fileURLChanged); }
void EditorModel::setIsDirty(bool value) { publish(isDirty_, value, &EditorModel::isDirtyChanged); }
void EditorModel::setShowExport(bool value) { publish(showExport_, value, &EditorModel::showExportChanged); }
void EditorModel::setShowAgents(bool value) { publish(showAgents_, value, &EditorModel::showAgentsChanged); }
void EditorModel::setViewerOnly(bool value) { publish(viewerOnly_, value, &EditorModel::viewerOnlyChanged); }
void EditorModel::setCopiedGrade(std::optional<std::optional<ColorGrade>> grade) {
    publish(copiedGrade_, std::move(grade), &EditorModel::copiedGradeChanged);
}

// --- Preference toggles ----------------------------------------------------------------------------

void EditorModel::setPreference(bool& field, bool value, const char* key, void (EditorModel::*signal)()) {
    publish(field, value, signal);
    preferences_->set(key, value);
}

void EditorModel::setSkimming(bool value) {
    setPreference(skimming_, value, PreferenceKeys::skimming, &EditorModel::skimmingChanged);
    if (!value) skim(std::nullopt);
}

void EditorModel::setThumbnails(bool value) {
    setPreference(thumbnails_, value, PreferenceKeys::thumbnails, &EditorModel::thumbnailsChanged);
}

void EditorModel::setAudioScrub(bool value) {
    setPreference(audioScrub_, value, PreferenceKeys::audioScrub, &EditorModel::audioScrubChanged);
    if (value) {
        scrubber_->start();
        scrubber_->rebuild(project_, *media_);
    } else {
        scrubber_->silence();
    }
}

void EditorModel::setSticky(bool value) {
    setPreference(sticky_, value, PreferenceKeys::stickyEdges, &EditorModel::stickyChanged);
}

void EditorModel::setLoop(bool value) { setPreference(loop_, value, PreferenceKeys::loopPlayback, &EditorModel::loopChanged); }

bool EditorModel::autosaveEnabled() const { return preferences_->boolValue(PreferenceKeys::autosave).value_or(true); }

// --- Selections ------------------------------------------------------------------------------------

void EditorModel::selectionDidSet(const UuidSet& old) {
    if (selection_.empty()) return;
    // Selecting clips takes the focus away from captions.
    if (!captionSelection_.empty() || captionsFocused_) {
        setCaptionSelection({});
        setCaptionsFocused(false);
    }
    if (selection_ != old && (!mediaSelection_.empty() || !folderSelection_.empty() || !incomingSelection_.empty()))
        clearLibrarySelection();
}

void EditorModel::clearLibrarySelection() {
    setMediaSelection({});
    setFolderSelection({});
    setIncomingSelection({});
}

void EditorModel::select(UuidSet ids) { setSelection(std::move(ids)); }

void EditorModel::selectAll() {
    UuidSet all;
    for (const Clip& clip : project_.clips) all.insert(clip.id);
    setSelection(std::move(all));
    clearLibrarySelection();
}

// --- Loading a document ----------------------------------------------------------------------------

void EditorModel::load(Project project, std::optional<Path> fileURL, bool reportMissing) {
    emit documentWillChange();
    if (isPlaying_) pause();
    endLiveEdit();
    ++documentLoads_;
    history_.clear();
    setSelection({});
    setMediaSelection({});
    setFolderSelection({});
    setMediaFolder(std::nullopt);
    playhead = 0;
    media_->markOpening(project.assets.values());
    // Files are reached by path here; bookmarks read from a file are kept as they are.
    setProject(std::move(project));
    setFileURL(std::move(fileURL));
    setIsDirty(false);
    autosaveFailing_ = false;
    autosaveRetryDelay_ = 0;
    setViewport(std::nullopt, 0.0);
    fitRowsToView();
    scheduleRebuild();
    removeExportLeftovers(false);
    // Files received from here on are not the concern of the clearing at the end of the opening.
    tasks_.start(openProjectMedia(project_, reportMissing, hasArgument("--selftest") ? std::set<std::string>{} : receivedFiles()));
}

// --- Small queries and settings ----------------------------------------------------------------------

void EditorModel::setExportTarget(const std::string& name, const std::string& folder) {
    if (project_.exportName == name && project_.exportDir == folder) return;
    Project updated = project_;
    updated.exportName = name;
    updated.exportDir = folder;
    setProject(std::move(updated));
    setIsDirty(true);
}

std::string EditorModel::displayName() const { return fileURL_ ? fileURL_->stem().string() : "Untitled"; }

std::vector<Uuid> EditorModel::clipAssetIDs(const std::vector<Clip>& clips) {
    std::vector<Uuid> ids;
    for (const Clip& clip : clips)
        if (clip.assetID) ids.push_back(*clip.assetID);
    return ids;
}

// --- Frame settings --------------------------------------------------------------------------------

Result<void> EditorModel::commitFrameSize(std::int64_t width, std::int64_t height) {
    if (!isFrameSide(width) || !isFrameSide(height))
        return makeError(ErrorKind::badInput, "Width and height are 16…8192.");
    commit([&](Project& p) {
        p.width = width;
        p.height = height;
        p.settingsLocked = true;
    });
    return {};
}

Result<void> EditorModel::commitFrameRate(double fps) {
    if (!isStandardFrameRate(fps))
        return makeError(ErrorKind::badInput,
                         "Frame rate must be 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 100, 119.88 or 120.");
    commit([&](Project& p) {
        p.fps = fps;
        p.settingsLocked = true;
    });
    return {};
}

void EditorModel::matchSequence(const MediaAsset& asset) {
    if (asset.kind != MediaKind::video || asset.width <= 0 || asset.height <= 0) return;
    commit([&](Project& p) { lumivane::matchSequence(p, asset); });
}

bool EditorModel::sequenceMatches(const MediaAsset& asset) const { return lumivane::sequenceMatches(project_, asset); }

}  // namespace lumivane
