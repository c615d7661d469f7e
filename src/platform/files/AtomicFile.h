#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "model/Result.h"

namespace lumivane {

// Every file the program writes goes through here, so that a crash or a full disk never leaves a
// half-written file in place of a good one.
//
// The bytes go to a hidden temporary file beside the target (".<name>.XXXXXX.lumivane-tmp", readable by
// the owner only while it is written), which is flushed to disk and then renamed over the target; the
// folder is then flushed too. On any failure the target is left as it was and the temporary file is
// removed. A symbolic link at the target is replaced, not followed.
//
// While it is written, the temporary file carries an exclusive lock (flock) of its writer. A write that
// was killed leaves its temporary file behind, unlocked; the next write to the same target removes those
// of its own name that belong to this user, are not locked and have not been touched for a minute (a
// writer takes its lock the moment it makes the file, so only a dead one leaves it unlocked). Only names
// of that form go: a person's own ".<name>.backup" or ".<name>.abc123" beside the target stays.
//
// Error messages are plain sentences naming the file, e.g.
// "Couldn't write “/x/y.lumi”: No space left on device."

// Who may read the file written.
enum class FileAccess {
    // A new file gets 0666 less the process's umask, as any program's files do (0644 under the usual
    // umask 022); replacing a file keeps its permission bits.
    usual,
    // 0600, new or replaced: keys and other secrets that only their owner may read.
    ownerOnly,
};

Result<void> writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                 FileAccess access = FileAccess::usual);

// The system's reason in a message of the form above ("No space left on device"), without the file's
// name; the whole message, less its final full stop, when it has another form.
std::string failureReason(const Error& error);

// Removes what killed writes to `target` left beside it (see above); nothing else. Writing does it too;
// opening a document calls it so that a crashed save leaves nothing behind for long.
void removeStaleTemporaryFiles(const std::filesystem::path& target);

// For tests, where a full disk can't be made: while set, every commit to a target for which the fault
// answers a non-zero errno fails with that error (after the bytes were written, as a full disk fails
// at the flush). Set an empty function to end it. Any thread.
using WriteFault = std::function<int(const std::filesystem::path& target)>;
void setWriteFault(WriteFault fault);

// The streaming form, for files written bit by bit (and patched afterwards with seek()).
// Nothing reaches the target until commit(); destroying the writer without committing discards the work.
// The first failed write or seek is remembered: later calls do nothing and commit() reports it.
class AtomicFileWriter {
public:
    static Result<AtomicFileWriter> open(const std::filesystem::path& target, FileAccess access = FileAccess::usual);

    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    // Writes at the current position, which then moves past the bytes.
    Result<void> write(std::string_view bytes);
    // Moves the position to an offset from the start; past the end, the gap reads as zeros once written.
    Result<void> seek(std::uint64_t offset);
    // The current position.
    std::uint64_t tell() const { return position_; }

    // Flushes, syncs and renames over the target. Afterwards the writer is finished either way: on failure
    // the temporary file is gone and the target untouched.
    Result<void> commit();
    // Removes the temporary file; the target stays as it was. Harmless when already finished.
    void discard();

    const std::filesystem::path& target() const { return target_; }

private:
    AtomicFileWriter(std::filesystem::path target, std::filesystem::path temp, int fd, unsigned mode);
    Result<void> flushBuffer();
    Result<void> fail(Error error);
    Result<void> finishedError() const;

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    unsigned mode_ = 0644;
    std::uint64_t position_ = 0;
    std::string buffer_;  // bytes not yet handed to the system, to be written at position_ - buffer_.size()
    bool failed_ = false;
    Error firstError_;
};

// Puts a file made elsewhere (e.g. by a child process, in the target's folder) in place of the target by
// renaming it; both must be on the same file system. On failure the finished file is left where it was,
// for the caller to deal with. With replace off, an existing target is left alone and the move fails
// (the check and the rename are one step, so a file that appears at the last moment is kept too).
Result<void> moveIntoPlace(const std::filesystem::path& finishedTemp, const std::filesystem::path& target,
                           bool replace = true);

// Reads a whole regular file of at most maxBytes. Folders, pipes, devices and bigger files are refused.
Result<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace lumivane
