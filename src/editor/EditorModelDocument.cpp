// EditorModel: the document life cycle — the close check, New, Open, Save, Save As, import, autosave,
// the recovery file and the session restored at launch.
//
// One recovery file serves the program. "lastSession" says what to bring back at launch ("untitled" or
// a document's path) and "recoveryFor" names the document whose unsaved changes the file holds (absent
// for an untitled document).
//
// A run started with "--open" (a scripted run) finds all three as the person's own sessions left them,
// and leaves them so: it never writes, replaces or removes the recovery file, "recoveryFor" or
// "lastSession". What it would keep in the recovery file stays in memory (lastRecovered) and goes with
// the run.
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <system_error>

#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "editor/PreferenceKeys.h"
#include "editor/ProjectPaths.h"
#include "export/ExportJob.h"
#include "platform/files/AppPaths.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileMoves.h"
#include "platform/files/ProjectFile.h"
#include "platform/log/LogLine.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

constexpr const char* untitledSession = "untitled";
// Autosave waits this long after the last change.
constexpr double autosaveIdle = 2.0;
// After a failed save in place, the next attempt waits this long, doubling up to the maximum.
constexpr double firstAutosaveRetry = 4;
constexpr double longestAutosaveRetry = 64;
constexpr std::size_t recentLimit = 10;

bool isProjectFile(const fs::path& url) {
    std::string extension = url.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".lumi" || extension == ".vantrix";
}

std::string fileName(const fs::path& url) { return url.filename().string(); }

}  // namespace

// --- The close check -------------------------------------------------------------------------------

bool EditorModel::canClose(bool quitting) {
    emit documentWillChange();
    if (autosaveEnabled()) {
        if (!isDirty_) return true;
        if (quitting || fileURL_) {
            // The changes are written before the document goes: saved in place, or into the recovery
            // file for an untitled document being quit. When that fails, the person decides.
            autosaveNow(true);
            return changesAreKept() || askToSave();
        }
        if (project_.clips.empty()) return true;
        LumivaneAlert alert;
        alert.messageText = "Discard unsaved changes?";
        alert.informativeText = "Your changes to \u201C" + displayName() + "\u201D will be lost.";
        alert.addButton("Discard");
        alert.addButton("Cancel");
        if (dialogs_->runModal(alert) != LumivaneAlert::firstButtonReturn) return false;
        clearRecovery();
        return true;
    }
    endLiveEdit();
    if (!isDirty_) return true;
    if (project_.clips.empty() && project_.assets.empty()) return true;
    return askToSave();
}

// Whether the changes survive the document's closing: saved, or (untitled) in the recovery file. A
// scripted run's test edits are let go with it.
bool EditorModel::changesAreKept() const {
    if (!isDirty_) return true;
    if (scriptedRun_) return true;
    if (fileURL_) return false;
    if (project_.clips.empty() && project_.assets.empty()) return true;
    return lastRecoveryWritten_ && lastRecovered_ && *lastRecovered_ == project_;
}

bool EditorModel::askToSave() {
    LumivaneAlert alert;
    alert.messageText = "Save changes to \u201C" + displayName() + "\u201D?";
    alert.informativeText = "Your changes will be lost if you don't save them.";
    alert.addButton("Save");
    alert.addButton("Cancel");
    alert.addButton("Don't Save", "Ctrl+D");
    switch (dialogs_->runModal(alert)) {
        case LumivaneAlert::firstButtonReturn:
            save();
            return !isDirty_;
        case LumivaneAlert::thirdButtonReturn:
            clearRecovery();
            return true;
        default:
            return false;
    }
}

// --- New and Open ------------------------------------------------------------------------------------

void EditorModel::removeExportLeftovers(bool defaultFolders) {
    std::vector<Path> folders;
    if (project_.exportDir && !project_.exportDir->empty()) folders.emplace_back(*project_.exportDir);
    if (fileURL_) folders.push_back(fileURL_->parent_path());
    if (defaultFolders) {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        if (!desktop.isEmpty()) folders.emplace_back(desktop.toStdString());
        folders.emplace_back((!videos.isEmpty() && QDir(videos).exists() ? videos : QDir::homePath()).toStdString());
    }
    std::vector<Path> swept;
    for (const Path& folder : folders) {
        const Path normal = folder.lexically_normal();
        if (std::find(swept.begin(), swept.end(), normal) != swept.end()) continue;
        swept.push_back(normal);
    }
    tasks_.start(removeExportLeftoversIn(std::move(swept)));
}

