// EditorModel: files other programs promise on a drop, from their staging to the library, and their
// home beside the project once it is saved.
#include "editor/PromisedMedia.h"

#include <QPointer>
#include <QString>

#include <algorithm>
#include <system_error>

#include "editor/EditorModel.h"
#include "editor/IncomingDrop.h"
#include "editor/ProjectPaths.h"
#include "platform/dispatch/MainThread.h"
#include "platform/files/AppPaths.h"
#include "platform/files/FileMoves.h"
#include "platform/files/ProjectFile.h"
#include "platform/files/Trash.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

constexpr const char* receivedFolderName = "From Photos";
constexpr const char* stagingName = ".incoming";

// The drop ends once: at the first arrival or item end that finds no file still expected.
void finishWhenComplete(EditorModel& editor, IncomingDrop& drop) {
    // The first import to end after the last arrival closes the drop, even with other imports
    // running; their files have already left the staging folder and every failure has been
    // counted. Those imports end here again and stop at finished. Arrivals after an expiry take
    // remaining from 0 to -1 and stop as well.
    if (drop.remaining != 0 || drop.finished) return;
    drop.finished = true;
    editor.finishIncoming(drop.id, drop.staging, drop.failures);
}

std::string canonicalOrEmpty(const fs::path& path) {
    // Links are resolved in the part of the path that exists, and the rest is only normalised, so
    // two spellings of one place compare equal. Failure is reported as an empty text, not thrown.
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? std::string() : canonical.string();
}

}  // namespace

std::optional<fs::path>& receivedMediaFolderOverride() {
    // One value for the whole process, handed out by reference: setting it redirects both the
    // received files and their staging, and clearing it brings back the application support
    // folder.
    static std::optional<fs::path> folder;
    return folder;
}

fs::path receivedMediaFolder() {
    if (receivedMediaFolderOverride()) return *receivedMediaFolderOverride();
    return AppPaths::applicationSupportSubfolderPath(receivedFolderName);
}

EditorModel::Path EditorModel::receiveDestination() const {
    // A project saved in /home/me/Films receives into /home/me/Films/From Photos; an unsaved one
    // uses the shared folder until adoptReceivedMedia moves its files.
    return fileURL_ ? fileURL_->parent_path() / receivedFolderName : receivedMediaFolder();
}

// Lists a placeholder for each expected file, then starts the promises. Their answers come back
// through receivePromisedFile, and the drop ends through finishIncoming, either when the last file
// is dealt with or when the time limit strikes.
void EditorModel::receivePromisedFiles(std::vector<std::shared_ptr<FilePromise>> promises) {
    if (promises.empty()) return;
    auto drop = std::make_shared<IncomingDrop>();
    drop->id = Uuid::random();
    drop->destination = receiveDestination();
    // Each drop stages into a folder named after it, so the drops still open are known by their ids.
    drop->staging = receivedMediaFolder() / stagingName / drop->id.string();
    std::error_code ignored;
    fs::create_directories(drop->destination, ignored);
    fs::create_directories(drop->staging, ignored);

    int expected = 0;
    // A promise that names no types still counts as one file: type counts of 0, 1 and 3 make 1 + 1
    // + 3 = 5 placeholders.
    for (const auto& promise : promises) expected += std::max(1, promise->typeCount());
    for (int i = 0; i < expected; ++i) {
        drop->items.push_back(Uuid::random());
        // This map leads from a placeholder to its drop. It keeps the entry until the whole drop
        // ends, and so also tells clearIncomingStaging which drops are open.
        incomingDrop[drop->items.back()] = drop->id;
    }
    std::vector<Uuid> listed = incomingFiles_;
    listed.insert(listed.end(), drop->items.begin(), drop->items.end());
    setIncomingFiles(std::move(listed));
    setMediaFolder(std::nullopt);
    setMediaReveal(MediaReveal{MediaPick::incoming(drop->items.front()), Uuid::random()});
    // One step per drop, however many files it brings; finishIncoming takes it back once.
    setImportCount(importCount_ + 1);
    // Set before any promise starts, since every arrival counts it down.
    drop->remaining = expected;

    QPointer<EditorModel> self(this);
    for (const auto& promise : promises)
        promise->receive(drop->staging, [self, drop](std::optional<Path> url) {
            // The editor pointer is tested on the main thread, inside the posted call: it turns
            // null when the editor is destroyed, which may happen between the answer and this
            // call. The shared drop lives as long as a callback holds it.
            runOnMain([self, drop, url] {
                if (self) self->receivePromisedFile(url, drop);
            });
        });
    runOnMainAfter(setup_.incomingTimeout, [self, drop] {
        if (self) self->expireIncomingDrop(drop);
    });
}

