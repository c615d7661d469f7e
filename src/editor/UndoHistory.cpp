#include "editor/UndoHistory.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "editor/ProjectPaths.h"

namespace lumivane {

namespace {

UuidSet assetIDs(const Project& project) {
    UuidSet ids;
    for (const MediaAsset& asset : project.assets) ids.insert(asset.id);
    return ids;
}

UuidSet usedAssetIDs(const Project& project) {
    UuidSet ids;
    for (const Clip& clip : project.clips)
        if (clip.assetID) ids.insert(*clip.assetID);
    return ids;
}

// The restored assets in their own order, each as the current project has it when it has it, then
// the current project's other assets (imported since), except those of a file a restored asset has:
// one file is never two items, and the restored one keeps its clips. The ids of those left out are
// added to displaced.
SharedList<MediaAsset> mergedAssets(const SharedList<MediaAsset>& restored, const SharedList<MediaAsset>& current,
                                    UuidSet& displaced) {
    std::unordered_map<Uuid, std::size_t> currentIndex;
    for (std::size_t i = 0; i < current.size(); ++i) currentIndex.try_emplace(current[i].id, i);
    SharedList<MediaAsset> merged = restored;
    UuidSet restoredIDs;
    std::unordered_set<std::string> restoredFiles;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        restoredIDs.insert(merged[i].id);
        auto found = currentIndex.find(merged[i].id);
        if (found != currentIndex.end() && !(merged[i] == current[found->second]))
            merged.edit(i) = current[found->second];
    }
    for (const MediaAsset& asset : merged) restoredFiles.insert(asset.path);
    for (const MediaAsset& asset : current) {
        if (restoredIDs.count(asset.id)) continue;
        if (restoredFiles.count(asset.path)) displaced.insert(asset.id);
        else merged.push_back(asset);
    }
    return merged;
}

// The hidden paths of after that before does not have: what a step hid.
std::vector<std::string> hiddenBy(const Project& before, const Project& after) {
    std::vector<std::string> added;
    if (!after.hiddenMedia) return added;
    std::unordered_set<std::string_view> had;
    if (before.hiddenMedia)
        for (const std::string& path : *before.hiddenMedia) had.insert(path);
    for (const std::string& path : *after.hiddenMedia)
        if (!had.count(path)) added.push_back(path);
    return added;
}

// Media folders and hidden media come from both states, except the hidden paths taken back (those the
// step being undone hid, unless the restored state hid them too); folders that hold nothing of the
// restored project go unless being imported.
void carryLibraryState(Project& restored, const Project& current, const UuidSet& importingFolders,
                       const std::vector<std::string>& takenBack) {
    std::vector<MediaFolder> folders = current.folders ? current.folders->values() : std::vector<MediaFolder>{};
    if (restored.folders) {
        for (const MediaFolder& folder : *restored.folders) {
            bool known = false;
            for (const MediaFolder& f : folders) known = known || f.id == folder.id;
            if (!known) folders.push_back(folder);
        }
    }
    if (folders.empty()) restored.folders.reset();
    else restored.folders = SharedList<MediaFolder>(std::move(folders));

    std::vector<std::string> hidden;
    std::unordered_set<std::string> seen(takenBack.begin(), takenBack.end());
    if (current.hiddenMedia)
        for (const std::string& path : *current.hiddenMedia)
            if (seen.insert(path).second) hidden.push_back(path);
    for (const std::string& path : takenBack) seen.erase(path);
    if (restored.hiddenMedia)
        for (const std::string& path : *restored.hiddenMedia)
            if (seen.insert(path).second) hidden.push_back(path);
    if (hidden.empty()) restored.hiddenMedia.reset();
    else restored.hiddenMedia = SharedList<std::string>(std::move(hidden));

    pruneFolders(restored, importingFolders);
}

// What undo keeps of the current state in the restored one; the current assets it leaves out for a
// restored one of their file go into displaced.
void carry(Project& restored, const Project& current, const UndoHistory::Library& library,
           const std::vector<std::string>& takenBack, UuidSet& displaced) {
    restored.assets = mergedAssets(restored.assets, current.assets, displaced);
    if (!library.droppedFromDisk.empty()) {
        const UuidSet used = usedAssetIDs(restored);
        restored.assets.removeIf([&](const MediaAsset& asset) {
            return library.droppedFromDisk.count(asset.id) && !used.count(asset.id);
        });
    }
    carryLibraryState(restored, current, library.importingFolders, takenBack);
    restored.magicHistory = current.magicHistory;
}

}  // namespace

