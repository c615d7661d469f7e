/*
 * Picks free names and moves files without overwriting anything. A move tries an atomic rename,
 * then a hard link where that rename isn't supported, and copies only across file systems.
 * uniqueFileURL merely looks and reserves nothing, so moveWithoutReplacing does its own refusal of
 * a target that has appeared since.
 */
#include "platform/files/FileMoves.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace lumivane {

namespace fs = std::filesystem;

namespace {

bool nothingAt(const fs::path& path) {
    std::error_code error;
    // The link itself is examined, so a dangling link counts as something there. So does a path
    // whose status can't be read, as its type is then not not_found.
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

// Copies a regular file into a target that this call creates; the target is gone again on failure.
bool copyIntoNewFile(const fs::path& from, const fs::path& to) {
    const int source = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) return false;
    struct stat info {};
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(source);
        return false;
    }
    // The source's permission bits are asked for, less the process's umask.
    const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (target < 0) {
        ::close(source);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t wrote = ::write(target, buffer + done, static_cast<std::size_t>(got - done));
            if (wrote < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            done += wrote;
        }
        if (!ok) break;
    }
    // The caller removes the source after a success, so the copy must have reached the disk first.
    ok = ok && ::fsync(target) == 0;
    ok = (::close(target) == 0) && ok;
    ::close(source);
    if (!ok) ::unlink(to.c_str());
    return ok;
}

}  // namespace

fs::path uniqueFileURL(const fs::path& wanted) {
    if (nothingAt(wanted)) return wanted;
    const std::string base = wanted.stem().string();
    const std::string extension = wanted.extension().string();
    for (int n = 2;; ++n) {
        // Only the last extension is kept apart: "a.tar.gz" becomes "a.tar 2.gz", then "a.tar
        // 3.gz".
        fs::path candidate = wanted.parent_path() / (base + " " + std::to_string(n) + extension);
        if (nothingAt(candidate)) return candidate;
    }
}

bool moveWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int failure = errno;
    if (failure == EINVAL || failure == ENOSYS) {
        // A file system without the no-replace rename: a hard link refuses an existing target too.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        failure = errno;
    }
    // An existing target ends here with the source untouched; only a move between file systems
    // goes on to the copy, which takes regular files alone.
    if (failure != EXDEV) return false;
    if (!copyIntoNewFile(from, to)) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace lumivane
