#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Project.h"

namespace lumivane {

// The library's folder tree, computed from a project whenever it is needed and never stored. Every
// followed folder is a root; an asset whose file lies in a followed folder is placed in the folder that
// directly holds the file, and a sub-folder exists in the tree exactly when some asset lies in it or
// below it. Assets outside every followed folder stay at the top level.
//
//     roots: /Work/Shoot            place: interview.mp4 -> /Work/Shoot
//                                          street.mp4    -> /Work/Shoot/B-roll
//                                          air.mp4       -> /Work/Shoot/B-roll/Drone
//     childFolders(none) = [/Work/Shoot]    childFolders(/Work/Shoot) = [/Work/Shoot/B-roll]
//     folderTitle(/Work/Shoot/B-roll/Drone) = "Shoot / B-roll / Drone"    itemCount(/Work/Shoot) = 3
//
// Containment is pathIsInside; names are ordered as a file manager orders them. A pure value:
// main thread, like the project it is made from.
class MediaTree {
public:
    explicit MediaTree(const Project& project);

    // The followed folders, sorted by name (a folder's name is its last path component; stable).
    const std::vector<MediaFolder>& roots() const { return roots_; }
    // For each asset in a followed folder: the folder that holds its file.
    const std::unordered_map<Uuid, std::string>& place() const { return place_; }

    // The top level's folders (the roots, empty ones too), or the sub-folders of the open folder that
    // hold media at some depth, sorted by name.
    std::vector<std::string> childFolders(const std::optional<std::string>& folder) const;
    // "Shoot / B-roll / Drone"; a path outside every root is titled by its last component.
    std::string folderTitle(const std::string& folder) const;
    // The folders from the root down to this one (just the path when no root holds it).
    std::vector<std::string> folderTrail(const std::string& folder) const;
    bool hasFolder(const std::string& folder) const;
    // The innermost root that holds the path (the first among equals); none outside every root.
    const MediaFolder* rootContaining(const std::string& path) const;
    // Whether the asset lies directly in the folder (none: at the top level, in no followed folder).
    bool holds(const Uuid& asset, const std::optional<std::string>& folder) const;
    // Whether the asset lies in the folder or in any folder below it.
    bool holdsBelow(const Uuid& asset, const std::string& folder) const;
    // The assets directly in the folder (none: at the top level), in the list's order.
    std::vector<MediaAsset> assetsIn(const std::optional<std::string>& folder, const SharedList<MediaAsset>& assets) const;
    // The assets in the folder or in any folder below it, in the list's order.
    std::vector<MediaAsset> assetsUnder(const std::string& folder, const SharedList<MediaAsset>& assets) const;
    // How many assets lie in the folder or below it.
    int itemCount(const std::string& folder) const;

private:
    std::vector<MediaFolder> roots_;
    std::unordered_map<Uuid, std::string> place_;
};

}  // namespace lumivane
