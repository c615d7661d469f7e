// EditorModel: opening a project's media, the disk check when the application becomes active, and
// Reload from Disk.
//
// A changed file is reloaded only once its stamp held still over a pause, so a file still being copied
// in is not read half-written. The stamps are read on a worker: the check costs the main thread nothing
// that grows with the library.
#include <QGuiApplication>

#include "editor/EditorModel.h"
#include "editor/MediaTree.h"
#include "editor/ProjectPaths.h"
#include "media/MediaStore.h"
#include "model/RippleTrim.h"

namespace lumivane {

namespace {

// A disk check gives up on files still changing after this many pauses; the next activation tries again.
constexpr int settlePasses = 60;

}  // namespace

MainTask<void> EditorModel::openProjectMedia(Project project, bool showAlert, std::set<std::string> received) {
    auto open = [this, assets = project.assets.values()](std::function<void(std::map<Uuid, std::string>)> done) {
        media_->openAssets(assets, std::move(done));
    };
    const std::map<Uuid, std::string> reconverted = co_await whenCalled<std::map<Uuid, std::string>>(open);
    // Converted copies made again on the way are the assets' playable files now (no undo step).
    Project updated = project_;
    updated.assets.editWhere([&](const MediaAsset& a) { return reconverted.count(a.id) != 0; },
                             [&](MediaAsset& a) { a.playablePath = reconverted.at(a.id); });
    if (!(updated == project_)) setProject(std::move(updated));
    emit projectChanged();
    scheduleRebuild();
    co_await syncMediaFolders();
    if (!hasArgument("--selftest")) clearIncomingStaging(received);
    if (showAlert && !missingAssets().empty()) showMissingMediaAlert();
}

void EditorModel::followApplicationState() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || followingApplicationState_) return;
    followingApplicationState_ = true;
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) applicationDidBecomeActive();
    });
}

void EditorModel::applicationDidBecomeActive() {
    // One disk check at a time; it ends at once when no file changed.
    if (!checkingDisk) {
        checkingDisk = true;
        tasks_.start(checkMediaOnDisk());
    }
    tasks_.start(syncMediaFolders());
}

MainTask<std::map<Uuid, FileStamp>> EditorModel::changedFilesOnDisk() {
    std::vector<MediaStore::StampedFile> files = media_->stampedFiles(project_.assets);
    auto read = [files = std::move(files)] { return MediaStore::changedFiles(files); };
    std::map<Uuid, FileStamp> changed = co_await onWorker(read);
    co_return changed;
}

MainTask<void> EditorModel::checkMediaOnDisk() {
    checkingDisk = true;
    std::map<Uuid, FileStamp> pending = co_await changedFilesOnDisk();
    for (int passes = 0; !pending.empty();) {
        co_await sleepFor(setup_.diskSettleDelay);
        const std::map<Uuid, FileStamp> now = co_await changedFilesOnDisk();
        UuidSet settled;
        for (const auto& [id, stamp] : pending)
            if (auto current = now.find(id); current != now.end() && current->second == stamp) settled.insert(id);
        if (!settled.empty()) {
            const bool all = settled.size() == pending.size();
            co_await reloadFromDisk(std::move(settled));
            if (all) break;
        }
        if (++passes >= settlePasses) break;
        pending = co_await changedFilesOnDisk();
    }
    checkingDisk = false;
}

MainTask<void> EditorModel::reloadFromDisk(UuidSet ids) {
    std::vector<MediaAsset> reloading;
    for (const MediaAsset& asset : project_.assets)
        if (ids.count(asset.id) && existsOnDisk(asset.path)) reloading.push_back(asset);
    if (reloading.empty()) co_return;

    UuidSet changed;
    bool fieldsChanged = false;
    for (const MediaAsset& asset : reloading) {
        auto reload = [this, asset](std::function<void(std::optional<MediaAsset>)> done) {
            media_->reloadAsset(asset, std::move(done));
        };
        const std::optional<MediaAsset> fresh = co_await whenCalled<std::optional<MediaAsset>>(reload);
        if (!fresh) continue;  // the store shows it as missing now
        const auto index = assetIndex(asset.id);
        if (!index) continue;
        changed.insert(asset.id);
        // Only the probe fields come from the file: the name, path, kind and bookmark stay.
        MediaAsset current = project_.assets[*index];
        current.playablePath = fresh->playablePath;
        current.duration = fresh->duration;
        current.width = fresh->width;
        current.height = fresh->height;
        current.fps = fresh->fps;
        current.hasAudio = fresh->hasAudio;
        if (current == project_.assets[*index]) continue;
        endLiveEdit();
        Project updated = project_;
        updated.assets.edit(*index) = std::move(current);
        setProject(std::move(updated));
        fieldsChanged = true;
    }
    if (changed.empty()) co_return;
    // The viewer may be showing a frame of a reloaded file.
    sourcePreview_->clear();
    if (fieldsChanged) {
        setIsDirty(true);
        // The assets changed outside the commit: its undo step holds the clip fits alone.
        commit([&](Project& p) { fitClipsToMedia(p, changed); });
    }
    emit projectChanged();
    scheduleRebuild();
}

MainTask<void> EditorModel::reloadFolderFromDisk(std::string folder) {
    co_await syncMediaFolders();
    UuidSet ids;
    for (const MediaAsset& asset : MediaTree(project_).assetsUnder(folder, project_.assets)) ids.insert(asset.id);
    co_await reloadFromDisk(std::move(ids));
}

bool EditorModel::scrubFramesReady(const UuidSet& ids) const {
    const auto& frames = media_->scrubCache->frames();
    for (const Uuid& id : ids)
        if (!frames.count(id)) return false;
    return true;
}

}  // namespace lumivane
