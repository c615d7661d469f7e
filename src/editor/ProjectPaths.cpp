/*
 * Splits, compares and rewrites the media paths of a project as text, and asks the disk only
 * whether something is there. When a project has moved, its stored relative paths are turned into
 * candidates under the new base; a folder found that way carries everything recorded below it
 * along through a prefix rewrite, and the assets still lost are then tried one by one. Containment
 * is one byte-wise rule shared by the folder lookup, hiding and pruning, so the paths compared
 * must already be written in the same form.
 */
#include "editor/ProjectPaths.h"

#include <string_view>
#include <system_error>
#include <vector>

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// The components of a path with "." and ".." taken out: "/", then each name.
std::vector<std::string> standardComponents(const fs::path& path) {
    std::vector<std::string> parts;
    // A trailing "/" leaves an empty last component after normalising; dropping it makes "/a/b/"
    // and "/a/b" split alike.
    for (const fs::path& part : path.lexically_normal())
        if (!part.empty()) parts.push_back(part.string());
    return parts;
}

std::string relativePath(const std::vector<std::string>& base, const fs::path& target) {
    const std::vector<std::string> parts = standardComponents(target);
    // Whole components are compared, so Films and Films2 share nothing. A target equal to base
    // yields an empty text, which candidate turns back into base.
    std::size_t shared = 0;
    while (shared < base.size() && shared < parts.size() && base[shared] == parts[shared]) ++shared;
    std::string out;
    auto append = [&](const std::string& part) {
        if (!out.empty()) out += '/';
        out += part;
    };
    for (std::size_t i = shared; i < base.size(); ++i) append("..");
    for (std::size_t i = shared; i < parts.size(); ++i) append(parts[i]);
    return out;
}

std::string candidate(const fs::path& base, const std::string& relative) {
    // Joining an empty relative path, or one that ends in "..", can leave a trailing "/"; it is
    // cut so that the result compares equal to paths recorded without one.
    std::string path = (base / relative).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool existsAt(const std::string& path, bool folder) {
    // With an error code these calls do not throw: a path that cannot be examined, for lack of
    // permission say, counts as not there.
    std::error_code ignored;
    return folder ? fs::is_directory(path, ignored) : fs::exists(path, ignored);
}

// path with its leading prefix replaced; none when the prefix does not lead it.
std::optional<std::string> moved(const std::string& path, const std::string& oldPrefix, const std::string& newPrefix) {
    if (path == oldPrefix) return newPrefix;
    // The "/" after the prefix keeps /a/b from matching /a/bc. The remainder keeps that slash, so
    // moving /a/b to /x turns /a/b/c into /x + /c.
    if (path.size() > oldPrefix.size() && path.compare(0, oldPrefix.size(), oldPrefix) == 0 &&
        path[oldPrefix.size()] == '/')
        return newPrefix + path.substr(oldPrefix.size());
    return std::nullopt;
}

}  // namespace

