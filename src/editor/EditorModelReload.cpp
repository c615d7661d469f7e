// EditorModel: opening a project's media, the disk check when the application becomes active, and
// Reload from Disk.
//
// A changed file is reloaded only once its stamp held still over a pause, so a file still being copied
// in is not read half-written. The stamps are read on a worker: the check costs the main thread nothing
// that grows with the library. A file changed while the project was closed has no stamp to differ from:
// the opening holds what the project recorded of it against what it measures now, and reloads it the
// same way.
#include <QGuiApplication>

#include "editor/EditorModel.h"
#include "editor/MediaTree.h"
#include "editor/ProjectPaths.h"
#include "media/MediaStore.h"
#include "model/SourceBounds.h"
#include "platform/files/FileBookmark.h"

namespace lumivane {

namespace {

// A disk check gives up on files still changing after this many pauses; the next activation tries again.
constexpr int settlePasses = 60;

}  // namespace

MainTask<void> EditorModel::openProjectMedia(Project project, bool showAlert, std::set<std::string> received) {
    auto open = [this, assets = project.assets.values()](std::function<void(MediaStore::OpenedAssets)> done) {
        media_->openAssets(assets, std::move(done));
    };
    const MediaStore::OpenedAssets opened = co_await whenCalled<MediaStore::OpenedAssets>(open);
    // Converted copies made again on the way are the assets' playable files now, and each file tells where
    // its content starts, which a project saved before its assets recorded it learns here (no undo step
    // for either; setProject raises the clips that start before it).
    const std::map<Uuid, std::string>& reconverted = opened.reconverted;
    Project updated = project_;
    updated.assets.editWhere([&](const MediaAsset& a) { return reconverted.count(a.id) != 0; },
                             [&](MediaAsset& a) { a.playablePath = reconverted.at(a.id); });
    for (std::size_t i = 0; i < updated.assets.size(); ++i) {
        const auto runtime = media_->runtimes.find(updated.assets[i].id);
        if (runtime == media_->runtimes.end()) continue;
        if (const std::optional<double> start = runtime->second->contentStart(); start != updated.assets[i].contentStart)
            updated.assets.edit(i).contentStart = start;
    }
    if (!(updated == project_)) setProject(std::move(updated));
    emit projectChanged();
    scheduleRebuild();
    co_await reloadChangedWhileClosed(opened.measured);
    co_await syncMediaFolders();
    if (!hasArgument("--selftest")) clearIncomingStaging(received);
    if (showAlert && !missingAssets().empty()) showMissingMediaAlert();
}

MainTask<void> EditorModel::reloadChangedWhileClosed(std::map<Uuid, MediaAsset> measured) {
    // What the project recorded of each file against what the file measures now,
    UuidSet changed;
    for (const MediaAsset& asset : project_.assets)
        if (const auto now = measured.find(asset.id); now != measured.end() && !measuresAlike(asset, now->second))
            changed.insert(asset.id);
    // files still open from an earlier showing of these assets against the stamps taken then,
    const std::map<Uuid, FileStamp> restamped = co_await changedFilesOnDisk();
    for (const auto& entry : restamped) changed.insert(entry.first);
    // and each file against the one its bookmark recorded: another file in its place (one written
    // beside it and renamed over it, say) measures alike only by chance.
    struct Recorded {
        Uuid id;
        std::string path;
        Bytes bookmark;
    };
    std::vector<Recorded> recorded;
    for (const MediaAsset& asset : project_.assets)
        if (asset.bookmark) recorded.push_back({asset.id, asset.path, *asset.bookmark});
    auto identify = [recorded = std::move(recorded)] {
        UuidSet others;
        for (const Recorded& file : recorded)
            if (const auto mark = FileBookmark::read(file.bookmark); mark && !mark->isAt(file.path) && FileBookmark::of(file.path))
                others.insert(file.id);
        return others;
    };
    const UuidSet replaced = co_await onWorker(identify);
    changed.insert(replaced.begin(), replaced.end());
    if (changed.empty()) co_return;

    // Read again as the disk check reads a changed file: new fields, and clips past a shorter file's end
    // shortened in one undo step.
    co_await reloadFromDisk(changed);
    // A file that took another's place and reads is the one the asset's bookmark follows from now on.
    Project updated = project_;
    updated.assets.editWhere(
        [&](const MediaAsset& a) { return replaced.count(a.id) != 0 && !media_->isOffline(a); },
        [&](MediaAsset& a) { a.bookmark = makeBookmark(a.path); });
    if (!(updated == project_)) setProject(std::move(updated));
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
        current.endSecond = fresh->endSecond;
        current.contentStart = fresh->contentStart;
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