void UndoHistory::record(Project before, const Project& after) {
    undoHidden_.push_back(hiddenBy(before, after));
    undo_.push_back(std::move(before));
    if (undo_.size() > limit) {
        undo_.pop_front();
        undoHidden_.pop_front();
    }
    clearRedo();
}

void UndoHistory::foldIntoLast(const Project& before, const Project& after) {
    std::vector<std::string>& hidden = undoHidden_.back();
    for (std::string& path : hiddenBy(before, after))
        if (std::find(hidden.begin(), hidden.end(), path) == hidden.end()) hidden.push_back(std::move(path));
    clearRedo();
}

void UndoHistory::clearRedo() {
    redo_.clear();
    redoKnown_.clear();
    redoHidden_.clear();
    redoDisplaced_.clear();
}

void UndoHistory::clear() {
    undo_.clear();
    undoHidden_.clear();
    clearRedo();
}

std::optional<Project> UndoHistory::undo(const Project& current, const Library& library) {
    if (undo_.empty()) return std::nullopt;
    Project restored = std::move(undo_.back());
    undo_.pop_back();
    std::vector<std::string> hidden = std::move(undoHidden_.back());
    undoHidden_.pop_back();
    redo_.push_back(current);
    redoKnown_.push_back(assetIDs(restored));
    UuidSet displaced;
    carry(restored, current, library, hidden, displaced);
    redoHidden_.push_back(std::move(hidden));
    redoDisplaced_.push_back(std::move(displaced));
    return restored;
}

void UndoHistory::carryLibrary(Project& restored, const Project& current, const Library& library) {
    UuidSet displaced;
    carry(restored, current, library, {}, displaced);
}

std::optional<Project> UndoHistory::redo(const Project& current, const Library& library) {
    if (redo_.empty()) return std::nullopt;
    Project next = std::move(redo_.back());
    redo_.pop_back();
    UuidSet known;
    if (!redoKnown_.empty()) {
        known = std::move(redoKnown_.back());
        redoKnown_.pop_back();
    }
    undo_.push_back(current);
    // The step's hidden paths are in next, as it was when undone; a later undo takes them back again.
    undoHidden_.push_back(std::move(redoHidden_.back()));
    redoHidden_.pop_back();
    const UuidSet displaced = std::move(redoDisplaced_.back());
    redoDisplaced_.pop_back();

    UuidSet removed = std::move(known);
    for (const MediaAsset& asset : next.assets) removed.erase(asset.id);
    SharedList<MediaAsset> assets = current.assets;
    if (!removed.empty()) assets.removeIf([&](const MediaAsset& asset) { return removed.count(asset.id) != 0; });
    // The redone clips keep their media even when it left the library after the undo.
    const UuidSet used = usedAssetIDs(next);
    UuidSet listed;
    for (const MediaAsset& asset : assets) listed.insert(asset.id);
    for (const MediaAsset& asset : next.assets)
        if (used.count(asset.id) && !listed.count(asset.id)) assets.push_back(asset);
    // The mirror of the undo: the items it left out for the restored items of their files come back
    // when those have gone again, so one file is never two items and never none.
    if (!displaced.empty()) {
        std::unordered_set<std::string_view> files;
        for (const MediaAsset& asset : assets) files.insert(asset.path);
        std::vector<MediaAsset> back;
        for (const MediaAsset& asset : next.assets)
            if (displaced.count(asset.id) && !files.count(asset.path) && !listed.count(asset.id)) back.push_back(asset);
        for (MediaAsset& asset : back) assets.push_back(std::move(asset));
    }
    next.assets = std::move(assets);

    carryLibraryState(next, current, library.importingFolders, {});
    next.magicHistory = current.magicHistory;
    return next;
}

}  // namespace lumivane
