#pragma once

#include <filesystem>
#include <string>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The project's media paths as the document life cycle and the library see them: paths relative to
// the project file, found again when the project's folder has moved, and the folder tree's
// containment rule. These look at the disk where they say so; they run on the caller's thread.

// True when path equals folder or lies below it ("/a/b" holds "/a/b/c", not "/a/bc"; a folder
// written with a trailing slash does not double it).
bool isInsideFolder(const std::string& path, const std::string& folder);

// Fills relativePath of every asset and media folder: the path from base (a folder) to it, made of
// ".." steps up to the components both share and the rest of the path. Always stored, even when
// the only thing shared is the root:
//
//     base /home/me/Films    /home/me/Films/clip.mov -> clip.mov
//                            /home/me/Music/a.wav    -> ../Music/a.wav
//                            /media/card/b.mov       -> ../../../media/card/b.mov
void makePathsRelative(Project& project, const std::filesystem::path& base);

// Finds moved media through the relative paths: a media folder missing at its path but present at
// base/relativePath moves, with everything recorded under it (movePathPrefix); then each asset
// missing at its path whose file exists at base/relativePath takes that path. Returns how many
// assets took a path in the second step. Looks at the disk.
int resolvePaths(Project& project, const std::filesystem::path& base);

// Replaces the leading oldPrefix (a whole path or a folder above it) by newPrefix in every asset's
// path and playable path, every media folder's path and every hidden-media entry. The prefixes are
// taken by value: they may be paths of the project being changed.
void movePathPrefix(Project& project, std::string oldPrefix, std::string newPrefix);

// Keeps only the media folders whose id is in keep or that hold an asset of the project, and only
// the hidden paths inside a kept folder; lists left empty become none. Nothing happens when the
// project has no folder list.
void pruneFolders(Project& project, const UuidSet& keep);

}  // namespace lumivane
