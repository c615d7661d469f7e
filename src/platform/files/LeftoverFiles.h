#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "model/Result.h"

namespace lumivane {

// Files the program writes under a working name of its own beside their target (a temporary file of an
// atomic write, the partial file of an export) and renames into place once complete. While such a file
// is written its writer holds an exclusive lock (flock) on it, taken the moment the file is made; a
// writer that was killed leaves it behind, unlocked.
//
// Thread contract: any thread.

// The lock that tells others a working file is being written: held from take() until the holder goes.
class WorkingFileLock {
public:
    // Makes the file when it isn't there, locked before it has its name, so that no one ever finds it
    // there unlocked while its writer lives. A file already there is taken as it is, once its lock is
    // ours and the name still leads to it (a sweeper may have removed it in between: then it starts
    // again). Fails with the system's reason when the file can't be made or opened, or when another
    // writer holds it.
    static Result<WorkingFileLock> take(const std::filesystem::path& path);

    WorkingFileLock() = default;
    ~WorkingFileLock();
    WorkingFileLock(WorkingFileLock&& other) noexcept;
    WorkingFileLock& operator=(WorkingFileLock&& other) noexcept;
    WorkingFileLock(const WorkingFileLock&) = delete;
    WorkingFileLock& operator=(const WorkingFileLock&) = delete;

    // Lets go of the lock now (the file stays).
    void release();
    bool held() const { return fd_ >= 0; }

private:
    explicit WorkingFileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Removes from `folder` (not below it) what dead writers left there: each regular file whose name
// `isWorkingName` takes, that belongs to this user, that nobody holds locked and that nothing has
// touched for `untouchedFor` (for files whose writers may make them before they lock them: that wait
// covers the moment in between; none is needed for files made through WorkingFileLock). Anything else
// (a link, a folder, another user's file, a file being written) stays. Returns the files removed; a
// folder that can't be read gives none.
std::vector<std::filesystem::path> removeLeftoverFiles(const std::filesystem::path& folder,
                                                       const std::function<bool(std::string_view name)>& isWorkingName,
                                                       std::chrono::seconds untouchedFor);

// For tests: called by take() when it takes up a file already at the working name, after opening it and
// before locking it (with the working file's path). Set an empty function to end it. Any thread.
using WorkingFileOpened = std::function<void(const std::filesystem::path& path)>;
void setWorkingFileOpenedHook(WorkingFileOpened hook);

}  // namespace lumivane