MainTask<void> EditorModel::removeExportLeftoversIn(std::vector<Path> folders) {
    auto sweep = [folders = std::move(folders)] {
        std::size_t removed = 0;
        for (const Path& folder : folders) removed += ExportJob::removeLeftovers(folder).size();
        return removed;
    };
    co_await onWorker(sweep);
}

void EditorModel::newDocument() {
    if (!canClose(false)) return;
    load(Project(), std::nullopt, false);
    if (!usesRecoveryFile()) return;
    removeRecoveryFile();
    removeLastSession();
}

void EditorModel::showOpenPanel() {
    if (!canClose(false)) return;
    if (auto url = dialogs_->runOpenPanel()) open(*url);
}

void EditorModel::open(const Path& url) {
    const Path file = fs::absolute(url).lexically_normal();
    auto read = readProjectFile(file);
    if (!read) {
        logLine("Couldn't open " + file.string() + ": " + read.error().message);
        setImportError("Couldn't open " + fileName(file) + ".");
        return;
    }
    // What a killed save of this document left beside it goes now rather than in an hour.
    removeStaleTemporaryFiles(file);
    Project project = std::move(read).value();
    resolvePaths(project, file.parent_path());
    load(std::move(project), file, true);
    noteRecent(file);
    // A scripted run ("--open", "--selftest") leaves the person's session and unsaved changes alone.
    if (hasArgument("--selftest") || hasArgument("--open")) return;
    setLastSession(file.string());
    restoreRecoveryOf(file, RecoveryAge::notOlderThanFile);
}

void EditorModel::openRecent(const Path& url) {
    std::error_code ignored;
    if (!fs::exists(url, ignored)) {
        setImportError("\u201C" + fileName(url) + "\u201D can't be found. It may have been moved or deleted.");
        return;
    }
    if (canClose(false)) open(url);
}

void EditorModel::openFiles(const std::vector<Path>& urls) {
    auto document = std::find_if(urls.begin(), urls.end(), isProjectFile);
    if (document != urls.end()) {
        if (!canClose(false)) return;
        open(*document);
    }
    std::vector<Path> media;
    std::copy_if(urls.begin(), urls.end(), std::back_inserter(media), [](const Path& url) { return !isProjectFile(url); });
    if (!media.empty()) importURLs(std::move(media), true);
    dialogs_->activateApplication();
}

void EditorModel::showImportPanel() {
    std::vector<Path> urls = dialogs_->runImportPanel();
    if (!urls.empty()) importURLs(std::move(urls), true);
}

// --- Saving --------------------------------------------------------------------------------------------

void EditorModel::save() {
    if (!fileURL_) {
        saveAs();
        return;
    }
    const Path file = *fileURL_;
    (void)saveTo(file);
    noteRecent(file);
}

void EditorModel::saveAs() {
    auto url = dialogs_->runSavePanel(displayName() + ".lumi");
    if (!url) return;
    // Only a file that was written joins the recent documents.
    if (saveTo(*url)) noteRecent(*url);
}

Result<void> EditorModel::saveTo(const Path& url) { return writeDocument(url, true); }

Result<void> EditorModel::writeDocument(const Path& url, bool report) {
    endLiveEdit();
    const Path file = fs::absolute(url).lexically_normal();
    const Path folder = file.parent_path();
    adoptReceivedMedia(folder);
    Project stored = project_;
    makePathsRelative(stored, folder);
    if (auto written = writeProjectFile(file, stored, SavedDocument::Style::document); !written) {
        logLine(written.error().message);
        std::string message = "Couldn't save to " + fileName(file) + ": " + failureReason(written.error()) + ".";
        if (report) setImportError(message);
        return makeError(written.error().kind, std::move(message));
    }
    // The recovery file may hold another document's unsaved changes; those stay.
    if (usesRecoveryFile() && recoveryBelongsHere()) {
        removeRecoveryFile();
        preferences_->remove(PreferenceKeys::recoveryFor);
    }
    lastRecovered_.reset();
    lastRecoveryWritten_ = false;
    autosaveFailing_ = false;
    autosaveRetryDelay_ = 0;
    setFileURL(file);
    setIsDirty(false);
    if (usesRecoveryFile()) setLastSession(file.string());
    return {};
}

