/*
 * Works out once, from a project, which folder each asset held by a followed folder lies in, then
 * answers the library's folder questions from that placement. The constructor sorts the followed
 * folders and fills the placement; the queries only read the two. An asset without a placement
 * belongs to the top level, which callers name by passing no folder. The tree doesn't follow later
 * changes to the project, so a changed project needs a new one.
 */
#include "editor/MediaTree.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>

#include "editor/ProjectPaths.h"
#include "platform/files/FinderOrder.h"

namespace lumivane {

namespace {

// The non-empty components of a path fragment.
std::vector<std::string> components(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t slash = std::min(text.find('/', start), text.size());
        // Skips the empty pieces that leading, doubled or trailing slashes make: "/a//b/" gives
        // "a" and "b".
        if (slash > start) parts.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

}  // namespace

MediaTree::MediaTree(const Project& project) {
    if (project.folders) roots_ = project.folders->values();
    // Followed folders with the same last component keep the project's order.
    std::stable_sort(roots_.begin(), roots_.end(), [](const MediaFolder& a, const MediaFolder& b) {
        return finderLess(lastPathComponent(a.path), lastPathComponent(b.path));
    });
    // A followed folder holds a file when it is the file's path itself, or the file's folder or one above
    // it. The second doesn't depend on the file's name: it is worked out once per folder.
    std::unordered_map<std::string_view, bool> heldBelow;
    // Holds views into the strings of roots_, so it is filled after the sort, which moves them.
    std::unordered_set<std::string_view> followed;
    for (const MediaFolder& root : roots_) followed.insert(root.path);
    for (const MediaAsset& asset : project.assets) {
        const std::size_t slash = asset.path.find_last_of('/');
        bool held;
        if (slash == std::string::npos || slash + 1 == asset.path.size()) {
            // With no slash, or nothing after the last one, the path has no folder and name to
            // split, so it gets the full lookup and stays out of the cache.
            held = folderContaining(project, asset.path) != nullptr;
        } else {
            const std::string_view folder(asset.path.data(), slash);
            auto known = heldBelow.find(folder);
            if (known == heldBelow.end()) {
                const bool below = std::any_of(roots_.begin(), roots_.end(), [&](const MediaFolder& root) {
                    // Leaves out a root that is this very file, because the answer is cached for
                    // its whole folder. If "/m/a.mov" is followed, counting it here would also
                    // place "/m/b.mov".
                    return root.path != asset.path && pathIsInside(asset.path, root.path);
                });
                known = heldBelow.emplace(folder, below).first;
            }
            held = known->second || followed.count(asset.path) > 0;
        }
        // Assets that aren't held get no entry, and that absence is what marks them as top level.
        // "/m/day/a.mov" is stored under "/m/day".
        if (held) place_.emplace(asset.id, slash == std::string::npos ? std::string() : asset.path.substr(0, slash));
    }
}

std::vector<std::string> MediaTree::childFolders(const std::optional<std::string>& folder) const {
    std::vector<std::string> children;
    if (!folder) {
        for (const MediaFolder& root : roots_) children.push_back(root.path);
        return children;
    }
    // The closing slash keeps "/m/day2" from passing as a child of "/m/day".
    const std::string prefix = *folder + "/";
    std::set<std::string> names;
    for (const auto& [id, holder] : place_) {
        if (holder.compare(0, prefix.size(), prefix) != 0) continue;
        // Subfolders are inferred from placed files: under "/m", a holder "/m/day/cam" yields
        // "day", and the set merges repeats. A folder with no placed file at any depth doesn't
        // appear.
        const std::vector<std::string> rest = components(holder.substr(prefix.size()));
        if (!rest.empty()) names.insert(rest.front());
    }
    std::vector<std::string> sorted(names.begin(), names.end());
    sortInFinderOrder(sorted);
    for (const std::string& name : sorted) children.push_back(prefix + name);
    return children;
}

std::string MediaTree::folderTitle(const std::string& folder) const {
    const MediaFolder* root = rootContaining(folder);
    if (!root) return lastPathComponent(folder);
    std::string title = lastPathComponent(root->path);
    // The start is capped because substr throws when it lies past the end. With root "/m/Trip",
    // "/m/Trip/day/cam" becomes "Trip / day / cam".
    for (const std::string& part : components(folder.substr(std::min(root->path.size(), folder.size()))))
        title += " / " + part;
    return title;
}

std::vector<std::string> MediaTree::folderTrail(const std::string& folder) const {
    const MediaFolder* root = rootContaining(folder);
    if (!root) return {folder};
    std::vector<std::string> trail{root->path};
    // Each step extends the one before, giving "/m/Trip", then "/m/Trip/day"; the trail starts at
    // the followed folder, not at the disk's root.
    for (const std::string& part : components(folder.substr(std::min(root->path.size(), folder.size()))))
        trail.push_back(trail.back() + "/" + part);
    return trail;
}

// A followed folder counts even when it holds nothing; another folder counts only through the
// files placed in it.
bool MediaTree::hasFolder(const std::string& folder) const {
    for (const MediaFolder& root : roots_)
        if (root.path == folder) return true;
    for (const auto& [id, holder] : place_)
        if (pathIsInside(holder, folder)) return true;
    return false;
}

const MediaFolder* MediaTree::rootContaining(const std::string& path) const {
    return innermostFolder(roots_, path);
}

// Matches the direct folder only. With no folder given, it is true for assets that have no
// placement, including ids the tree has never seen.
bool MediaTree::holds(const Uuid& asset, const std::optional<std::string>& folder) const {
    const auto placed = place_.find(asset);
    return folder ? placed != place_.end() && placed->second == *folder : placed == place_.end();
}

bool MediaTree::holdsBelow(const Uuid& asset, const std::string& folder) const {
    const auto placed = place_.find(asset);
    return placed != place_.end() && pathIsInside(placed->second, folder);
}

// Keeps the order of the list passed in, which may be a filtered or sorted one.
std::vector<MediaAsset> MediaTree::assetsIn(const std::optional<std::string>& folder,
                                            const SharedList<MediaAsset>& assets) const {
    std::vector<MediaAsset> in;
    for (const MediaAsset& asset : assets)
        if (holds(asset.id, folder)) in.push_back(asset);
    return in;
}

std::vector<MediaAsset> MediaTree::assetsUnder(const std::string& folder, const SharedList<MediaAsset>& assets) const {
    std::vector<MediaAsset> under;
    for (const MediaAsset& asset : assets)
        if (holdsBelow(asset.id, folder)) under.push_back(asset);
    return under;
}

// Counts over the project's placements, not over a list from the caller, so a filtered view
// doesn't change the number.
int MediaTree::itemCount(const std::string& folder) const {
    return static_cast<int>(std::count_if(place_.begin(), place_.end(),
                                          [&](const auto& entry) { return pathIsInside(entry.second, folder); }));
}

}  // namespace lumivane
