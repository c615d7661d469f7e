// EditorModel: following imported folders and files on disk.
//
// One run notices what happened to the library's files while the program was closed or in the
// background: followed folders and files that were moved or renamed (found through their bookmarks,
// unless they went to the Trash), files replaced by one of the same name with another extension, files
// gone from a followed folder (dropped when no clip uses them) and files new in a followed folder. Files
// on disk are never changed. Every disk read runs on a worker: the main thread only applies what was
// found, to the project as it is by then, and does nothing per file that grows with the library.
#include <QString>

#include <unordered_set>

#include "editor/EditorModel.h"
#include "editor/MediaTree.h"
#include "editor/MissingMedia.h"
#include "editor/ProjectPaths.h"
#include "media/FolderScan.h"
#include "media/MediaFileTypes.h"
#include "model/Utf8.h"
#include "platform/files/FileBookmark.h"
#include "platform/files/Trash.h"

namespace lumivane {

namespace {

namespace fs = std::filesystem;

// Where the bookmarks of missing folders and files lead, found on a copy of the project.
struct Moves {
    std::vector<std::pair<std::string, std::string>> folders;  // old path, new path, in order
    struct File {
        Uuid id;
        std::string from;
        std::string to;
    };
    std::vector<File> files;
};

// The place a bookmark leads to, when it may stand in for the missing item there.
std::optional<std::string> followedTo(const std::optional<Bytes>& bookmark) {
    if (!bookmark) return std::nullopt;
    const auto found = resolveBookmark(*bookmark);
    if (!found) return std::nullopt;
    std::string path = standardPath(*found);
    if (!isUTF8(path) || isInTrash(path) || !existsOnDisk(path)) return std::nullopt;
    return path;
}

// Any thread: reads the disk. The copy is this call's own.
Moves findMoves(Project library) {
    Moves moves;
    if (library.folders) {
        for (std::size_t i = 0; i < library.folders->size(); ++i) {
            const MediaFolder folder = (*library.folders)[i];
            if (isFolderOnDisk(folder.path)) continue;
            const auto now = followedTo(folder.bookmark);
            if (!now || !isFolderOnDisk(*now)) continue;
            moves.folders.emplace_back(folder.path, *now);
            // Folders inside it and the files in it move along before they are looked at.
            rebasePaths(library, folder.path, *now);
        }
    }
    for (const MediaAsset& asset : library.assets) {
        if (existsOnDisk(asset.path)) continue;
        const auto now = followedTo(asset.bookmark);
        if (now && *now != asset.path) moves.files.push_back({asset.id, asset.path, *now});
    }
    return moves;
}

std::string stemOf(const std::string& path) {
    const std::string name = lastPathComponent(path);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string extensionOf(const std::string& path) {
    const std::string name = lastPathComponent(path);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

std::string lowered(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

// For a missing file: the media files beside it with its name and another extension (any thread).
std::vector<std::string> replacementCandidates(const std::string& missing) {
    std::vector<std::string> candidates;
    const std::string base = lowered(stemOf(missing));
    const std::string extension = lowered(extensionOf(missing));
    std::error_code error;
    for (fs::directory_iterator it(parentPath(missing), error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        if (lowered(stemOf(path)) != base || lowered(extensionOf(path)) == extension || !isMediaFile(path)) continue;
        if (isUTF8(path)) candidates.push_back(standardPath(path));
    }
    return candidates;
}

}  // namespace

MainTask<void> EditorModel::syncMediaFolders() {
    if (syncingFolders) co_return;  // the run under way does the work
    syncingFolders = true;

    // Moved and renamed folders and files.
    auto follow = [library = project_] { return findMoves(library); };
    const Moves moves = co_await onWorker(follow);
    Project updated = project_;
    for (const auto& [from, to] : moves.folders)
        if (updated.folders && updated.folders->find([&from = from](const MediaFolder& f) { return f.path == from; }))
            rebasePaths(updated, from, to);
    UuidSet moved;
    for (const auto& [from, to] : moves.folders)
        for (const MediaAsset& asset : updated.assets)
            if (pathIsInside(asset.path, to)) moved.insert(asset.id);
    for (const Moves::File& file : moves.files) {
        MediaAsset* asset = updated.assets.editFirst([&](const MediaAsset& a) { return a.id == file.id; });
        if (!asset || asset->path != file.from) continue;
        // A name the person gave stays; the file's own name follows the file.
        if (asset->name == stemOf(file.from)) asset->name = stemOf(file.to);
        asset->path = file.to;
        moved.insert(file.id);
    }
    if (!(updated.assets == project_.assets && updated.folders == project_.folders &&
          updated.hiddenMedia == project_.hiddenMedia)) {
        endLiveEdit();
        setProject(std::move(updated));
        setIsDirty(true);
        if (mediaFolder_ && !MediaTree(project_).hasFolder(*mediaFolder_)) setMediaFolder(std::nullopt);
    }
    if (!moved.empty()) co_await reimportAssets(std::move(moved));

    co_await adoptReplacedFiles();

    // Files gone from a followed folder that still exists leave the library when no clip uses them.
    {
        struct Candidate {
            Uuid id;
            std::string path;
            std::string folder;
        };
        std::unordered_set<Uuid> used;
        for (const Clip& clip : project_.clips)
            if (clip.assetID) used.insert(*clip.assetID);
        std::vector<Candidate> candidates;
        for (const MediaAsset& asset : project_.assets)
            if (!used.count(asset.id))
                if (const MediaFolder* folder = folderContaining(project_, asset.path))
                    candidates.push_back({asset.id, asset.path, folder->path});
        auto check = [candidates = std::move(candidates)] {
            UuidSet gone;
            for (const Candidate& c : candidates)
                if (!existsOnDisk(c.path) && isFolderOnDisk(c.folder)) gone.insert(c.id);
            return gone;
        };
        const UuidSet vanished = co_await onWorker(check);
        // Clips may have come since: a file a clip now uses stays, shown as missing.
        UuidSet dropped;
        for (const MediaAsset& asset : project_.assets)
            if (vanished.count(asset.id)) dropped.insert(asset.id);
        for (const Clip& clip : project_.clips)
            if (clip.assetID) dropped.erase(*clip.assetID);
        if (!dropped.empty()) {
            endLiveEdit();
            Project remaining = project_;
            remaining.assets.removeIf([&](const MediaAsset& a) { return dropped.count(a.id) != 0; });
            setProject(std::move(remaining));
            droppedFromDisk.insert(dropped.begin(), dropped.end());
            UuidSet selection = mediaSelection_;
            for (const Uuid& id : dropped) selection.erase(id);
            if (selection != mediaSelection_) setMediaSelection(std::move(selection));
            setIsDirty(true);
            openFolderFallback();
        }
    }

    // Files new in a followed folder, scanned one folder after another.
    std::vector<Path> additions;
    std::vector<std::string> followed;
    if (project_.folders)
        for (const MediaFolder& folder : *project_.folders) followed.push_back(folder.path);
    for (const std::string& folder : followed) {
        if (!isFolderOnDisk(folder)) continue;
        auto scan = [folder] { return mediaFilesInFolder(folder); };
        const std::vector<std::string> found = co_await onWorker(scan);
        std::unordered_set<std::string_view> known;
        for (const MediaAsset& asset : project_.assets) known.insert(asset.path);
        for (const std::string& path : found)
            if (!known.count(path) && !isHidden(project_, path) && !pendingImports.count(path) && !unreadable.count(path))
                additions.emplace_back(path);
    }
    if (!additions.empty()) importURLs(std::move(additions), false);
    syncingFolders = false;
}

MainTask<void> EditorModel::adoptReplacedFiles() {
    FileClaims claims(project_);
    std::vector<std::pair<Uuid, std::string>> files;
    for (const MediaAsset& asset : project_.assets) files.emplace_back(asset.id, asset.path);
    struct Replaced {
        Uuid id;
        std::string path;  // the item's file, gone
        std::vector<std::string> candidates;
    };
    auto look = [files = std::move(files)] {
        std::vector<Replaced> replacements;
        for (const auto& [id, path] : files)
            if (!existsOnDisk(path)) replacements.push_back({id, path, replacementCandidates(path)});
        return replacements;
    };
    const auto found = co_await onWorker(look);

    bool adopted = false;
    for (const auto& [id, path, candidates] : found) {
        std::vector<std::string> free;
        for (const std::string& candidate : candidates)
            if (claims.isFreeFor(candidate, path)) free.push_back(candidate);
        // No candidate, or several alike: the file stays missing.
        if (free.size() != 1) continue;
        const auto index = assetIndex(id);
        if (!index) continue;
        std::optional<MediaAsset> fresh = co_await importMediaFile(free.front(), project_.assets[*index]);
        if (!fresh) continue;
        const auto now = assetIndex(id);
        if (!now) continue;
        claims.claim(free.front(), path);
        fresh->bookmark = makeBookmark(fresh->path);
        fresh->relativePath.reset();
        endLiveEdit();
        Project updated = project_;
        updated.assets.edit(*now) = std::move(*fresh);
        setProject(std::move(updated));
        setIsDirty(true);
        // The asset itself changed outside the commit: its undo step holds the clip fits alone.
        commitFitToMedia(id);
        adopted = true;
    }
    // Nothing adopted, nothing to show again: a look that finds every file in place costs no rebuild.
    if (!adopted) co_return;
    emit projectChanged();
    scheduleRebuild();
}

void EditorModel::openFolderFallback() {
    if (!mediaFolder_) return;
    const MediaTree tree(project_);
    std::string folder = *mediaFolder_;
    if (tree.hasFolder(folder)) return;
    while (tree.rootContaining(folder)) {
        folder = parentPath(folder);
        if (tree.hasFolder(folder)) {
            setMediaFolder(folder);
            return;
        }
    }
    setMediaFolder(std::nullopt);
}

}  // namespace lumivane
