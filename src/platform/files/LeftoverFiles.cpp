#include "platform/files/LeftoverFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "model/Uuid.h"
#include "platform/files/TestHook.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// How often take() starts again when the file it opened lost its name before it was locked.
constexpr int takeRounds = 8;

Error writeError(const fs::path& path, const std::string& reason) {
    return makeError(ErrorKind::io, "Couldn't write \u201C" + path.string() + "\u201D: " + reason + ".");
}

// Removes the file at `path` when a dead writer left it (see the header); true when it did. It is removed
// while locked by us, so that a writer can't take it up in between; and only once the lock is ours is the
// name held against the file opened: another sweeper may have removed that file meanwhile and a writer
// given its name to a new one, which is then not the file locked.
bool removeIfStale(const fs::path& path, std::chrono::system_clock::time_point now,
                   std::chrono::seconds untouchedFor) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {}, named {};
    bool removed = false;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev) {
        const auto modified = std::chrono::system_clock::from_time_t(opened.st_mtim.tv_sec);
        if (now - modified >= untouchedFor) removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

TestHook<WorkingFileOpened>& openedHook() {
    static TestHook<WorkingFileOpened> hook;
    return hook;
}

// Opens the file at `path`, made when it isn't there, and locks it unless another writer holds it. None
// when, once the lock is ours, the name no longer leads to the file opened: a sweeper removed it between
// the open and the lock (and the name may since have gone to a new file), so the caller starts again.
Result<std::optional<int>> openAndLock(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return writeError(path, std::system_category().message(errno));
    if (const WorkingFileOpened hook = openedHook().get()) hook(path);
    // A file system that keeps no locks can't tell live writers from dead ones; its files are then never
    // taken for leftovers either (see removeIfStale).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return writeError(path, "another writer is writing it");
    }
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 || named.st_ino != opened.st_ino ||
        named.st_dev != opened.st_dev) {
        ::close(fd);
        return std::optional<int>();
    }
    return std::optional<int>(fd);
}

// Makes the file locked under a name of its own first, then gives it the working name (never over a file
// that has it): a file by that name is always either held by a live writer or left by a dead one. None
// when a file has the name already (a dead writer's or a live one's) or the file system can't rename
// without replacing: the file by that name is then to be taken as it is.
Result<std::optional<int>> makeAndName(const fs::path& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        fs::path fresh = path;
        fresh += "." + Uuid::random().string().substr(0, 8);
        const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return writeError(path, std::system_category().message(errno));
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
            return std::optional<int>(fd);
        const int err = errno;
        ::unlink(fresh.c_str());
        ::close(fd);
        if (err != EEXIST && err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
            return writeError(path, std::system_category().message(err));
        break;
    }
    return std::optional<int>();
}

}  // namespace

void setWorkingFileOpenedHook(WorkingFileOpened hook) { openedHook().set(std::move(hook)); }

Result<WorkingFileLock> WorkingFileLock::take(const fs::path& path) {
    for (int round = 0; round < takeRounds; ++round) {
        auto made = makeAndName(path);
        if (!made) return made.error();
        if (*made) return WorkingFileLock(**made);
        auto opened = openAndLock(path);
        if (!opened) return opened.error();
        if (*opened) return WorkingFileLock(**opened);
    }
    return writeError(path, "other programs keep removing it");
}

WorkingFileLock::~WorkingFileLock() { release(); }

WorkingFileLock::WorkingFileLock(WorkingFileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WorkingFileLock& WorkingFileLock::operator=(WorkingFileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void WorkingFileLock::release() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

std::vector<fs::path> removeLeftoverFiles(const fs::path& folder,
                                          const std::function<bool(std::string_view name)>& isWorkingName,
                                          std::chrono::seconds untouchedFor) {
    std::vector<fs::path> removed;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) return removed;
    const auto now = std::chrono::system_clock::now();
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (isWorkingName(it->path().filename().string()) && removeIfStale(it->path(), now, untouchedFor))
            removed.push_back(it->path());
    return removed;
}

}  // namespace lumivane
