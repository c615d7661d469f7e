#pragma once

#include <string>
#include <vector>

namespace lumivane {

// The media files below a folder, for a folder import and for folder following: every regular file at
// any depth whose name counts as media (isMediaFile), as absolute paths under the folder path given
// (a folder given through a symbolic link keeps the link in its paths), sorted in file-manager order
// over the whole path.
//
// Passed over: hidden entries (names beginning with "."), with everything inside a hidden folder;
// symbolic links (a link is not a regular file and is never entered); entries that are neither files nor
// folders; folders that cannot be read. A folder reached a second time (a bind mount of a folder above
// it) is not entered again, so the walk always ends. A path that is no folder gives an empty list.
//
// Blocks on the disk: any thread but the main one (callers there hand it to a worker and await it).
std::vector<std::string> mediaFilesInFolder(const std::string& folder);

}  // namespace lumivane