std::string standardPath(const fs::path& path) {
    std::error_code ignored;
    // When the current folder cannot be determined, absolute gives an empty path, and the result
    // is empty too.
    fs::path absolute = path.is_absolute() ? path : fs::absolute(path, ignored);
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string lastPathComponent(const std::string& path) {
    std::string_view text = path;
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    const std::size_t slash = text.find_last_of('/');
    if (slash == std::string_view::npos || text.size() == 1) return std::string(text);
    return std::string(text.substr(slash + 1));
}

std::string parentPath(const std::string& path) {
    std::string_view text = path;
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    const std::size_t slash = text.find_last_of('/');
    // A bare name has no parent; the empty result is what ends the walk in nearestFolderOnDisk for
    // a relative path.
    if (slash == std::string_view::npos) return {};
    return slash == 0 ? "/" : std::string(text.substr(0, slash));
}

bool existsOnDisk(const std::string& path) { return existsAt(path, false); }

std::string nearestFolderOnDisk(const std::string& path) {
    for (std::string folder = parentPath(path); !folder.empty(); folder = parentPath(folder)) {
        if (isFolderOnDisk(folder)) return folder;
        // The parent of "/" is "/" again, so without this stop the walk would never end when even
        // the root cannot be examined.
        if (folder == "/") break;
    }
    return {};
}

bool isFolderOnDisk(const std::string& path) { return existsAt(path, true); }

bool pathIsInside(const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    // Below it: the folder, then "/" unless the folder ends in one, then at least one more character.
    const bool slashed = !folder.empty() && folder.back() == '/';
    // For /a/b the prefix is 5 bytes: /a/b/c has 6 and a "/" at index 4, so it lies inside, while
    // /a/b/ has only 5 and does not. For "/" the prefix is 1, so /x lies inside.
    const std::size_t prefix = folder.size() + (slashed ? 0 : 1);
    return path.size() > prefix && path.compare(0, folder.size(), folder) == 0 && (slashed || path[folder.size()] == '/');
}

const MediaFolder* folderContaining(const Project& project, const std::string& path) {
    return project.folders ? innermostFolder(*project.folders, path) : nullptr;
}

bool isHidden(const Project& project, const std::string& path) {
    if (!project.hiddenMedia) return false;
    for (const std::string& entry : *project.hiddenMedia)
        if (pathIsInside(path, entry)) return true;
    return false;
}

void makePathsRelative(Project& project, const fs::path& base) {
    const std::vector<std::string> baseParts = standardComponents(base);
    project.assets.editEach([&](MediaAsset& asset) { asset.relativePath = relativePath(baseParts, asset.path); });
    if (project.folders)
        project.folders->editEach([&](MediaFolder& folder) { folder.relativePath = relativePath(baseParts, folder.path); });
}

int resolvePaths(Project& project, const fs::path& base) {
    // Folders go first: rebasing one brings its assets along, and those now exist at their path,
    // so the second loop skips them and leaves them out of the count. With 10 clips in a moved
    // folder and one stray file found by its own relative path, the result is 1.
    if (project.folders) {
        for (std::size_t i = 0; i < project.folders->size(); ++i) {
            const MediaFolder& folder = (*project.folders)[i];
            if (!folder.relativePath || existsAt(folder.path, false)) continue;
            const std::string found = candidate(base, *folder.relativePath);
            // The move is made only when a folder stands at the candidate; a plain file of that
            // name is not enough. rebasePaths edits this same list, so the folder reference is not
            // used after the call.
            if (existsAt(found, true)) rebasePaths(project, folder.path, found);
        }
    }
    int replaced = 0;
    for (std::size_t i = 0; i < project.assets.size(); ++i) {
        const MediaAsset& asset = project.assets[i];
        // An asset whose recorded path still exists keeps it, even when another file lies at the
        // relative place.
        if (!asset.relativePath || existsAt(asset.path, false)) continue;
        std::string found = candidate(base, *asset.relativePath);
        if (!existsAt(found, false)) continue;
        project.assets.edit(i).path = std::move(found);
        ++replaced;
    }
    return replaced;
}

void rebasePaths(Project& project, std::string oldPrefix, std::string newPrefix) {
    if (oldPrefix == newPrefix) return;
    for (std::size_t i = 0; i < project.assets.size(); ++i) {
        const MediaAsset& asset = project.assets[i];
        // The two paths are tested apart, since a converted copy may live elsewhere than its
        // source: either can move while the other stays. Both results are ready before edit is
        // called, so an asset that neither concerns is not edited.
        auto path = moved(asset.path, oldPrefix, newPrefix);
        auto playable = asset.playablePath ? moved(*asset.playablePath, oldPrefix, newPrefix) : std::nullopt;
        if (!path && !playable) continue;
        MediaAsset& changed = project.assets.edit(i);
        if (path) changed.path = std::move(*path);
        if (playable) changed.playablePath = std::move(*playable);
    }
    if (project.folders) {
        for (std::size_t i = 0; i < project.folders->size(); ++i)
            if (auto path = moved((*project.folders)[i].path, oldPrefix, newPrefix))
                project.folders->edit(i).path = std::move(*path);
    }
    if (project.hiddenMedia) {
        for (std::size_t i = 0; i < project.hiddenMedia->size(); ++i)
            if (auto path = moved((*project.hiddenMedia)[i], oldPrefix, newPrefix))
                project.hiddenMedia->edit(i) = std::move(*path);
    }
}

void pruneFolders(Project& project, const UuidSet& keep) {
    if (!project.folders) return;
    // The order matters: hidden paths are checked against the folders that survive this step, and
    // the folder list itself is reset last because that check still reads it.
    project.folders->removeIf([&](const MediaFolder& folder) {
        // An id in keep saves a folder even when it holds no asset.
        if (keep.count(folder.id)) return false;
        return !project.assets.find([&](const MediaAsset& asset) { return pathIsInside(asset.path, folder.path); });
    });
    if (project.hiddenMedia) {
        project.hiddenMedia->removeIf([&](const std::string& path) {
            return !project.folders->find([&](const MediaFolder& folder) { return pathIsInside(path, folder.path); });
        });
        if (project.hiddenMedia->empty()) project.hiddenMedia.reset();
    }
    if (project.folders->empty()) project.folders.reset();
}

}  // namespace lumivane
