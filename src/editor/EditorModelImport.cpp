// EditorModel: the import of files and folders, folder adoption, the sequence-match offer and the
// reveal of what came in.
//
// importCount is the progress every running import shares: the starter adds 1, a run adds the number of
// files it found and gives that 1 back, then takes 1 off for every file it settles (found in the
// library, skipped while another run imports it, imported or failed). Above 0, an import is running.
#include <QGuiApplication>

#include <cstdio>

#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "editor/MediaTree.h"
#include "editor/ProjectPaths.h"
#include "media/FFmpegConversion.h"
#include "media/FolderScan.h"
#include "media/MediaStore.h"
#include "model/FrameSettings.h"
#include "model/Utf8.h"
#include "platform/files/FileBookmark.h"

namespace lumivane {

namespace {

// A failed import names at most this many files.
constexpr std::size_t namedFailures = 8;

std::string failureMessage(const std::vector<std::string>& names, bool ffmpegFound) {
    std::string message = "Couldn't import ";
    for (std::size_t i = 0; i < names.size() && i < namedFailures; ++i) message += (i ? ", " : "") + names[i];
    if (names.size() > namedFailures) message += " and " + std::to_string(names.size() - namedFailures) + " more";
    message += ".";
    if (!ffmpegFound) message += ffmpegMissingHint;
    return message;
}

std::string frameText(std::int64_t width, std::int64_t height, double fps) {
    return std::to_string(width) + " \u00D7 " + std::to_string(height) + " \u00B7 " + fpsLabel(fps);
}

}  // namespace

std::optional<std::size_t> EditorModel::assetIndex(const Uuid& id) const {
    const std::ptrdiff_t index = project_.assets.indexWhere([&](const MediaAsset& a) { return a.id == id; });
    if (index < 0) return std::nullopt;
    return static_cast<std::size_t>(index);
}

MainTask<std::optional<MediaAsset>> EditorModel::importMediaFile(std::string path, std::optional<MediaAsset> replacing) {
    // A name that is not UTF-8 can't be stored in the project file: such a file can't be imported.
    if (!isUTF8(path)) co_return std::nullopt;
    auto import = [this, path, replacing](std::function<void(std::optional<MediaAsset>)> done) {
        media_->importFile(path, replacing, std::move(done));
    };
    std::optional<MediaAsset> asset = co_await whenCalled<std::optional<MediaAsset>>(import);
    co_return asset;
}

bool EditorModel::mouseButtonsHeld() const {
    if (setup_.mouseButtonsHeld) return setup_.mouseButtonsHeld();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::mouseButtons() != Qt::NoButton;
}

// --- The import run -------------------------------------------------------------------------------------

void EditorModel::importURLs(std::vector<Path> urls, bool reveal, ImportCompletion completion) {
    if (urls.empty()) return;
    setImportCount(importCount_ + 1);
    tasks_.start(performImport(std::move(urls), reveal), std::move(completion));
}

MainTask<std::vector<MediaAsset>> EditorModel::performImport(std::vector<Path> urls, bool reveal) {
    std::vector<std::string> files;        // every file to import, in the order found
    std::vector<MediaFolder> newFolders;   // the folders this run began to follow
    std::optional<std::string> followedFolder;  // the last folder item a followed folder already covered
    std::vector<MediaAsset> result;
    std::vector<std::string> failed;       // names of the files that could not be imported

    for (const Path& url : urls) {
        const std::string path = standardPath(url);
        // A folder whose path is not UTF-8 is not followed: it fails below as one item.
        if (isUTF8(path) && isFolderOnDisk(path)) {
            AdoptedFolder adopted = adoptFolder(path);
            if (adopted.folder) {
                importingFolders.insert(adopted.folder->id);
                newFolders.push_back(std::move(*adopted.folder));
            } else if (adopted.alreadyFollowed) {
                followedFolder = path;
            }
            auto scan = [path] { return mediaFilesInFolder(path); };
            const std::vector<std::string> found = co_await onWorker(scan);
            for (const std::string& file : found)
                if (!isHidden(project_, file)) files.push_back(file);
            continue;
        }
        // A file named by the person comes back even when it, or a folder above it, was hidden.
        Project updated = project_;
        if (updated.hiddenMedia)
            updated.hiddenMedia->removeIf([&](const std::string& entry) { return pathIsInside(path, entry); });
        setProject(std::move(updated));
        files.push_back(path);
    }

    setImportCount(importCount_ + static_cast<int>(files.size()) - 1);
    for (const std::string& path : files) {
        if (const MediaAsset* known = project_.assets.find([&](const MediaAsset& a) { return a.path == path; })) {
            result.push_back(*known);
            setImportCount(importCount_ - 1);
            continue;
        }
        if (pendingImports.count(path)) {  // another run is importing it
            setImportCount(importCount_ - 1);
            continue;
        }
        pendingImports.insert(path);
        std::optional<MediaAsset> asset = co_await importMediaFile(path, std::nullopt);
        if (!asset) {
            unreadable.insert(path);
            failed.push_back(withReplacementCharacters(lastPathComponent(path)));
        } else {
            asset->bookmark = makeBookmark(path);
            Project updated = project_;
            updated.assets.push_back(*asset);
            setProject(std::move(updated));
            setIsDirty(true);
            result.push_back(*asset);
            if (reveal) offerMatchSequence(*asset);
        }
        pendingImports.erase(path);
        setImportCount(importCount_ - 1);
    }

    // From here to the end nothing waits: no other work sees the state in between.
    for (const MediaFolder& folder : newFolders) importingFolders.erase(folder.id);
    Project pruned = project_;
    pruneFolders(pruned, importingFolders);
    setProject(std::move(pruned));
    for (const MediaFolder& folder : newFolders) {
        const bool kept = project_.folders && project_.folders->find([&](const MediaFolder& f) { return f.id == folder.id; });
        if (!kept) setImportError("There's no media in \u201C" + lastPathComponent(folder.path) + "\u201D.");
    }
    if (!failed.empty()) setImportError(failureMessage(failed, findFFmpeg(media_->conversion.ffmpegCandidates).has_value()));
    if (reveal) revealImported(result, newFolders, followedFolder);
    co_return result;
}

EditorModel::AdoptedFolder EditorModel::adoptFolder(const std::string& path) {
    Project updated = project_;
    if (updated.hiddenMedia) {
        updated.hiddenMedia->removeIf([&](const std::string& entry) {
            return pathIsInside(entry, path) || pathIsInside(path, entry);
        });
        if (updated.hiddenMedia->empty()) updated.hiddenMedia.reset();
    }
    setProject(std::move(updated));
    if (folderContaining(project_, path)) return {std::nullopt, true};

    MediaFolder folder{Uuid::random(), path, std::nullopt, makeBookmark(path)};
    updated = project_;
    SharedList<MediaFolder> folders;
    if (updated.folders)
        for (const MediaFolder& inner : *updated.folders)
            if (!pathIsInside(inner.path, path)) folders.push_back(inner);
    folders.push_back(folder);
    updated.folders = std::move(folders);
    setProject(std::move(updated));
    setIsDirty(true);
    return {std::move(folder), false};
}

// --- The sequence-match offer -------------------------------------------------------------------------

void EditorModel::offerMatchSequence(const MediaAsset& asset) {
    if (asset.kind != MediaKind::video || project_.settingsLocked || asset.width < 1 || asset.height < 1) return;
    const double rate = standardFrameRate(asset.fps);
    // From here on the offer is never made again for this project, whatever the answer.
    Project locked = project_;
    locked.settingsLocked = true;
    setProject(std::move(locked));
    if (project_.width == asset.width && project_.height == asset.height && project_.fps == rate) return;

    LumivaneAlert alert;
    alert.messageText = "Match the sequence to \u201C" + asset.name + "\u201D?";
    alert.informativeText = frameText(asset.width, asset.height, rate) + "\nThe sequence is currently " +
                            frameText(project_.width, project_.height, project_.fps) + ".";
    alert.addButton("Match");
    alert.addButton("Keep Current", "Escape");
    if (dialogs_->runModal(alert) == LumivaneAlert::firstButtonReturn)
        commit([&](Project& p) { lumivane::matchSequence(p, asset); });
}

// --- The reveal -----------------------------------------------------------------------------------------

void EditorModel::revealImported(const std::vector<MediaAsset>& assets, const std::vector<MediaFolder>& newFolders,
                                 const std::optional<std::string>& followedFolder) {
    // The library does not move under a held mouse button.
    if (mouseButtonsHeld()) return;
    const MediaTree tree(project_);
    if (followedFolder && tree.hasFolder(*followedFolder)) {
        setMediaFolder(*followedFolder);
        setMediaSelection({});
        setFolderSelection({});
        return;
    }

    std::vector<MediaFolder> kept;
    for (const MediaFolder& folder : newFolders)
        if (project_.folders && project_.folders->find([&](const MediaFolder& f) { return f.id == folder.id; }))
            kept.push_back(folder);
    if (!kept.empty()) {
        UuidSet loose;
        for (const MediaAsset& asset : assets)
            if (!tree.place().count(asset.id)) loose.insert(asset.id);
        std::set<std::string> folders;
        for (const MediaFolder& folder : kept) folders.insert(folder.path);
        setMediaFolder(std::nullopt);
        setMediaSelection(std::move(loose));
        setFolderSelection(std::move(folders));
        mediaAnchor = MediaPick::folder(kept.front().path);
        setMediaReveal(MediaReveal{*mediaAnchor, Uuid::random()});
        return;
    }

    const MediaAsset* target = nullptr;
    for (const MediaAsset& asset : assets)
        if (assetIndex(asset.id)) {
            target = &asset;
            break;
        }
    if (!target) return;
    auto placeOf = [&](const Uuid& id) -> std::optional<std::string> {
        auto placed = tree.place().find(id);
        if (placed == tree.place().end()) return std::nullopt;
        return placed->second;
    };
    const std::optional<std::string> folder = placeOf(target->id);
    UuidSet siblings;
    for (const MediaAsset& asset : assets)
        if (placeOf(asset.id) == folder) siblings.insert(asset.id);
    setMediaFolder(folder);
    setMediaSelection(std::move(siblings));
    setFolderSelection({});
    mediaAnchor = MediaPick::asset(target->id);
    setMediaReveal(MediaReveal{*mediaAnchor, Uuid::random()});
}

}  // namespace lumivane
