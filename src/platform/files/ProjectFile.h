#pragma once

#include <filesystem>

#include "model/Project.h"
#include "model/Result.h"
#include "model/SavedDocument.h"

namespace lumivane {

// Project files on disk (".lumi", and the earlier ".vantrix", which holds the same format).

// Writes the project atomically. When the project can't be encoded (a number that is not
// finite), nothing is written and an earlier file stays as it was.
Result<void> writeProjectFile(const std::filesystem::path& file, const Project& project,
                              SavedDocument::Style style);

// Reads the project a file holds, exactly as stored.
Result<Project> readProjectFile(const std::filesystem::path& file);

}  // namespace lumivane
