#include "platform/files/ProjectFile.h"

#include "platform/files/AtomicFile.h"

namespace lumivane {

namespace {
// Far above any real project (a 2,000-clip project is about 2 MB), yet a bound on what is read.
constexpr std::size_t maximumProjectFileBytes = std::size_t{1} << 30;
}  // namespace

Result<void> writeProjectFile(const std::filesystem::path& file, const Project& project,
                              SavedDocument::Style style) {
    auto bytes = SavedDocument::write(project, style);
    if (!bytes.ok()) return bytes.error();
    return writeFileAtomically(file, *bytes);
}

Result<Project> readProjectFile(const std::filesystem::path& file) {
    auto bytes = readWholeFile(file, maximumProjectFileBytes);
    if (!bytes.ok()) return bytes.error();
    return SavedDocument::read(*bytes);
}

}  // namespace lumivane
