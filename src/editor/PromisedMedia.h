#pragma once

#include <filesystem>
#include <optional>

namespace lumivane {

// Where files received from other programs are kept while their project has no file of its own:
// "From Photos" in the program's support folder (receivedMediaFolderOverride() when set). Looked up
// without making anything. Main thread.
std::filesystem::path receivedMediaFolder();

// One process-wide replacement of the folder above; only the self-test sets it.
std::optional<std::filesystem::path>& receivedMediaFolderOverride();

}  // namespace lumivane
