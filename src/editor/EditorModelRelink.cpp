// EditorModel: re-importing and repointing assets, missing media and relinking.
//
// A relink writes the project directly. Relinking one file also relinks the missing followed folder
// that held it (when the file sits at the same place inside its new folder) and every missing file that
// lay in its folder and is found next to it, so a moved shoot comes back with one answer; it then
// empties the undo history, whose steps still name the old files. Relinking a folder keeps the history.
#include <algorithm>

#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "editor/MissingMedia.h"
#include "editor/ProjectPaths.h"
#include "media/MediaStore.h"
#include "model/SourceBounds.h"
#include "model/Utf8.h"
#include "platform/files/FileBookmark.h"

namespace lumivane {

namespace {

// At most this many names in the missing-media alert.
constexpr std::size_t listedMissing = 6;

std::string inQuotes(const std::string& name) { return "\u201C" + name + "\u201D"; }

}  // namespace

// --- Re-importing and repointing -------------------------------------------------------------------

MainTask<void> EditorModel::reimportAssets(UuidSet ids) {
    for (const Uuid& id : ids) {
        const auto index = assetIndex(id);
        if (!index || !existsOnDisk(project_.assets[*index].path)) continue;
        const MediaAsset old = project_.assets[*index];
        std::optional<MediaAsset> fresh = co_await importMediaFile(old.path, old);
        if (!fresh) continue;
        fresh->bookmark = makeBookmark(fresh->path);
        fresh->relativePath = old.relativePath;
        // Looked up again: the library may have changed while the file was read.
        const auto now = assetIndex(id);
        if (!now) continue;
        Project updated = project_;
        updated.assets.edit(*now) = std::move(*fresh);
        setProject(std::move(updated));
    }
    // The viewer may be showing a frame of a file just read again.
    sourcePreview_->clear();
    emit projectChanged();
    scheduleRebuild();
}

void EditorModel::repointAsset(std::size_t index, const std::string& path) {
    if (index >= project_.assets.size()) return;
    Project updated = project_;
    MediaAsset& asset = updated.assets.edit(index);
    asset.path = path;
    asset.bookmark = makeBookmark(path);
    setProject(std::move(updated));
}

void EditorModel::commitFitToMedia(const Uuid& asset) {
    commit([&](Project& p) { fitClipsToMedia(p, UuidSet{asset}); });
}

// --- Missing media ----------------------------------------------------------------------------------------

std::vector<MediaAsset> EditorModel::missingAssets() const {
    std::vector<MediaAsset> missing;
    for (const MediaAsset& asset : project_.assets)
        if (isMissingOnDisk(asset)) missing.push_back(asset);
    return missing;
}

void EditorModel::showMissingMediaAlert() {
    const std::vector<MediaAsset> missing = missingAssets();
    if (missing.empty()) return;
    auto inFolder = [&](const MediaFolder& folder) {
        std::size_t count = 0;
        for (const MediaAsset& asset : missing)
            if (pathIsInside(asset.path, folder.path)) ++count;
        return count;
    };

    LumivaneAlert alert;
    std::optional<MediaFolder> missingFolder;
    if (project_.folders)
        for (const MediaFolder& folder : *project_.folders)
            if (!isFolderOnDisk(folder.path) && inFolder(folder) > 0) {
                missingFolder = folder;
                break;
            }
    if (missingFolder) {
        const std::size_t count = inFolder(*missingFolder);
        alert.messageText = "The folder " + inQuotes(lastPathComponent(missingFolder->path)) + " is missing";
        alert.informativeText = std::to_string(count) + " item" + (count == 1 ? " in it can't" : "s in it can't") +
                                " be found. Locate the folder and everything in it is found again.";
    } else {
        // Items of one file (a second item located at the first's file) are one missing file.
        std::vector<std::string> files;
        for (const MediaAsset& asset : missing)
            if (std::find(files.begin(), files.end(), asset.path) == files.end()) files.push_back(asset.path);
        alert.messageText = files.size() == 1 ? "1 media file is missing"
                                              : std::to_string(files.size()) + " media files are missing";
        std::string names;
        for (std::size_t i = 0; i < files.size() && i < listedMissing; ++i)
            names += (i ? "\n" : "") + lastPathComponent(files[i]);
        if (files.size() > listedMissing) names += "\n\u2026";
        alert.informativeText = names + "\n\nLocate one and any others in the same folder are found too.";
    }
    alert.addButton("Locate\u2026");
    alert.addButton("Not Now");
    if (dialogs_->runModal(alert) != LumivaneAlert::firstButtonReturn) return;
    if (missingFolder) locateFolder(missingFolder->id);
    else locateFile(missing.front().id, true);
}

// --- Relinking a file -------------------------------------------------------------------------------------

void EditorModel::locateFile(const Uuid& id, bool again) {
    const auto index = assetIndex(id);
    if (!index) return;
    const std::string& oldPath = project_.assets[*index].path;
    const std::string oldName = lastPathComponent(oldPath);
    auto url = dialogs_->runLocatePanel({"Locate " + inQuotes(oldName), "Locate", oldName, false, nearestFolderOnDisk(oldPath)});
    if (!url) return;
    tasks_.start(locateAndRelink(id, *url, oldName, again));
}

MainTask<void> EditorModel::locateAndRelink(Uuid asset, Path url, std::string oldName, bool again) {
    const bool relinked = co_await relinkAsset(asset, url);
    if (!relinked) {
        setImportError(inQuotes(withReplacementCharacters(lastPathComponent(url.string()))) + " can't be used in place of " +
                       inQuotes(oldName) + ".");
        co_return;
    }
    if (!again) co_return;
    const std::vector<MediaAsset> missing = missingAssets();
    if (!missing.empty()) locateFile(missing.front().id, true);
}

MainTask<bool> EditorModel::relinkAsset(Uuid id, Path url) {
    const auto index = assetIndex(id);
    if (!index) co_return false;
    const MediaAsset old = project_.assets[*index];
    const std::string located = standardPath(url);
    std::optional<MediaAsset> fresh = co_await importMediaFile(located, old);
    if (!fresh) co_return false;
    const auto now = assetIndex(id);
    if (!now) co_return false;
    endLiveEdit();
    fresh->bookmark = makeBookmark(fresh->path);
    Project updated = project_;
    updated.assets.edit(*now) = std::move(*fresh);
    setProject(std::move(updated));

    // The missing followed folder that held the file follows when the file sits at the same place in
    // the folder it was found in.
    if (const MediaFolder* folder = folderContaining(project_, old.path); folder && !isFolderOnDisk(folder->path)) {
        const std::string oldFolder = folder->path;
        const std::string rest = old.path.substr(oldFolder.size());
        if (!rest.empty() && located.size() > rest.size() &&
            located.compare(located.size() - rest.size(), rest.size(), rest) == 0) {
            const std::string root = located.substr(0, located.size() - rest.size());
            if (isFolderOnDisk(root)) co_await relinkFolder(oldFolder, root);
        }
    }

    // The missing files that lay beside the located one are looked for beside it again, and the other
    // items of the old file take the located file itself. A file of the same name from another folder
    // (another card's C0001) is not one of them, and no file is taken that another item uses or that
    // the sweep has just given to the items of another file.
    const std::string oldFolder = parentPath(old.path);
    const std::string folder = parentPath(located);
    const std::vector<MediaAsset> stillMissing = missingAssets();
    FileClaims claims(project_);
    claims.claim(located, old.path);
    for (const MediaAsset& missing : stillMissing) {
        if (missing.id == id || parentPath(missing.path) != oldFolder) continue;
        const std::string candidate =
            missing.path == old.path ? located : (folder == "/" ? "" : folder) + "/" + lastPathComponent(missing.path);
        if (!claims.isFreeFor(candidate, missing.path) || !existsOnDisk(candidate)) continue;
        std::optional<MediaAsset> found = co_await importMediaFile(candidate, missing);
        if (!found) continue;
        const auto at = assetIndex(missing.id);
        if (!at) continue;
        claims.claim(candidate, missing.path);
        found->bookmark = makeBookmark(found->path);
        Project swept = project_;
        swept.assets.edit(*at) = std::move(*found);
        setProject(std::move(swept));
    }

    clearHistory();
    projectDidChange();
    co_return true;
}

// --- Relinking a folder -----------------------------------------------------------------------------------

void EditorModel::locateFolder(const Uuid& id) {
    if (!project_.folders) return;
    const MediaFolder* folder = project_.folders->find([&](const MediaFolder& f) { return f.id == id; });
    if (!folder) return;
    const std::string oldPath = folder->path;
    auto url = dialogs_->runLocatePanel(
        {"Locate the folder " + inQuotes(lastPathComponent(oldPath)), "Locate", {}, true, nearestFolderOnDisk(oldPath)});
    if (!url) return;
    tasks_.start(locateAndRelinkFolder(oldPath, standardPath(*url)));
}

MainTask<void> EditorModel::locateAndRelinkFolder(std::string oldPath, std::string newPath) {
    // A path that is not UTF-8 can't be kept in the project file.
    if (!isUTF8(newPath)) co_return;
    co_await relinkFolder(oldPath, newPath);
    if (!missingAssets().empty()) showMissingMediaAlert();
}

MainTask<void> EditorModel::relinkFolder(std::string oldPath, std::string newPath) {
    endLiveEdit();
    UuidSet moved;
    for (const MediaAsset& asset : project_.assets)
        if (pathIsInside(asset.path, oldPath)) moved.insert(asset.id);
    Project updated = project_;
    rebasePaths(updated, oldPath, newPath);
    if (updated.folders)
        if (MediaFolder* folder = updated.folders->editFirst([&](const MediaFolder& f) { return f.path == newPath; }))
            folder->bookmark = makeBookmark(newPath);
    setProject(std::move(updated));
    setIsDirty(true);
    // The library keeps showing the same folder at its new place.
    if (mediaFolder_ && pathIsInside(*mediaFolder_, oldPath))
        setMediaFolder(newPath + mediaFolder_->substr(oldPath.size()));
    co_await reimportAssets(std::move(moved));
    co_await syncMediaFolders();
}

}  // namespace lumivane
