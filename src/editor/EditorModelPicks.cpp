#include <QGuiApplication>

#include <algorithm>

#include "editor/EditorModel.h"

namespace lumivane {

void EditorModel::pickMedia(const MediaPick& pick, const std::vector<MediaPick>& order) {
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    UuidSet assets, incoming;
    std::set<std::string> folders;
    auto add = [&](const MediaPick& item) {
        switch (item.kind) {
        case MediaPick::Kind::asset: assets.insert(item.id); break;
        case MediaPick::Kind::folder: folders.insert(item.path); break;
        case MediaPick::Kind::incoming: incoming.insert(item.id); break;
        }
    };
    const auto at = [&](const MediaPick& item) { return std::find(order.begin(), order.end(), item); };
    if (modifiers & Qt::ShiftModifier && mediaAnchor && at(*mediaAnchor) != order.end() && at(pick) != order.end()) {
        auto from = at(*mediaAnchor), to = at(pick);
        if (from > to) std::swap(from, to);
        for (auto item = from; item <= to; ++item) add(*item);
    } else if (modifiers & Qt::ControlModifier) {
        assets = mediaSelection_;
        folders = folderSelection_;
        incoming = incomingSelection_;
        const bool had = pick.kind == MediaPick::Kind::folder ? folders.count(pick.path) != 0
                         : pick.kind == MediaPick::Kind::asset ? assets.count(pick.id) != 0
                                                               : incoming.count(pick.id) != 0;
        if (!had) add(pick);
        else if (pick.kind == MediaPick::Kind::folder) folders.erase(pick.path);
        else if (pick.kind == MediaPick::Kind::asset) assets.erase(pick.id);
        else incoming.erase(pick.id);
        mediaAnchor = pick;
    } else {
        add(pick);
        mediaAnchor = pick;
    }
    setSelection({});
    setMediaSelection(std::move(assets));
    setFolderSelection(std::move(folders));
    setIncomingSelection(std::move(incoming));
}

void EditorModel::deletePickedMedia(const UuidSet& assets, const std::set<std::string>& folders) {
    if (assets.empty() && folders.empty()) return;
    commitRemoveAssets(assets, folders);
    UuidSet keptAssets;
    for (const Uuid& id : mediaSelection_)
        if (!assets.count(id)) keptAssets.insert(id);
    std::set<std::string> keptFolders;
    for (const std::string& path : folderSelection_)
        if (!folders.count(path)) keptFolders.insert(path);
    setMediaSelection(std::move(keptAssets));
    setFolderSelection(std::move(keptFolders));
}

void EditorModel::cancelIncoming(const UuidSet& ids) {
    std::vector<Uuid> files = incomingFiles_;
    std::erase_if(files, [&](const Uuid& id) { return ids.count(id) != 0; });
    UuidSet picked;
    for (const Uuid& id : incomingSelection_)
        if (!ids.count(id)) picked.insert(id);
    setIncomingFiles(std::move(files));
    setIncomingSelection(std::move(picked));
}

}  // namespace lumivane
