/*
 * Turns a path into an owned descriptor and the size found at opening. The same mode check runs on
 * the result of stat and again on that of fstat, and failed system calls become errors through one
 * shared function.
 */
#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace lumivane {

namespace {

std::string quoted(const std::filesystem::path& path) { return "\u201C" + path.filename().string() + "\u201D"; }

// The refusal of anything but a regular file, by what it is.
Result<void> mustBeRegular(const std::filesystem::path& path, mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return makeError(ErrorKind::badInput, quoted(path) + " is a folder, not a file.");
    // A symbolic link is never named here, as stat and fstat report what it leads to.
    const char* what = S_ISFIFO(mode) ? "a named pipe" : S_ISSOCK(mode) ? "a socket" : "a device";
    return makeError(ErrorKind::unsupported, quoted(path) + " is " + what + ", not a regular file.");
}

Error systemError(const std::filesystem::path& path, int err) {
    // ENOTDIR counts as missing too: in "a.mov/b" a file stands where a folder is needed.
    if (err == ENOENT || err == ENOTDIR) return makeError(ErrorKind::notFound, "There is no file " + quoted(path) + ".");
    return makeError(ErrorKind::io, "Couldn't read " + quoted(path) + ": " + std::system_category().message(err) + ".");
}

}  // namespace

Result<RegularFile> RegularFile::open(const std::filesystem::path& path) {
    if (path.empty()) return makeError(ErrorKind::badInput, "No file was named.");
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return systemError(path, errno);
    if (auto regular = mustBeRegular(path, before.st_mode); !regular) return regular.error();

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return systemError(path, errno);
    // The object owns the descriptor before the checks, so the early returns below close it.
    RegularFile file(fd, 0);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return systemError(path, errno);
    if (auto regular = mustBeRegular(path, opened.st_mode); !regular) return regular.error();
    file.size_ = static_cast<std::uint64_t>(opened.st_size);
    return file;
}

// The source is left with -1, so its destructor closes nothing.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first, or it would leak.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

// With descriptor 7 this is "/proc/self/fd/7". It is good only while this object holds the
// descriptor, since a closed number can be given to another file.
std::string RegularFile::procPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

}  // namespace lumivane
