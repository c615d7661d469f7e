/*
 * Moves items to a trash and removes them again, choosing the private trash or Qt's by the
 * environment at each move. A private move claims a name by creating its info file, then renames
 * the item into "files", or copies a folder that can't be renamed, and drops the claim if both
 * fail. isInTrash, which works on path text, guards both directions: what is already in a trash
 * isn't moved to the private one, and nothing outside a trash is removed.
 */
#include "platform/files/Trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QUrl>

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files/FileMoves.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// Whether path is folder or something below it, by text alone. The character after the prefix must
// be a slash: "/a/Trash/x" lies in "/a/Trash", "/a/Trash2" doesn't. The folder must not be empty.
bool lies(std::string_view path, std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (path == folder) return true;
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

// $LUMIVANE_HOME/Trash while LUMIVANE_HOME is set (to an absolute path), else none.
std::optional<fs::path> privateTrash() {
    const char* home = std::getenv("LUMIVANE_HOME");
    if (!home || home[0] != '/') return std::nullopt;
    return fs::path(home) / "Trash";
}

// Empty when neither variable holds an absolute path; isInTrash then skips this check.
std::string homeTrash() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/Trash";
    return {};
}

// Splits at slashes and drops empty parts: "/mnt//x" gives "mnt", "x". The views point into the
// caller's text, which must outlive them.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// Links aren't followed, so a dangling link counts as something there. So does a path that can't
// be examined.
bool nothingAt(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

// The trash info of an item: where it came from (percent-encoded, "/" kept) and when it was trashed.
std::string trashInfo(const fs::path& original) {
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(original.string()), "/");
    const QString date = QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:ss");
    return "[Trash Info]\nPath=" + encoded.toStdString() + "\nDeletionDate=" + date.toStdString() + "\n";
}

// Creates info/<name>.trashinfo for the first name free in both "files" and "info", which claims the
// name; none when no info file could be made.
std::optional<std::pair<fs::path, fs::path>> claimName(const fs::path& trash, const fs::path& original) {
    const std::string stem = original.stem().string(), extension = original.extension().string();
    for (int n = 1; n < 10000; ++n) {
        // For "clip.mov" the names tried are "clip.mov", "clip 2.mov", "clip 3.mov" and so on.
        const std::string name = n == 1 ? original.filename().string() : stem + " " + std::to_string(n) + extension;
        const fs::path place = trash / "files" / name, info = trash / "info" / (name + ".trashinfo");
        if (!nothingAt(place)) continue;
        // O_EXCL makes the claim atomic: when two programs try the same name, one creates the file
        // and the other gets EEXIST and goes on to the next number.
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        const std::string text = trashInfo(original);
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written) {
            ::unlink(info.c_str());
            return std::nullopt;
        }
        return std::pair{place, info};
    }
    return std::nullopt;
}

// A folder on another file system: copied whole into place, then the original removed.
bool copyFolderAcross(const fs::path& from, const fs::path& place) {
    std::error_code error;
    // A link to a folder is refused here, as symlink_status looks at the link itself.
    if (!fs::is_directory(fs::symlink_status(from, error))) return false;
    fs::copy(from, place, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        std::error_code ignored;
        // The partial copy goes; the original hasn't been touched yet.
        fs::remove_all(place, ignored);
        return false;
    }
    fs::remove_all(from, error);
    return true;
}

std::optional<fs::path> moveToPrivateTrash(const fs::path& trash, const fs::path& path) {
    std::error_code error;
    const fs::path original = fs::absolute(path, error).lexically_normal();
    if (error || nothingAt(original) || isInTrash(original.string())) return std::nullopt;
    fs::create_directories(trash / "files", error);
    fs::create_directories(trash / "info", error);
    // The name is claimed before the move, so that no one else using this scheme takes it in
    // between.
    const auto claimed = claimName(trash, original);
    if (!claimed) return std::nullopt;
    const auto& [place, info] = *claimed;
    if (moveWithoutReplacing(original, place) || copyFolderAcross(original, place)) return place;
    ::unlink(info.c_str());
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> moveToTrash(const fs::path& path) {
    // A failure in the private trash is final: it never falls back to the desktop's.
    if (const auto trash = privateTrash()) return moveToPrivateTrash(*trash, path);
    QString place;
    if (!QFile::moveToTrash(QString::fromStdString(path.string()), &place)) return std::nullopt;
    return fs::path(QFile::encodeName(place).toStdString());
}

void removeFromTrash(const fs::path& place) {
    // Normalised first, so that "Trash/files/../x" becomes "Trash/x" and is refused below for not
    // being directly in "files".
    const fs::path item = place.lexically_normal();
    if (item.filename().empty() || item.parent_path().filename() != "files" || !isInTrash(item.string())) return;
    std::error_code ignored;
    fs::remove_all(item, ignored);
    // For "files/clip 2.mov" this is "info/clip 2.mov.trashinfo", beside the "files" folder.
    fs::remove(item.parent_path().parent_path() / "info" / (item.filename().string() + ".trashinfo"), ignored);
}

bool isInTrash(const std::string& path) {
    if (const auto trash = privateTrash(); trash && lies(path, trash->string())) return true;
    const std::string home = homeTrash();
    if (!home.empty() && lies(path, home)) return true;
    const std::string uid = std::to_string(::getuid());
    const std::string ownTrash = ".Trash-" + uid;
    const std::vector<std::string_view> parts = components(path);
    // A volume's trash may sit at any depth. For user 1000, "/mnt/.Trash-1000/files/a" and
    // "/mnt/.Trash/1000/files/a" match, "/mnt/.Trash/1001/files/a" doesn't.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == ownTrash) return true;
        if (parts[i] == ".Trash" && i + 1 < parts.size() && parts[i + 1] == uid) return true;
    }
    return false;
}

}  // namespace lumivane
