#pragma once

#include <filesystem>

namespace lumivane {

// A path at which nothing exists (no file, folder or link): the wanted one, else the first free of
// "name 2.ext", "name 3.ext" and so on in its folder ("clip" becomes "clip 2"). Looks at the disk.
std::filesystem::path uniqueFileURL(const std::filesystem::path& wanted);

// Moves from to to, never replacing anything at to: a rename that refuses an existing target; across
// file systems a regular file is copied to a newly created target and the original removed only once
// the copy is complete and on disk (a failed copy leaves no target behind). False when nothing moved.
bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace lumivane