void EditorModel::receivePromisedFile(std::optional<Path> url, const std::shared_ptr<IncomingDrop>& drop) {
    // Every answer counts, be it a file, a failure or a cancelled item; an answer left out would
    // keep the drop open until it expires.
    --drop->remaining;
    // Cancels are counted per drop because an arriving file does not say which placeholder it
    // belongs to. With three files expected and one cancelled, the next to arrive is discarded and
    // the other two are imported.
    if (auto cancelled = incomingCancels.find(drop->id); cancelled != incomingCancels.end() && cancelled->second > 0) {
        --cancelled->second;
        // Only what was written into the drop's own staging folder is ever removed.
        if (url && pathIsInside(canonicalOrEmpty(*url), canonicalOrEmpty(drop->staging))) {
            std::error_code ignored;
            fs::remove(*url, ignored);
        }
        finishWhenComplete(*this, *drop);
        return;
    }
    std::optional<Uuid> item;
    // Takes the first placeholder that no earlier arrival took and that is still listed. None may
    // be left, after an expiry for instance; the file is then brought in without one.
    for (const Uuid& id : drop->items) {
        if (drop->taken.count(id)) continue;
        if (std::find(incomingFiles_.begin(), incomingFiles_.end(), id) == incomingFiles_.end()) continue;
        item = id;
        drop->taken.insert(id);
        break;
    }
    if (!url) {
        ++drop->failures;
        finishIncomingItem(item, drop);
        return;
    }
    const Path target = uniqueFileURL(drop->destination / url->filename());
    if (!moveWithoutReplacing(*url, target)) {
        ++drop->failures;
        finishIncomingItem(item, drop);
        return;
    }
    QPointer<EditorModel> self(this);
    // The placeholder stays listed until the import reports back, so the item does not vanish from
    // the library in between.
    importURLs({target}, true, [self, drop, item](std::vector<MediaAsset> assets) {
        if (!self) return;
        // The ids add up over the drop, so the selection grows with each file: after the third
        // import all three are selected, not just the latest.
        for (const MediaAsset& a : assets) drop->received.push_back(a.id);
        self->setMediaSelection(UuidSet(drop->received.begin(), drop->received.end()));
        self->setFolderSelection({});
        self->finishIncomingItem(item, drop);
    });
}

void EditorModel::finishIncomingItem(std::optional<Uuid> item, const std::shared_ptr<IncomingDrop>& drop) {
    if (item) {
        std::vector<Uuid> listed = incomingFiles_;
        std::erase(listed, *item);
        setIncomingFiles(std::move(listed));
        // A placeholder that leaves the list must leave the selection too, or the selection would
        // name an item that is no longer shown.
        UuidSet picked = incomingSelection_;
        picked.erase(*item);
        setIncomingSelection(std::move(picked));
    }
    finishWhenComplete(*this, *drop);
}

void EditorModel::finishIncoming(const Uuid& drop, const Path& staging, int failures) {
    setImportCount(std::max(importCount_ - 1, 0));
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    incomingCancels.erase(drop);
    UuidSet picked = incomingSelection_;
    for (auto entry = incomingDrop.begin(); entry != incomingDrop.end();) {
        if (entry->second == drop) {
            // The selection is cleaned from the same entries that are erased. erase returns the
            // next entry, as the erased iterator may not be advanced.
            picked.erase(entry->first);
            entry = incomingDrop.erase(entry);
        } else {
            ++entry;
        }
    }
    setIncomingSelection(std::move(picked));
    // Without failures the message is left as it was, not cleared.
    if (failures == 1)
        setImportError("One file couldn't be brought in.");
    else if (failures > 1)
        setImportError(std::to_string(failures) + " files couldn't be brought in.");
}

void EditorModel::expireIncomingDrop(const std::shared_ptr<IncomingDrop>& drop) {
    // Once every file has arrived nothing is left to wait for, so imports still running are not
    // cut off by the time limit.
    if (drop->remaining < 1 || drop->finished) return;
    std::vector<Uuid> listed = incomingFiles_;
    std::erase_if(listed, [&](const Uuid& id) {
        return std::find(drop->items.begin(), drop->items.end(), id) != drop->items.end();
    });
    setIncomingFiles(std::move(listed));
    drop->remaining = 0;
    // Marked finished before the clean-up, so that a late answer cannot end the drop, and lower
    // the import count, a second time.
    drop->finished = true;
    finishIncoming(drop->id, drop->staging, 0);
}

