#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files/LeftoverFiles.h"
#include "platform/files/RegularFile.h"
#include "platform/files/TestHook.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// Small writes are gathered up to this size before they go to the system.
constexpr std::size_t kBufferSize = 64 * 1024;

// The end of a temporary file's name: no one else names files so, and no folder scan takes it for media.
constexpr std::string_view kTempSuffix = ".lumivane-tmp";

// Leaves room in a 255-byte file name for the dot, the ".XXXXXX" that mkostemps fills in and the suffix.
constexpr std::size_t kMaxTempStem = 200;

TestHook<WriteFault>& writeFault() {
    static TestHook<WriteFault> fault;
    return fault;
}

int injectedFault(const fs::path& target) {
    const WriteFault fault = writeFault().get();
    return fault ? fault(target) : 0;
}

// The process's file-creation mask, read without changing it (umask() both sets and reads, which
// would race with other threads creating files); 022 when the system doesn't say.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    return 022;
}

// Whether `entry` is a temporary file name of ours for a target whose name starts with `stem`: the
// dot, the stem, a dot, the six letters or digits that mkostemps chose and our suffix. A person's own
// hidden files beside the target (".Film.lumi.backup", ".Film.lumi.abc123") never have that suffix.
bool isTemporaryName(std::string_view entry, const std::string& stem) {
    const std::string prefix = "." + stem + ".";
    if (entry.size() != prefix.size() + 6 + kTempSuffix.size() || !entry.starts_with(prefix) ||
        !entry.ends_with(kTempSuffix))
        return false;
    const std::string_view chosen = entry.substr(prefix.size(), 6);
    return std::all_of(chosen.begin(), chosen.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Removes what killed writes to this target left behind (see the header). A writer makes its file before
// it locks it: one untouched for a minute is no longer between the two.
void removeStaleTemporaries(const fs::path& folder, const std::string& stem) {
    removeLeftoverFiles(
        folder, [&stem](std::string_view name) { return isTemporaryName(name, stem); }, std::chrono::minutes(1));
}

std::string quoted(const fs::path& path) { return "\u201C" + path.string() + "\u201D"; }

std::string systemText(int err) { return std::system_category().message(err); }

ErrorKind kindFor(int err) { return err == ENOENT ? ErrorKind::notFound : ErrorKind::io; }

Error writeError(const fs::path& target, int err) {
    return makeError(kindFor(err), "Couldn't write " + quoted(target) + ": " + systemText(err) + ".");
}

Error writeError(const fs::path& target, const std::string& reason) {
    return makeError(ErrorKind::io, "Couldn't write " + quoted(target) + ": " + reason + ".");
}

Error readError(const fs::path& path, int err) {
    return makeError(kindFor(err), "Couldn't read " + quoted(path) + ": " + systemText(err) + ".");
}

fs::path folderOf(const fs::path& target) {
    fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Returns 0 or the errno of the first failure.
int writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Makes a finished rename survive a power cut. Some file systems cannot sync a folder; the file itself is
// already in place by then, so a failure here is not reported.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string failureReason(const Error& error) {
    std::string reason = error.message;
    const std::string afterName = "\u201D: ";
    if (const auto at = reason.rfind(afterName); at != std::string::npos) reason.erase(0, at + afterName.size());
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    return reason;
}

void removeStaleTemporaryFiles(const fs::path& target) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return;
    removeStaleTemporaries(folderOf(target), name.substr(0, kMaxTempStem));
}

void setWriteFault(WriteFault fault) { writeFault().set(std::move(fault)); }

Result<void> writeFileAtomically(const fs::path& target, std::string_view bytes, FileAccess access) {
    auto writer = AtomicFileWriter::open(target, access);
    if (!writer)
        return writer.error();
    if (auto written = writer->write(bytes); !written) {
        writer->discard();
        return written.error();
    }
    return writer->commit();
}

Result<AtomicFileWriter> AtomicFileWriter::open(const fs::path& target, FileAccess access) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..")
        return writeError(target, "it names a folder, not a file");

    unsigned mode = access == FileAccess::ownerOnly ? 0600 : 0666 & ~currentUmask();
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return writeError(target, "it is a folder");
        if (S_ISREG(existing.st_mode) && access == FileAccess::usual)
            mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return writeError(target, errno);
    }

    const fs::path folder = folderOf(target);
    const std::string stem = name.substr(0, kMaxTempStem);
    removeStaleTemporaries(folder, stem);
    const std::string pattern = (folder / ("." + stem + ".XXXXXX" + std::string(kTempSuffix))).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemps(buffer.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC);
    if (fd < 0)
        return writeError(target, errno);
    // Held until the file is finished or removed: it tells other writers that this one is alive.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    return AtomicFileWriter(target, fs::path(buffer.data()), fd, mode);
}

