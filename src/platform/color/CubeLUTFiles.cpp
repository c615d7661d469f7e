/*
 * A request first looks among the loaded tables, then refuses a file whose stamp equals that of
 * its last failure, and only then reads and parses it. Loaded tables are found before the file is
 * looked at, so later changes to that file go unseen.
 */
#include "platform/color/CubeLUTFiles.h"

#include <sys/stat.h>

#include "platform/files/AtomicFile.h"

namespace lumivane {

CubeLUTFiles& CubeLUTFiles::shared() {
    static CubeLUTFiles files;
    return files;
}

Result<CubeLUT> CubeLUTFiles::read(const std::filesystem::path& path) {
    auto text = readWholeFile(path, CubeLUT::maxFileBytes);
    if (!text)
        return text.error();
    return CubeLUT::parse(*text);
}

std::optional<CubeLUTFiles::Stamp> CubeLUTFiles::stampOf(const std::string& path, bool& isRegularFile) {
    struct stat info {};
    isRegularFile = false;
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    isRegularFile = S_ISREG(info.st_mode);
    return Stamp{static_cast<std::uintmax_t>(info.st_size),
                 static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                 static_cast<std::uintmax_t>(info.st_ino)};
}

std::shared_ptr<const CubeLUT> CubeLUTFiles::cached(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        if (auto found = loaded_.find(path); found != loaded_.end())
            return found->second;
    }
    bool isRegularFile = false;
    const std::optional<Stamp> stamp = stampOf(path, isRegularFile);
    {
        std::lock_guard lock(mutex_);
        // Two empty stamps compare equal, so a path that was absent and still is returns here
        // without a read.
        if (auto failure = failed_.find(path); failure != failed_.end() && failure->second == stamp)
            return nullptr;
    }

    // Devices, pipes and folders are never opened; the read checks again on what it opened.
    std::optional<Result<CubeLUT>> lut;
    if (isRegularFile)
        lut = read(path);

    std::lock_guard lock(mutex_);
    if (!lut || !*lut) {
        // The stamp was taken before the read, so a file changed since then differs from it at the
        // next request and is tried again.
        failed_.insert_or_assign(path, stamp);
        return nullptr;
    }
    failed_.erase(path);
    // If another thread stored this path meanwhile, try_emplace keeps that entry and it is
    // returned here.
    return loaded_.try_emplace(path, std::make_shared<const CubeLUT>(std::move(**lut))).first->second;
}

}  // namespace lumivane