void EditorModel::cancelIncoming(const UuidSet& ids) {
    for (const Uuid& id : ids) {
        const auto dropOf = incomingDrop.find(id);
        if (dropOf == incomingDrop.end()) continue;
        // Only ids still listed add to the count, so cancelling the same item twice discards one
        // arrival, not two. This must run before the ids are taken off the list below.
        if (std::find(incomingFiles_.begin(), incomingFiles_.end(), id) == incomingFiles_.end()) continue;
        ++incomingCancels[dropOf->second];
    }
    std::vector<Uuid> listed = incomingFiles_;
    std::erase_if(listed, [&](const Uuid& id) { return ids.count(id) != 0; });
    setIncomingFiles(std::move(listed));
    UuidSet picked = incomingSelection_;
    for (const Uuid& id : ids) picked.erase(id);
    setIncomingSelection(std::move(picked));
}

std::set<std::string> EditorModel::receivedFiles() const {
    std::set<std::string> files;
    std::error_code error;
    // A folder that cannot be listed gives an empty set. The paths are normalised in the same way
    // as in clearIncomingStaging, which compares them as text.
    for (const fs::directory_entry& entry : fs::directory_iterator(receivedMediaFolder(), error))
        if (entry.path().filename() != stagingName) files.insert(entry.path().lexically_normal().string());
    return files;
}

// Clears leftovers from the received-media folder. Only entries named in present can go to the
// Trash, so a file that came in after that set was taken stays, even if nothing uses it yet.
void EditorModel::clearIncomingStaging(const std::set<std::string>& present) {
    const fs::path folder = receivedMediaFolder();
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) return;
    // What the open project or the recovery file's project uses, or an import is reading, stays.
    std::set<std::string> used;
    auto collect = [&](const Project& project) {
        for (const MediaAsset& a : project.assets) {
            used.insert(fs::path(a.path).lexically_normal().string());
            if (a.playablePath) used.insert(fs::path(*a.playablePath).lexically_normal().string());
        }
    };
    collect(project_);
    // A received file being imported right now is not in the project yet.
    for (const std::string& path : pendingImports) used.insert(fs::path(path).lexically_normal().string());
    if (auto recovered = readProjectFile(recoveryURL())) collect(recovered.value());
    for (const fs::directory_entry& entry : listing) {
        const fs::path path = entry.path().lexically_normal();
        if (path.filename() == stagingName || used.count(path.string()) || !present.count(path.string())) continue;
        // Into the Trash, never unlinked: when that fails the file stays.
        moveToTrash(path);
    }
    // Staging folders of drops still open keep their files.
    std::set<std::string> open;
    // Staging folders bear their drop's id as name, so names and ids can be compared directly.
    // When there is no staging folder the loop below has nothing to visit.
    for (const auto& [item, drop] : incomingDrop) open.insert(drop.string());
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / stagingName, error)) {
        if (open.count(entry.path().filename().string())) continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

// Moves the received files that the project uses into a folder beside it, points their assets at
// the new place and then imports those assets again.
void EditorModel::adoptReceivedMedia(const Path& folder) {
    const std::string received = canonicalOrEmpty(receivedMediaFolder());
    // With an empty folder the containment test would accept any absolute path and files from
    // elsewhere would be moved.
    if (received.empty()) return;
    const std::string staging = (fs::path(received) / stagingName).string();
    const Path adoption = folder / receivedFolderName;
    UuidSet moved;
    const std::size_t count = project_.assets.size();
    // The count is fixed at the start, so assets added during the loop are not visited; the second
    // bound keeps the index valid should the list shrink.
    for (std::size_t i = 0; i < count && i < project_.assets.size(); ++i) {
        // A copy, because repointAsset changes the list while the id and the old path are still
        // needed.
        const MediaAsset asset = project_.assets[i];
        // Regular files only (no links, no folders), found inside the received-media folder by their
        // real place, component by component; staged files are not the project's yet.
        std::error_code error;
        if (fs::symlink_status(asset.path, error).type() != fs::file_type::regular) continue;
        const std::string real = canonicalOrEmpty(asset.path);
        if (real.empty() || !pathIsInside(real, received) || real == received || pathIsInside(real, staging)) continue;
        // Made only once a file qualifies, so a project without received media gets no empty
        // folder beside it.
        fs::create_directories(adoption, error);
        const Path target = uniqueFileURL(adoption / fs::path(asset.path).filename());
        // When the move fails the asset keeps its old path, where the file still is, and the loop
        // goes on with the next.
        if (!moveWithoutReplacing(asset.path, target)) continue;
        repointAsset(i, target.lexically_normal().string());
        moved.insert(asset.id);
    }
    if (!moved.empty()) tasks_.start(reimportAssets(std::move(moved)));
}

}  // namespace lumivane
