// EditorModel: the import of files and folders, folder adoption, the sequence-match offer and the
// reveal of what came in.
//
// importCount is the progress every running import shares: the starter adds 1, a run adds the number of
// files it found and gives that 1 back, then takes 1 off for every file it settles (found in the
// library, imported or failed; a file another run imports once that run has settled it). Above 0, an
// import is running.
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>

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
    ImportedFiles imported = co_await importFiles(std::move(files), reveal);
    std::vector<MediaAsset> result = std::move(imported.assets);
    std::vector<std::string> failed = std::move(imported.failed);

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

// The files wait for their turn in a window that moves as the first of them is settled: those in it are
// read by the media store at once, on its workers, and their answers come back in any order.
namespace {

struct ImportWindow {
    enum class Kind { read, known, repeated, elsewhere };
    struct Entry {
        std::string path;
        Kind kind = Kind::read;
        bool answered = false;
        std::optional<MediaAsset> asset;  // read: the asset made of the file; known: the library's
    };
    std::vector<Entry> entries;
    std::size_t settled = 0;       // entries before it are settled
    std::function<void()> wake;    // set while the run waits for the entry at `settled`

    void answer(std::size_t index, std::optional<MediaAsset> asset) {
        entries[index].answered = true;
        entries[index].asset = std::move(asset);
        if (index == settled && wake) std::exchange(wake, {})();
    }
};

}  // namespace

MainTask<EditorModel::ImportedFiles> EditorModel::importFiles(std::vector<std::string> files, bool reveal) {
    using Kind = ImportWindow::Kind;
    ImportedFiles out;
    auto window = std::make_shared<ImportWindow>();
    window->entries.reserve(files.size());
    std::set<std::string> read;  // the files this run reads
    // The files another run was importing, each with the place in out.assets it takes once settled.
    std::vector<std::pair<std::size_t, std::string>> elsewhere;
    // A file found in the library, else the asset the run had for it, goes into out.assets at `at`; else
    // it failed. True when it went in.
    auto settleFromLibrary = [&](const std::string& path, const std::optional<MediaAsset>& asset, std::size_t at) {
        const MediaAsset* known = project_.assets.find([&](const MediaAsset& a) { return a.path == path; });
        if (!known && !asset) {
            out.failed.push_back(withReplacementCharacters(lastPathComponent(path)));
            return false;
        }
        out.assets.insert(out.assets.begin() + static_cast<std::ptrdiff_t>(at), known ? *known : *asset);
        return true;
    };
    while (window->settled < files.size()) {
        // Fill the window; the library is looked through once for all the files entering it.
        const std::size_t from = window->entries.size();
        const std::size_t to = std::min(files.size(), window->settled + importsInFlight);
        std::unordered_map<std::string_view, const MediaAsset*> inLibrary;
        for (std::size_t index = from; index < to; ++index) inLibrary.emplace(files[index], nullptr);
        if (!inLibrary.empty())
            for (const MediaAsset& asset : project_.assets)
                if (auto found = inLibrary.find(asset.path); found != inLibrary.end() && !found->second)
                    found->second = &asset;
        for (std::size_t index = from; index < to; ++index) {
            const std::string& path = files[index];
            ImportWindow::Entry entry;
            entry.path = path;
            if (const MediaAsset* known = inLibrary[path]) {
                entry.kind = Kind::known;
                entry.asset = *known;
            } else if (read.count(path)) {
                entry.kind = Kind::repeated;  // settled after its first time, found in the library then or failed
            } else if (pendingImports.count(path)) {
                entry.kind = Kind::elsewhere;  // another run is importing it
            }
            entry.answered = entry.kind != Kind::read;
            window->entries.push_back(std::move(entry));
            if (window->entries.back().answered) continue;
            read.insert(path);
            pendingImports.insert(path);
            // A name that is not UTF-8 can't be stored in the project file: such a file can't be imported.
            if (!isUTF8(path)) {
                window->answer(index, std::nullopt);
                continue;
            }
            std::weak_ptr<ImportWindow> weak = window;
            media_->importFile(path, std::nullopt, [weak, index](std::optional<MediaAsset> asset) {
                if (auto alive = weak.lock()) alive->answer(index, std::move(asset));
            });
        }

        // Wait for the first entry not settled.
        if (!window->entries[window->settled].answered) {
            auto waitForTurn = [window](std::function<void(bool)> resume) {
                window->wake = [resume = std::move(resume)] { resume(true); };
            };
            co_await whenCalled<bool>(waitForTurn);
            continue;
        }

        // Settle every answered entry from the first on: the assets read join the project as one change.
        std::size_t end = window->settled;
        while (end < window->entries.size() && window->entries[end].answered) ++end;
        Project updated = project_;
        bool added = false;
        for (std::size_t i = window->settled; i < end; ++i) {
            ImportWindow::Entry& entry = window->entries[i];
            if (entry.kind != Kind::read || !entry.asset) continue;
            entry.asset->bookmark = makeBookmark(entry.path);
            updated.assets.push_back(*entry.asset);
            added = true;
        }
        if (added) {
            setProject(std::move(updated));
            setIsDirty(true);
        }
        bool released = false;  // files taken off pendingImports
        for (std::size_t i = window->settled; i < end; ++i) {
            ImportWindow::Entry& entry = window->entries[i];
            const std::string& path = entry.path;
            switch (entry.kind) {
            case Kind::known:
            case Kind::repeated:
                settleFromLibrary(path, entry.asset, out.assets.size());
                break;
            case Kind::elsewhere:
                elsewhere.emplace_back(out.assets.size(), path);
                window->settled = i + 1;
                continue;  // counted off once the other run has settled it
            case Kind::read:
                if (entry.asset) {
                    out.assets.push_back(*entry.asset);
                    if (reveal) offerMatchSequence(*entry.asset);
                } else {
                    unreadable.insert(path);
                    out.failed.push_back(withReplacementCharacters(lastPathComponent(path)));
                }
                pendingImports.erase(path);
                released = true;
                break;
            }
            entry.asset.reset();
            window->settled = i + 1;
            setImportCount(importCount_ - 1);
        }
        // The runs waiting for these files go on at the next pass, after this change, never inside it.
        if (released && !importWaiters_.empty())
            runOnMain([waiters = std::exchange(importWaiters_, {})] {
                for (const auto& wake : waiters) wake();
            });
    }

    // The files another run was importing join the result once it has settled them, so that the run's
    // folders are kept or dropped, and its media revealed, with them in the library.
    if (!elsewhere.empty()) {
        std::vector<std::string> paths;
        for (const auto& [at, path] : elsewhere) paths.push_back(path);
        co_await importsSettled(std::move(paths));
        std::size_t added = 0;  // the places were counted without the files settled before
        for (const auto& [at, path] : elsewhere) added += settleFromLibrary(path, std::nullopt, at + added) ? 1 : 0;
        setImportCount(importCount_ - static_cast<int>(elsewhere.size()));
    }
    co_return out;
}

MainTask<void> EditorModel::importsSettled(std::vector<std::string> paths) {
    auto pending = [&] {
        return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) { return pendingImports.count(path) != 0; });
    };
    while (pending()) {
        auto wait = [this](std::function<void(bool)> resume) {
            importWaiters_.push_back([resume = std::move(resume)] { resume(true); });
        };
        co_await whenCalled<bool>(wait);
    }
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
