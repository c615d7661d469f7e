// EditorModel: picking items in the media library and deleting them.
#include <QGuiApplication>

#include <algorithm>

#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "editor/MediaTree.h"
#include "editor/ProjectPaths.h"

namespace lumivane {

namespace {

constexpr const char* openQuote = "\u201C";
constexpr const char* closeQuote = "\u201D";

// The part after the last slash, with trailing slashes ignored: "/media/clips/" gives "clips". A
// path without a slash is returned whole.
std::string lastComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The assets a deletion removes: the picked ones not under a picked folder (extra), and with them every
// asset under a picked folder (all).
struct Removal {
    UuidSet extra;
    UuidSet all;
};

// An asset both picked itself and lying under a picked folder counts with the folder only. With A
// and B picked and a picked folder holding B and C, extra is {A} and all is {A, B, C}.
Removal gatherRemoval(const Project& project, const UuidSet& assets, const std::set<std::string>& folders) {
    Removal removal;
    UuidSet covered;
    if (!folders.empty()) {
        const MediaTree tree(project);
        for (const std::string& folder : folders)
            for (const MediaAsset& a : tree.assetsUnder(folder, project.assets)) covered.insert(a.id);
    }
    for (const Uuid& id : assets)
        if (!covered.count(id)) removal.extra.insert(id);
    removal.all = removal.extra;
    removal.all.insert(covered.begin(), covered.end());
    return removal;
}

// The keys held now: the setup's when it reads them, else the application's.
Qt::KeyboardModifiers heldNow(const EditorSetup& setup) {
    return setup.keyboardModifiers ? setup.keyboardModifiers() : QGuiApplication::keyboardModifiers();
}

}  // namespace

void EditorModel::pickMedia(const MediaPick& item, const std::vector<MediaPick>& order) {
    pickMedia(item, order, heldNow(setup_));
}

bool EditorModel::mediaPicked(const MediaPick& item) const {
    switch (item.kind) {
        case MediaPick::Kind::asset: return mediaSelection_.count(item.id) != 0;
        case MediaPick::Kind::folder: return folderSelection_.count(item.path) != 0;
        case MediaPick::Kind::incoming: return incomingSelection_.count(item.id) != 0;
    }
    return false;
}

// True when the item was already picked and neither Shift nor Control is held: the picks stay as
// they are, so pressing one of several picked items keeps them all. Otherwise the pick is made
// here and the answer is false.
bool EditorModel::pressMedia(const MediaPick& item, const std::vector<MediaPick>& order) {
    const Qt::KeyboardModifiers held = heldNow(setup_);
    if (mediaPicked(item) && !(held & (Qt::ShiftModifier | Qt::ControlModifier))) return true;
    pickMedia(item, order, held);
    return false;
}

// The three selections are joined into one list, changed there, and split by kind again at the
// end, so that a range or a toggle can mix assets, folders and incoming items. The order passed in
// is what a range runs along.
void EditorModel::pickMedia(const MediaPick& item, const std::vector<MediaPick>& order, Qt::KeyboardModifiers held) {
    std::vector<MediaPick> current;
    for (const Uuid& id : mediaSelection_) current.push_back(MediaPick::asset(id));
    for (const std::string& path : folderSelection_) current.push_back(MediaPick::folder(path));
    for (const Uuid& id : incomingSelection_) current.push_back(MediaPick::incoming(id));

    auto position = [&](const MediaPick& pick) { return std::find(order.begin(), order.end(), pick); };
    // A range needs both its ends in the order given. If the anchor is unset or either end is not
    // in the order, Shift has no effect and the pick goes on as a Control or plain one.
    const bool ranged = (held & Qt::ShiftModifier) && mediaAnchor && position(*mediaAnchor) != order.end() &&
                        position(item) != order.end();
    if (ranged) {
        // The range replaces the earlier picks and leaves the anchor where it is, so the next
        // Shift pick turns around the same item. In the order A B C D with the anchor at C, Shift
        // on A picks A to C, and Shift on D after that picks C and D.
        auto from = position(*mediaAnchor);
        auto to = position(item);
        if (to < from) std::swap(from, to);
        current.assign(from, to + 1);
    } else if (held & Qt::ControlModifier) {
        const auto found = std::find(current.begin(), current.end(), item);
        if (found != current.end())
            current.erase(found);
        else
            current.push_back(item);
        // The anchor moves here even when the toggle took the item out of the picks.
        mediaAnchor = item;
    } else {
        current = {item};
        mediaAnchor = item;
    }

    UuidSet assets, incoming;
    std::set<std::string> folders;
    for (const MediaPick& pick : current) {
        switch (pick.kind) {
            case MediaPick::Kind::asset: assets.insert(pick.id); break;
            case MediaPick::Kind::folder: folders.insert(pick.path); break;
            case MediaPick::Kind::incoming: incoming.insert(pick.id); break;
        }
    }
    setMediaSelection(std::move(assets));
    setFolderSelection(std::move(folders));
    setIncomingSelection(std::move(incoming));
    // A pick in the library clears the selected clips.
    setSelection({});
    if (releaseTextFocus) releaseTextFocus();
}

// Takes the media out of the project and leaves the files alone. pickedAssets are those not
// covered by a folder in folderPaths and may need hiding one by one; removedAssets are all that
// go, and their clips go with them.
void EditorModel::removeAssets(Project& project, const std::set<std::string>& folderPaths,
                               const UuidSet& pickedAssets, const UuidSet& removedAssets, const UuidSet& keepFolders) {
    std::vector<std::string> hidden;
    if (project.hiddenMedia) hidden = project.hiddenMedia->values();
    for (const std::string& path : folderPaths) {
        const bool followed =
            project.folders && std::any_of(project.folders->begin(), project.folders->end(),
                                           [&](const MediaFolder& f) { return f.path == path; });
        // A followed folder is simply no longer followed. A folder inside one is put on the hidden
        // list instead, since the folder above it is still followed.
        if (followed)
            project.folders->removeIf([&](const MediaFolder& f) { return f.path == path; });
        else
            hidden.push_back(path);
    }
    // Runs after the followed folders were taken off, so only files still under a followed folder
    // are hidden. An import of a folder leaves hidden files out of what it finds there.
    for (const MediaAsset& a : project.assets)
        if (pickedAssets.count(a.id) && folderContaining(project, a.path)) hidden.push_back(a.path);
    if (hidden.empty())
        project.hiddenMedia.reset();
    else
        project.hiddenMedia = SharedList<std::string>(std::move(hidden));
    project.clips.removeIf([&](const Clip& c) { return c.assetID && removedAssets.count(*c.assetID); });
    project.assets.removeIf([&](const MediaAsset& a) { return removedAssets.count(a.id) != 0; });
    // Comes last, when the assets are already gone. The caller passes the folders whose import is
    // still running as keepFolders.
    pruneFolders(project, keepFolders);
}

// Asks first only when clips on the timeline use the media; other media goes without a question
// and can be undone. The selections are cleaned up after the commit.
void EditorModel::deletePickedMedia(const UuidSet& assets, const std::set<std::string>& folders) {
    const auto [extra, all] = gatherRemoval(project_, assets, folders);

    if (all.empty()) {
        // Folders without media: they go at once, without an undo step.
        if (folders.empty()) return;
        Project changed = project_;
        if (changed.folders) changed.folders->removeIf([&](const MediaFolder& f) { return folders.count(f.path) != 0; });
        setProject(std::move(changed));
        Project pruned = project_;
        pruneFolders(pruned, importingFolders);
        setProject(std::move(pruned));
        setIsDirty(true);
        std::set<std::string> remaining;
        // set_difference needs both ranges sorted the same way, which std::set gives.
        std::set_difference(folderSelection_.begin(), folderSelection_.end(), folders.begin(), folders.end(),
                            std::inserter(remaining, remaining.end()));
        setFolderSelection(std::move(remaining));
        return;
    }

    // Linked clips share a linkID and count as one: a picture clip and a sound clip with the same
    // linkID add a single key, and the alert speaks of 1 clip.
    std::set<Uuid> clipKeys;
    for (const Clip& c : project_.clips)
        if (c.assetID && all.count(*c.assetID)) clipKeys.insert(c.linkID ? *c.linkID : c.id);
    if (!clipKeys.empty()) {
        std::vector<std::string> names;
        // Assets under a picked folder are not named, as the folder stands for them. Two loose
        // assets and one folder of fifty make "Delete 3 items?".
        for (const MediaAsset& a : project_.assets)
            if (extra.count(a.id)) names.push_back(a.name);
        for (const std::string& folder : folders) names.push_back(lastComponent(folder));
        LumivaneAlert alert;
        if (names.size() == 1)
            alert.messageText = (folders.empty() ? "Delete " : "Delete the folder ") + std::string(openQuote) +
                                names.front() + closeQuote + "?";
        else
            alert.messageText = "Delete " + std::to_string(names.size()) + " items?";
        alert.informativeText = std::to_string(clipKeys.size()) + " clip" +
                                (clipKeys.size() == 1 ? " on the timeline uses" : "s on the timeline use") + " " +
                                (names.size() == 1 ? "it" : "them") +
                                " and will be deleted too. The files stay on your computer, and Undo brings "
                                "everything back.";
        alert.addButton("Delete");
        alert.addButton("Cancel", "Escape");
        // Nothing has been changed up to here, so any answer but Delete leaves the project and the
        // selections as they were.
        if (dialogs_->runModal(alert) != LumivaneAlert::firstButtonReturn) return;
    }

    commitRemoveAssets(assets, folders);

    UuidSet picked;
    for (const Uuid& id : mediaSelection_)
        if (!all.count(id)) picked.insert(id);
    setMediaSelection(std::move(picked));
    std::set<std::string> remaining;
    std::set_difference(folderSelection_.begin(), folderSelection_.end(), folders.begin(), folders.end(),
                        std::inserter(remaining, remaining.end()));
    setFolderSelection(std::move(remaining));
    openFolderFallback();
    // Removing the media also removed its clips, so clipExists must be asked after the commit for
    // their ids to drop out of the selection.
    UuidSet kept;
    for (const Uuid& id : selection_)
        if (clipExists(id)) kept.insert(id);
    setSelection(std::move(kept));
}

void EditorModel::deleteFolder(const std::string& path) { deletePickedMedia({}, {path}); }

void EditorModel::commitRemoveAssets(const UuidSet& assets, const std::set<std::string>& folders) {
    const auto [extra, all] = gatherRemoval(project_, assets, folders);
    const UuidSet keep = importingFolders;
    // extra and all are structured bindings, which a C++17 lambda can't capture by a plain &, so
    // they are captured under names of their own. The references hold because commit runs the
    // change before it returns.
    commit([&, &extra = extra, &all = all](Project& p) { removeAssets(p, folders, extra, all, keep); });
}

}  // namespace lumivane
