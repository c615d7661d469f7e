#pragma once

#include <filesystem>

namespace lumivane::benchsupport {

// A followed folder as camera cards and a few exports leave it: `folders` sub-folders of `perFolder`
// entries each (empty files: seven in ten media of mixed extensions and cases, then other files and
// hidden ones), a hidden folder with files in it, and a symbolic link looping back to the root.
void makeFollowedFolder(const std::filesystem::path& root, int folders, int perFolder);

}  // namespace lumivane::benchsupport