// --- Autosave and the recovery file ---------------------------------------------------------------------

void EditorModel::autosaveTick() {
    if (!isDirty_ || liveSnapshot_) return;
    if (now().sinceReferenceDate - lastEdit_.sinceReferenceDate > autosaveIdle) autosave();
}

void EditorModel::autosave() { autosaveNow(false); }

// Every way autosaveNow leaves changes unsaved (a failed save, autosave off, no document) writes them to
// the recovery file.
void EditorModel::autosaveForSignal() { autosaveNow(true); }

// retryNow: try a save in place even while failed saves are being backed off.
void EditorModel::autosaveNow(bool retryNow) {
    endLiveEdit();
    // A scripted run's test edits never reach the opened document: they go to the recovery file (or,
    // in a run started with "--open", stay in memory).
    if (fileURL_ && autosaveEnabled() && !scriptedRun_) {
        if (!isDirty_) return;
        const bool backingOff = autosaveFailing_ && now().sinceReferenceDate < autosaveRetryAt_.sinceReferenceDate;
        if (!backingOff || retryNow) {
            // The failure is reported once, not on every attempt.
            if (writeDocument(*fileURL_, !autosaveFailing_)) return;
            autosaveFailing_ = true;
            autosaveRetryDelay_ = std::clamp(autosaveRetryDelay_ * 2, firstAutosaveRetry, longestAutosaveRetry);
            autosaveRetryAt_ = Date{now().sinceReferenceDate + autosaveRetryDelay_};
        }
        // Meanwhile the changes are kept in the recovery file.
        writeRecovery();
        return;
    }
    if (!fileURL_ && project_.clips.empty() && project_.assets.empty()) {
        if (!usesRecoveryFile()) return;
        removeRecoveryFile();
        if (preferences_->stringValue(PreferenceKeys::lastSession) == untitledSession) removeLastSession();
        return;
    }
    if (!isDirty_) return;
    writeRecovery();
}

// Writes the open project to the recovery file unless it holds it already; true when it does.
bool EditorModel::writeRecovery() {
    if (lastRecovered_ && *lastRecovered_ == project_) return lastRecoveryWritten_;
    if (!usesRecoveryFile()) {
        lastRecovered_ = project_;
        lastRecoveryWritten_ = false;
        return false;
    }
    const Result<void> written = writeProjectFile(recoveryURL(), project_, SavedDocument::Style::compact);
    // A project that can't be encoded is tried again on the next tick; a failed write is not retried
    // until the project changes again.
    if (!written && written.error().kind == ErrorKind::badInput) return false;
    lastRecoveryWritten_ = written.ok();
    lastRecovered_ = project_;
    if (!fileURL_) {
        preferences_->remove(PreferenceKeys::recoveryFor);
        setLastSession(untitledSession);
    } else {
        preferences_->set(PreferenceKeys::recoveryFor, fileURL_->string());
        setLastSession(fileURL_->string());
    }
    return lastRecoveryWritten_;
}

bool EditorModel::usesRecoveryFile() const { return !hasArgument("--open"); }

// Whether the recovery file holds this document's changes: the untitled document's when no document
// claims it, or those of the document that "recoveryFor" names.
bool EditorModel::recoveryBelongsHere() const {
    const auto owner = preferences_->stringValue(PreferenceKeys::recoveryFor);
    if (!owner) return !fileURL_;
    return fileURL_ && *owner == fileURL_->string();
}

