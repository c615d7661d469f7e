#include "platform/files/AppPaths.h"

#include <QFile>
#include <QStandardPaths>

#include <cstdlib>
#include <optional>
#include <system_error>

namespace lumivane::AppPaths {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> homeOverride() {
    const char* home = std::getenv("LUMIVANE_HOME");
    if (!home || !*home)
        return std::nullopt;
    return fs::path(home);
}

fs::path standardFolder(QStandardPaths::StandardLocation location) {
    const QString base = QStandardPaths::writableLocation(location);
    // Only without a home folder is there no answer; the temporary folder is better than the working one.
    if (base.isEmpty())
        return fs::temp_directory_path() / "Lumivane";
    return fs::path(QFile::encodeName(base).toStdString()) / "Lumivane";
}

void makeFolder(const fs::path& folder) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
}

fs::path applicationSupportFolderPath() {
    const auto home = homeOverride();
    return home ? *home / "data" : standardFolder(QStandardPaths::GenericDataLocation);
}

}  // namespace

fs::path applicationSupportFolder() {
    fs::path folder = applicationSupportFolderPath();
    makeFolder(folder);
    return folder;
}

fs::path applicationSupportSubfolder(std::string_view name) {
    fs::path folder = applicationSupportFolder() / fs::path(name);
    makeFolder(folder);
    return folder;
}

fs::path applicationSupportSubfolderPath(std::string_view name) { return applicationSupportFolderPath() / fs::path(name); }

fs::path preferencesFolder() {
    const auto home = homeOverride();
    return home ? *home / "config" : standardFolder(QStandardPaths::GenericConfigLocation);
}

fs::path preferencesFile() { return preferencesFolder() / "preferences.json"; }

}  // namespace lumivane::AppPaths
