#pragma once

#include <filesystem>
#include <string>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The project's media paths as the document life cycle and the library see them: paths relative to
// the project file, found again when the project's folder has moved, and the folder tree's
// containment rule. These look at the disk where they say so; they run on the caller's thread.

// Paths are compared by their bytes: a Linux name's bytes are its identity (a composed and a decomposed
// "é" are two names), so lengths are byte counts too. Nothing here standardises or resolves a path.

// The absolute, lexically normal form of a path, without a trailing "/" (except for "/" itself).
std::string standardPath(const std::filesystem::path& path);
// The last component of a path ("/a/b.mov" -> "b.mov"; a trailing "/" is ignored).
std::string lastPathComponent(const std::string& path);
// The path without its last component ("/a/b.mov" -> "/a"; "/a" -> "/").
std::string parentPath(const std::string& path);
// Whether anything is on disk at the path (a link is followed); whether a folder is.
bool existsOnDisk(const std::string& path);
bool isFolderOnDisk(const std::string& path);
// The nearest folder above path that is on disk ("/cards/cardB" for /cards/cardB/CLIP/C0001.mp4 when
// only its CLIP folder is gone); empty when none is (a relative path, say).
std::string nearestFolderOnDisk(const std::string& path);

// True when path equals folder or lies below it ("/a/b" holds "/a/b/c", not "/a/bc"; a folder
// written with a trailing slash does not double it).
bool pathIsInside(const std::string& path, const std::string& folder);

// Of the folders in which path lies, the one with the longest path (the inner of two nested folders;
// the first in the list among equals); none when no folder holds it.
template <class Folders>
const MediaFolder* innermostFolder(const Folders& folders, const std::string& path) {
    const MediaFolder* best = nullptr;
    for (const MediaFolder& folder : folders)
        if (pathIsInside(path, folder.path) && (!best || folder.path.size() > best->path.size())) best = &folder;
    return best;
}

// The followed folder of the project that holds path (innermostFolder); none when no folder holds it.
const MediaFolder* folderContaining(const Project& project, const std::string& path);

// Whether path lies in an entry of the hidden media (a hidden folder hides everything below it).
bool isHidden(const Project& project, const std::string& path);

// Fills relativePath of every asset and media folder: the path from base (a folder) to it, made of
// ".." steps up to the components both share and the rest of the path. Always stored, even when
// the only thing shared is the root:
//
//     base /home/me/Films    /home/me/Films/clip.mov -> clip.mov
//                            /home/me/Music/a.wav    -> ../Music/a.wav
//                            /media/card/b.mov       -> ../../../media/card/b.mov
void makePathsRelative(Project& project, const std::filesystem::path& base);

// Finds moved media through the relative paths: a media folder missing at its path but present at
// base/relativePath moves, with everything recorded under it (rebasePaths); then each asset
// missing at its path whose file exists at base/relativePath takes that path. Returns how many
// assets took a path in the second step. Looks at the disk.
int resolvePaths(Project& project, const std::filesystem::path& base);

// Moves everything recorded in the folder oldPrefix (or the path itself) to the same place under
// newPrefix: every asset's path and playable path, every media folder's path and every hidden-media
// entry. Lists keep their order; other fields (relative paths included) stay. The prefixes are taken
// by value: they may be paths of the project being changed.
void rebasePaths(Project& project, std::string oldPrefix, std::string newPrefix);

// Keeps only the media folders whose id is in keep or that hold an asset of the project, and only
// the hidden paths inside a kept folder; lists left empty become none. Nothing happens when the
// project has no folder list.
void pruneFolders(Project& project, const UuidSet& keep);

}  // namespace lumivane