// Loads the recovery file over the open document `file` as unsaved changes when it holds that
// document's: "recoveryFor" names it, and (with notOlderThanFile) the document was not written after.
bool EditorModel::restoreRecoveryOf(const Path& file, RecoveryAge age) {
    if (preferences_->stringValue(PreferenceKeys::recoveryFor) != file.string()) return false;
    if (age == RecoveryAge::notOlderThanFile) {
        std::error_code error;
        const auto recovered = fs::last_write_time(recoveryURL(), error);
        if (error) return false;
        const auto saved = fs::last_write_time(file, error);
        if (error || recovered < saved) return false;
    }
    auto recovered = readRecovery();
    if (!recovered) return false;
    Project project = std::move(*recovered);
    resolvePaths(project, file.parent_path());
    load(std::move(project), file, true);
    lastRecovered_ = project_;
    lastRecoveryWritten_ = true;
    setIsDirty(true);
    logLine("Unsaved changes of " + file.string() + " were brought back from the recovery file.");
    return true;
}

EditorModel::Path EditorModel::recoveryURL() { return AppPaths::applicationSupportSubfolder("Recovery") / "Untitled.lumi"; }

void EditorModel::removeRecoveryFile() {
    std::error_code ignored;
    fs::remove(recoveryURL(), ignored);
}

std::optional<Project> EditorModel::readRecovery() {
    const Path file = recoveryURL();
    auto read = readProjectFile(file);
    if (read) return std::move(read).value();
    if (read.error().kind == ErrorKind::notFound) return std::nullopt;
    // "2024-05-01 10.20.30", in UTC: no colons, which some file systems refuse.
    const std::time_t when = static_cast<std::time_t>(now().unixTime());
    std::tm utc{};
    char stamp[32] = "";
    if (gmtime_r(&when, &utc)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &utc);
    const Path aside = uniqueFileURL(file.parent_path() / (file.stem().string() + " unreadable " + stamp + ".lumi"));
    std::error_code error;
    fs::rename(file, aside, error);
    logLine("The recovery file " + file.string() + " can't be read (" + read.error().message + ") " +
            (error ? "and couldn't be put aside: " + error.message() : "and was put aside as " + aside.string()));
    return std::nullopt;
}

void EditorModel::setLastSession(const std::string& value) { preferences_->set(PreferenceKeys::lastSession, value); }

void EditorModel::removeLastSession() { preferences_->remove(PreferenceKeys::lastSession); }

void EditorModel::clearRecovery() {
    if (usesRecoveryFile()) {
        removeRecoveryFile();
        preferences_->remove(PreferenceKeys::recoveryFor);
    }
    lastRecovered_.reset();
    lastRecoveryWritten_ = false;
    setIsDirty(false);
    if (usesRecoveryFile() && !fileURL_ && preferences_->stringValue(PreferenceKeys::lastSession) == untitledSession)
        removeLastSession();
}

// --- Recent documents and the last session -------------------------------------------------------------

void EditorModel::noteRecent(const Path& url) {
    if (hasArgument("--selftest") || hasArgument("--open")) return;
    const Path file = fs::absolute(url).lexically_normal();
    std::vector<Path> recent{file};
    for (const Path& known : recentProjects_)
        if (known != file && recent.size() < recentLimit) recent.push_back(known);
    std::vector<std::string> stored;
    for (const Path& path : recent) stored.push_back(path.string());
    preferences_->set(PreferenceKeys::recentDocuments, std::move(stored));
    publish(recentProjects_, std::move(recent), &EditorModel::recentProjectsChanged);
}

void EditorModel::clearRecentProjects() {
    preferences_->remove(PreferenceKeys::recentDocuments);
    publish(recentProjects_, std::vector<Path>{}, &EditorModel::recentProjectsChanged);
}

void EditorModel::restoreLastSession() {
    if (setup_.openedAtLaunch && setup_.openedAtLaunch()) return;
    const auto session = preferences_->stringValue(PreferenceKeys::lastSession);
    if (!session) return;
    if (*session == untitledSession) {
        if (auto recovered = readRecovery()) {
            load(std::move(*recovered), std::nullopt, true);
            lastRecovered_ = project_;
            lastRecoveryWritten_ = true;
            setIsDirty(true);
        }
        return;
    }
    const Path file = *session;
    std::error_code ignored;
    if (!fs::exists(file, ignored)) return;
    open(file);
    // Opening brings back changes newer than the file; the session brings back the last ones in any case.
    const Path opened = fs::absolute(file).lexically_normal();
    if (!isDirty_ && fileURL_ == opened) restoreRecoveryOf(opened, RecoveryAge::any);
}

}  // namespace lumivane