AtomicFileWriter::AtomicFileWriter(fs::path target, fs::path temp, int fd, unsigned mode)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(fd), mode_(mode) {}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      fd_(std::exchange(other.fd_, -1)),
      mode_(other.mode_),
      position_(other.position_),
      buffer_(std::exchange(other.buffer_, {})),
      failed_(other.failed_),
      firstError_(std::move(other.firstError_)) {}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temp_ = std::exchange(other.temp_, {});
        fd_ = std::exchange(other.fd_, -1);
        mode_ = other.mode_;
        position_ = other.position_;
        buffer_ = std::exchange(other.buffer_, {});
        failed_ = other.failed_;
        firstError_ = std::move(other.firstError_);
    }
    return *this;
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

Result<void> AtomicFileWriter::finishedError() const {
    return writeError(target_, "the file was already finished");
}

Result<void> AtomicFileWriter::fail(Error error) {
    if (!failed_) {
        failed_ = true;
        firstError_ = error;
    }
    return error;
}

Result<void> AtomicFileWriter::flushBuffer() {
    if (buffer_.empty())
        return {};
    const int err = writeAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (err != 0)
        return fail(writeError(target_, err));
    return {};
}

Result<void> AtomicFileWriter::write(std::string_view bytes) {
    if (fd_ < 0)
        return finishedError();
    if (failed_)
        return firstError_;
    if (buffer_.size() + bytes.size() > kBufferSize) {
        if (auto flushed = flushBuffer(); !flushed)
            return flushed;
        if (bytes.size() >= kBufferSize) {
            if (const int err = writeAll(fd_, bytes.data(), bytes.size()); err != 0)
                return fail(writeError(target_, err));
            position_ += bytes.size();
            return {};
        }
    }
    buffer_.append(bytes);
    position_ += bytes.size();
    return {};
}

Result<void> AtomicFileWriter::seek(std::uint64_t offset) {
    if (fd_ < 0)
        return finishedError();
    if (failed_)
        return firstError_;
    if (auto flushed = flushBuffer(); !flushed)
        return flushed;
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return fail(writeError(target_, "the position " + std::to_string(offset) + " is beyond what a file can hold"));
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
        return fail(writeError(target_, errno));
    position_ = offset;
    return {};
}

Result<void> AtomicFileWriter::commit() {
    if (fd_ < 0)
        return finishedError();
    if (!failed_)
        (void)flushBuffer();
    if (!failed_)
        if (const int err = injectedFault(target_); err != 0)
            (void)fail(writeError(target_, err));
    if (!failed_ && ::fchmod(fd_, static_cast<mode_t>(mode_)) != 0)
        (void)fail(writeError(target_, errno));
    if (!failed_ && ::fsync(fd_) != 0)
        (void)fail(writeError(target_, errno));
    if (failed_) {
        discard();
        return firstError_;
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        const int err = errno;
        discard();
        return fail(writeError(target_, err));
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        discard();
        return fail(writeError(target_, err));
    }
    temp_.clear();
    syncFolder(folderOf(target_));
    return {};
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temp_.empty())
        ::unlink(std::exchange(temp_, {}).c_str());
    buffer_.clear();
}

Result<void> moveIntoPlace(const fs::path& finishedTemp, const fs::path& target, bool replace) {
    auto moveError = [&](int err) {
        return makeError(kindFor(err), "Couldn't move " + quoted(finishedTemp) + " into place as " + quoted(target) +
                                           ": " + systemText(err) + ".");
    };
    struct stat source {};
    if (::lstat(finishedTemp.c_str(), &source) != 0)
        return moveError(errno);
    if (!S_ISREG(source.st_mode))
        return makeError(ErrorKind::badInput,
                         "Couldn't move " + quoted(finishedTemp) + " into place: it isn't a regular file.");

    // The process that made the file may not have flushed it; do so before it replaces anything.
    if (const int fd = ::open(finishedTemp.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (replace) {
        if (::rename(finishedTemp.c_str(), target.c_str()) != 0)
            return moveError(errno);
    } else if (::renameat2(AT_FDCWD, finishedTemp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return moveError(errno);
        // A file system without the no-replace rename: a hard link refuses an existing target as well.
        if (::link(finishedTemp.c_str(), target.c_str()) != 0)
            return moveError(errno);
        ::unlink(finishedTemp.c_str());
    }
    syncFolder(folderOf(target));
    return {};
}

Result<std::string> readWholeFile(const fs::path& path, std::size_t maxBytes) {
    // Opened without blocking, and only when it is a regular file: a pipe with no writer is refused.
    auto file = RegularFile::open(path);
    if (!file) {
        const Error& refused = file.error();
        const ErrorKind kind = refused.kind == ErrorKind::unsupported ? ErrorKind::badInput : refused.kind;
        return makeError(kind, "Couldn't read " + quoted(path) + ": " + refused.message);
    }
    const int fd = file->descriptor();
    auto tooLarge = [&] {
        return makeError(ErrorKind::badInput, "Couldn't read " + quoted(path) + ": it is larger than the limit of " +
                                                  std::to_string(maxBytes) + " bytes.");
    };
    if (file->size() > maxBytes)
        return tooLarge();

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(file->size()));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return readError(path, errno);
        }
        if (got == 0)
            break;
        // The file may have grown since it was measured.
        if (static_cast<std::size_t>(got) > maxBytes - bytes.size())
            return tooLarge();
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

}  // namespace lumivane
