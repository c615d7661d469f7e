#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "model/CubeLUT.h"
#include "model/LUTSource.h"
#include "model/Result.h"

namespace lumivane {

// The .cube files that grades name as looks. A look that is not a built-in name is a path taken from a
// project file, so only regular files of at most CubeLUT::maxFileBytes are read, with a bounded read.
//
// A file read successfully is kept under its exact path string for the life of the process. A failure
// is remembered with the file's stamp (size, modification time, inode; or "not there"): the same path is
// not read again while its stamp stays the same, but a file that appears, changes or is replaced later is
// read again at the next request.
//
// Thread contract: any thread, concurrently. The maps are guarded by a lock that is not held while a file
// is read; two threads asking for the same new path may both read it, and the first LUT kept is the one
// every later request gets.
class CubeLUTFiles final : public LUTSource {
public:
    static CubeLUTFiles& shared();

    // Reads and checks one file, uncached. Errors name the file or say why the table is not valid; they
    // are for diagnosis, never shown.
    static Result<CubeLUT> read(const std::filesystem::path& path);

    std::shared_ptr<const CubeLUT> cached(const std::string& path) override;

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::uintmax_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(const std::string& path, bool& isRegularFile);

    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const CubeLUT>> loaded_;
    std::unordered_map<std::string, std::optional<Stamp>> failed_;  // the stamp seen when the read failed
};

}  // namespace lumivane
