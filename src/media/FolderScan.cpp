/*
 * Walks a folder tree with a stack of pending paths instead of recursion. Each path is opened,
 * checked by device and inode against the folders already entered, and then listed, which adds
 * media files to the result and sub-folders to the stack. The visiting order doesn't matter, since
 * the result is sorted once at the end.
 */
#include "media/FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

#include "media/MediaFileTypes.h"
#include "platform/files/FinderOrder.h"

namespace lumivane {

namespace {

// A folder's identity, to enter each folder once.
using FolderID = std::pair<dev_t, ino_t>;

// folder must not be empty, as back() is called on it; the walk returns early for an empty path.
std::string childOf(const std::string& folder, const char* name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Lists one open folder: media files into found, sub-folders into next.
void listFolder(int folderFD, const std::string& path, std::vector<std::string>& found, std::vector<std::string>& next) {
    DIR* dir = ::fdopendir(folderFD);
    // On failure the descriptor still belongs to this function; on success the stream owns it.
    if (!dir) {
        ::close(folderFD);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;  // ".", ".." and hidden entries
        unsigned char type = entry->d_type;
        // Some file systems don't report a type, so it is asked for here, without following links,
        // so that a link stays DT_UNKNOWN and is skipped.
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (type == DT_REG) {
            if (isMediaFile(entry->d_name)) found.push_back(childOf(path, entry->d_name));
        } else if (type == DT_DIR) {
            next.push_back(childOf(path, entry->d_name));
        }
    }
    ::closedir(dir);  // closes folderFD too
}

}  // namespace

std::vector<std::string> mediaFilesInFolder(const std::string& folder) {
    std::vector<std::string> found;
    if (folder.empty()) return found;
    std::set<FolderID> entered;
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        // Moved out rather than referenced, because listFolder pushes onto pending and may
        // reallocate it.
        const std::string path = std::move(pending.back());
        pending.pop_back();
        // The folder itself may be a link; nothing below it is followed.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (entered.empty() ? 0 : O_NOFOLLOW);
        const int fd = ::open(path.c_str(), flags);
        if (fd < 0) continue;
        struct stat info {};
        // Asked of the open descriptor, so the identity recorded is that of the very folder
        // listed, even if the path is renamed meanwhile.
        if (::fstat(fd, &info) != 0 || !entered.insert({info.st_dev, info.st_ino}).second) {
            ::close(fd);
            continue;
        }
        listFolder(fd, path, found, pending);
    }
    sortInFinderOrder(found);
    return found;
}

}  // namespace lumivane
